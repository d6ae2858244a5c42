// The emitter: a checked program to the C++ text of its program module.
#pragma once
#include <string>

#include "check.h"

struct EmitOptions {
  std::string source_name;  // shown in the module's first comment
  std::string about;        // what the program is, for its -h help ("": the runtime's words)
};

std::string emit_module(CheckedProgram& checked, const EmitOptions& options);
