// The main module's variables and the prologue that runs before its first statement.
// The statements of the main module (main_module.cpp) and of its one function
// (timed_prompt.cpp) share them through here.
#pragma once
#include <cstdint>

#include "frame/vars.h"
#include "strings/string_vars.h"
#include "strings/strings.h"

// Module-level variables, carved from the variable block on the first entry and kept for
// the whole run (a later entry finds them in place).
struct MainModuleVars {
  float* room = nullptr;           // current location, 1 to 8
  float* has_bat = nullptr;        // 1 while the player holds the bat
  float* night_minutes = nullptr;  // length of the night: whole minutes
  float* night_seconds = nullptr;  // and extra seconds
  float* night_length = nullptr;   // the whole night in seconds
  double* dawn_time = nullptr;     // the moment the night ends, on TIMER(.001)'s scale
  RtArray* exits = nullptr;        // exits(1 TO 8): the open directions of each location
  RtString* command = nullptr;     // the last command, normalised
  RtScope scope{};                 // the module's scope and its lock
};
extern MainModuleVars main_vars;

// The prologue of every entry: the division-by-zero handler, the module's scope and
// variables (first entry only) and the chain hand-over. The x87 precision is set by the
// thread that runs the module (program_thread_begin, run/program.h).
void main_module_prologue();

// Tests that restart the runtime's tables forget the module's variables with them, so the
// next entry carves them afresh.
void main_module_forget();

// The module's one function: the command line typed at the timed prompt, as a temp string.
// When the night runs out first it shows the sunrise ending and does not return.
RtString* read_timed_command();

// Pads the variable block to an n-byte boundary, so that the next variable carved is
// naturally aligned for its type (DOUBLE 8, the extended float 16).
inline void var_align(uintptr_t n) {
  uintptr_t misalignment = reinterpret_cast<uintptr_t>(var_free) % n;
  if (misalignment) var_alloc(n - misalignment);
}
