// Keeps the program-module library non-empty.
