// The emitter: a checked program to the C++ text of its program module.
#pragma once
#include <string>

#include "check.h"

struct EmitOptions {
  std::string source_name;  // shown in the module's first comment
};

std::string emit_module(CheckedProgram& checked, const EmitOptions& options);
