// Whether this program was built as a console program: no window, PRINT to standard
// output, keys and INPUT from standard input. Set once by the console entry point before
// any other thread starts; read-only afterwards.
#pragma once

inline bool console_program = false;
