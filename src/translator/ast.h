// The syntax tree: expressions, statements and procedures of one program.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "source.h"

// The value types of the dialect. STRING * n is a string with fixed_length set.
enum class Type : uint8_t { none, integer, long_, single, double_, string };
const char* type_name(Type t);
inline bool is_numeric(Type t) { return t != Type::none && t != Type::string; }

struct Expr;
using ExprP = std::unique_ptr<Expr>;

enum class ExprKind : uint8_t {
  number,    // value, type from the literal
  string,    // text
  variable,  // name (with suffix) and args: a variable, an array element or a FUNCTION call
  builtin,   // name: a function of the operation table, args
  fn_call,   // DEF FN function: name, args
  unary,     // op: "-", "NOT"
  binary,    // op, args[0], args[1]
  member,    // record field: args[0] the record, name the field
};

struct Expr {
  ExprKind kind;
  SourcePos pos;
  std::string name;  // variable/function name, operator, field name
  std::string text;  // string literal bytes; number spelling
  double value = 0;
  Type type = Type::none;     // filled by the checking pass (numbers: by the parser)
  std::string record;         // the TYPE name of a record value ("" otherwise)
  std::vector<ExprP> args;
  bool empty_parens = false;  // a() in a parameter list: the whole array
  bool parenthesized = false; // (a): a value, never a reference
  // Checking pass results for variables
  int32_t symbol = -1;        // index into the procedure's or module's symbol table
  bool module_symbol = false;
  bool is_array = false;
  bool is_function = false;   // a FUNCTION call
};

enum class StmtKind : uint8_t {
  label, assign, print, print_using, if_, for_, while_, do_, select, goto_, gosub, return_,
  on_goto, on_gosub, end, stop, system, exit_, call, dim, redim, erase, const_, swap, input,
  line_input, data, read, restore, on_error, resume, error, generic, mid_assign, randomize,
  write, noop, open, close, graphics, def_fn, on_timer, on_key, timer_switch, key_switch, option_base,
  field, get_put, lock_unlock, lset  // FIELD; GET/PUT of files; LOCK/UNLOCK; LSET/RSET
};

struct Stmt;
using StmtP = std::unique_ptr<Stmt>;
using Block = std::vector<StmtP>;

struct PrintItem {
  ExprP value;      // null for a separator alone
  char sep = 0;     // ';' or ',' after the value (0 at the end)
  std::string special;  // "TAB" or "SPC" (value is the argument)
};

struct IfArm {
  ExprP condition;  // null for ELSE
  Block body;
  int32_t line = 0;  // the number of the IF or ELSEIF line
};

struct CaseTest {
  enum Kind : uint8_t { value, range, is } kind = value;
  std::string op;  // IS comparisons
  ExprP a, b;
};

struct CaseArm {
  std::vector<CaseTest> tests;  // empty: CASE ELSE
  Block body;
  SourcePos pos;
  int32_t line = 0;
};

struct DimItem {
  std::string name;
  SourcePos pos;
  std::vector<std::pair<ExprP, ExprP>> bounds;  // (lower or null, upper)
  bool has_bounds = false;  // a() or a(...)
  Type type = Type::none;   // from AS (none: from the name)
  std::string record;       // AS record type
  int32_t fixed_length = 0; // STRING * n
  ExprP value;              // CONST value
};

struct Stmt {
  StmtKind kind;
  SourcePos pos;
  int32_t line = 0;           // the number the event check carries
  std::string name;           // label, keyword word, EXIT kind, target label, statement name
  std::vector<ExprP> args;    // operands (assign: target, value)
  std::vector<PrintItem> items;
  std::vector<IfArm> arms;
  std::vector<CaseArm> cases;
  std::vector<DimItem> dims;
  std::vector<std::string> targets;  // GOTO/GOSUB/ON targets, RESTORE/RESUME target
  std::vector<SourcePos> target_pos;
  Block body;
  bool flag = false;          // PRINT/INPUT: ends with ';'; DO: condition at top; FOR: has STEP;
                              // a line number: the line holds no statement (only its check)
  bool until = false;         // DO condition is UNTIL
  bool shared = false;        // DIM SHARED
  int32_t file = 0;           // 1 when the statement has a #file argument (args[0])
  int32_t flags = 0;          // graphics statements: which parts were written
  int32_t kind_code = 0;      // LINE: 0 line, 1 B, 2 BF; CALL: the SUB's index
  int32_t end_line = 0;       // NEXT, WEND, LOOP: the number of the closing statement's line
  int32_t id = 0;             // unique number of the statement within its procedure
  std::vector<std::string> passed_names;  // generic statements: which optional args exist
};

struct Param {
  std::string name;
  SourcePos pos;
  Type type = Type::none;
  std::string record;
  bool array = false;
  bool by_value = false;
};

struct Procedure {
  std::string name;        // "" for the main module
  SourcePos pos;
  bool is_function = false;
  bool is_def_fn = false;
  bool is_static = false;
  Type result = Type::none;
  std::vector<Param> params;
  Block body;
  ExprP single_line;  // DEF FN name(x) = expression
};

struct RecordType {
  std::string name;
  SourcePos pos;
  std::vector<DimItem> fields;
};

struct Program {
  Procedure main;
  std::vector<Procedure> procedures;  // SUB, FUNCTION, DEF FN in source order
  std::vector<RecordType> records;
  std::vector<std::string> data_items;  // every DATA item, in order, quotes removed
  std::vector<std::pair<std::string, int32_t>> data_labels;  // label -> first item index
  Type deftype[26];   // DEFINT and friends, by first letter
};
