// What a program module translated from BASIC source provides to the process: its main
// module, and for the tests that drive a module on a restarted runtime, its main-module
// variables by their names and a way to forget them.
#pragma once
#include <cstdint>

// The main module (runtime_main runs it on the program thread).
void program_main();

// One variable of the main module.
struct ProgramVariable {
  const char* name = nullptr;  // as in the source, in small letters, with its suffix if one
                               // was written; an array's name ends in "()"
  int32_t type = 0;            // its type word (frame/type_words.h)
  void* storage = nullptr;     // the value of a number, the RtString of a string, the
                               // BasicArray of an array; null before the module's first entry
};

// The main-module variable of that name; a record with a null name when there is none.
ProgramVariable program_variable(const char* name);

// Forgets the main module's variables (the runtime's variable block has been reset), so
// that the next entry carves them afresh.
void program_forget();
