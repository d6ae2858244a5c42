// Runtime errors: raise_error, the error table and the reports.
#pragma once
#include <cstdint>
#include <string>
#include "frame/flags.h"

// Records error n for the program thread's next statement check (the first error of a
// statement wins); the immediate critical numbers show their box and end the process.
void raise_error(int n);

// True while an error is pending: every runtime operation returns at once with its zero
// value when this holds.
inline bool error_pending() { return pending_error.load(std::memory_order_relaxed) != 0; }

// The table's message for n, or "Unprintable error".
const char* error_message(int n);

// The error report (program thread, from check_event, with error_line set): the box for
// pending_error; Yes clears it, No ends the program, a critical number exits at once.
void error_report();
bool error_is_critical(int n);                  // 300-313: OK box, no "Continue?"
std::string error_report_title(int n);
std::string error_report_text(int n, int line);

// An exhausted runtime table or failed allocation: raises n (an immediate critical number
// shows its box and exits there) and ends the process in any case.
[[noreturn]] void critical_error(int n);

// The SIGFPE handler's action: the immediate critical error 11.
void division_by_zero();
