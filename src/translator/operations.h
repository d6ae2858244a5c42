// The one table that maps the dialect's functions and simple statements to the runtime
// operations a generated module calls.
#pragma once
#include <string>
#include <vector>

// One form of an operation, chosen by the number of arguments written.
//   params: one code per argument:
//     i  INTEGER/LONG argument, rounded to a 32-bit integer
//     u  as i, passed as an unsigned 32-bit colour or attribute
//     s  SINGLE        d  DOUBLE        $  string
//     n  any number, in its own type (the runtime overloads on it)
//     a  a number (as DOUBLE) or a string
//   pattern: the C++ call; {0}, {1} ... are the arguments; a left-out argument is 0.
//   {p:NAME,NAME,...} is the runtime's flag word of the arguments written: the names of
//   the bits of the arguments, in order ("-" for one without), joined with " |" (each name
//   once), 0 when none is written.
struct OperationForm {
  const char* params;
  const char* pattern;
  char result = 0;  // functions: this form's result when it differs from the operation's
};

struct Operation {
  const char* name;           // as written in BASIC, upper case
  bool is_function;
  char result;                // functions: i INTEGER, l LONG, s SINGLE, d DOUBLE, $ string,
                              // f SINGLE or DOUBLE as the argument, = the argument's type
  std::vector<OperationForm> forms;  // by argument count, fewest first; a statement's last
                                     // form also takes fewer arguments (the rest left out)
  bool statement_parens = false;     // the statement's arguments may be in parentheses
};

const Operation* find_function(const std::string& name);
const Operation* find_statement(const std::string& name);
const std::vector<Operation>& operation_table();
