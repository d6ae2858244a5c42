// Standard input and output of a console program (a program built to run without a
// window): buffered writes to standard output, reads from standard input, and the exit
// status a console program reports when it ended on an error.
#pragma once
#include <cstddef>

// Appends bytes to standard output's buffer; written out when it fills and at every flush.
void platform_console_write(const void* bytes, size_t length);
// Writes out what is held (before reading input, before waits, at exit).
void platform_console_flush();
// Writes a whole text to standard error at once (reports of errors).
void platform_console_error(const char* text, size_t length);

constexpr int CONSOLE_NO_BYTE = -2;  // nothing waiting (poll only)
constexpr int CONSOLE_END = -1;      // end of input (or a read error)
// The next byte of standard input: waits for it; CONSOLE_END at the end of input.
int platform_console_read();
// The next byte if one is waiting, CONSOLE_NO_BYTE if none, CONSOLE_END at the end.
int platform_console_poll();

// A console program that ended on a runtime error exits with status 1 instead of 0.
void platform_console_set_failed();
bool platform_console_failed();

// Tests: standard input is read from this descriptor instead (and the held bytes dropped).
void platform_console_set_input(int fd);
