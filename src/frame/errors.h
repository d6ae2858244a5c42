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

// ---- Error trapping (ON ERROR GOTO, RESUME, ERR, ERL, ERROR) -------------------------------
// With a handler set and no handler running, check_event hands a pending error to the
// program instead of the report: ERR and ERL take its number and line, the error is no
// longer pending, and error_trap_taken() turns true until the module jumps to its handler
// (error_trap_enter). An error while the handler runs, or with none set, is reported; the
// errors critical in the report (300-313) are never trapped. Program thread only.
void on_error_goto(bool handler_set);   // ON ERROR GOTO line (true) / ON ERROR GOTO 0 (false)
bool error_trap_try(int line);          // check_event: trap the pending error when it may
extern int32_t error_trap_flag;         // 1 from the trap until the handler is entered
inline bool error_trap_taken() { return error_trap_flag != 0; }
void error_trap_enter();                // the module jumps to its handler now
// RESUME, RESUME NEXT, RESUME line: false (and "RESUME without error", 20, raised) when no
// handler is running; otherwise the handler ends and ERR goes back to 0.
bool error_resume();
// The end of the program reached inside a handler: "No RESUME" (19).
void error_trap_at_end();
int32_t ERR();
int32_t ERL();
void error_trap_reset();  // tests: no handler, nothing trapped

