// Runtime errors: raise_error, the error table and the reports.
#pragma once
#include <cstdint>
#include "frame/flags.h"

// Records error n for the program thread's next statement check (the first error of a
// statement wins); the immediate critical numbers show their box and end the process.
void raise_error(int n);

// True while an error is pending: every runtime operation returns at once with its zero
// value when this holds.
inline bool error_pending() { return pending_error.load(std::memory_order_relaxed) != 0; }

// The table's message for n, or "Unprintable error".
const char* error_message(int n);
