// The checking pass: every name resolved to a variable, array, constant, procedure or
// function of the table; every expression typed; labels, GOSUB targets and argument counts
// checked. Its findings are what the emitter writes from.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "ast.h"

struct Symbol {
  std::string basic_name;  // as written, with the type's suffix
  std::string cpp_name;
  Type type = Type::single;
  bool is_array = false;
  int32_t dimensions = 0;
  bool is_const = false;
  const Expr* const_value = nullptr;
  bool is_param = false;
  bool by_value = false;
  bool is_static = false;
  bool module = false;     // a variable of the main module
  bool shared = false;     // DIM SHARED: seen by every procedure
  int32_t fixed_length = 0;
  std::string record;      // the TYPE of a record variable or array (type is none)
};

struct ProcInfo {
  Procedure* proc = nullptr;
  std::string cpp_name;
  std::vector<Symbol> symbols;               // locals, parameters (main: the module's)
  std::map<std::string, int32_t> by_name;    // key: name + type letter
  std::map<std::string, SourcePos> labels;   // labels defined in the procedure
  std::vector<const Stmt*> gosubs;           // GOSUB and ON ... GOSUB sites
  std::vector<int32_t> used_module_symbols;  // module variables the procedure uses
  bool has_gosub = false;
  bool has_return = false;
  bool traps_errors = false;                 // has ON ERROR
  int32_t result_symbol = -1;                // FUNCTION: the local holding the result
};

struct CheckedProgram {
  Program* program;
  ProcInfo main;
  std::vector<ProcInfo> procs;               // parallel to program->procedures
  std::map<std::string, int32_t> proc_index; // upper-case name without FN -> index
  bool traps_errors = false;
  int32_t option_base = 0;
  std::vector<std::string> event_handlers;  // ON TIMER / ON KEY GOSUB labels, numbered from 1
};

CheckedProgram check(Program& program);

// The C++ spelling of a BASIC name in a generated module.
std::string cpp_identifier(const std::string& basic_name, Type type);
Type suffix_type(const std::string& name);  // none without a suffix
std::string base_name(const std::string& name);
