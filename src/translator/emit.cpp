/*
 * Turns a checked BASIC program into the text of one C++ module for the runtime. An Emitter walks
 * the main module and each procedure, appending C++ to its out string. body_text renders a body
 * into a separate buffer first, so the declarations that body needs are known before its prologue
 * is written: loop and SELECT temporaries, the labels some jump reaches, and whether a return
 * dispatch or leave label is needed. emit_module fixes the order of the output: records, module
 * variables, constants, prototypes, procedures, event handlers, the prologue, program_main with
 * its error trap, the DATA table inserted near the top, the variable hooks and main.
 * drop_unused_names then rescans the finished text function by function, dropping labels and marks
 * nothing uses and tagging unused names [[maybe_unused]].
 */
#include "emit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "operations.h"

namespace {

// Gives the C++ type of a BASIC scalar type; "void" for none and for anything else, so record
// variables are written through record_cpp instead.
const char* cpp_type(Type t) {
  switch (t) {
    case Type::integer: return "int16_t";
    case Type::long_: return "int32_t";
    case Type::single: return "float";
    case Type::double_: return "double";
    case Type::string: return "RtString*";
    default: return "void";
  }
}

// Writes bytes as a C++ string literal, escaping quote and backslash and writing every other byte
// outside printable ASCII as an octal escape.
std::string c_string(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c >= 32 && c < 127 && c != '?') {
      out += char(c);
    } else {
      char buf[8];
      // The escape always has exactly three octal digits, and an octal escape ends after three
      // digits, so a digit that follows in the text cannot join the escape.
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

// Example: label "100" becomes "line_100" and "Main.Loop" becomes "label_main_loop"; the label
// must not be empty, since its first character is read.
std::string label_name(const std::string& label) {
  std::string out = std::isdigit(static_cast<unsigned char>(label[0])) ? "line_" : "label_";
  // Dots and type suffixes become '_' and letters go to lower case, so the result is a valid C++
  // identifier.
  for (char c : label) out += (c == '.' || c == '$' || c == '%' || c == '&' || c == '!' || c == '#') ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Holds the state of one pass over the program. The fields under the current body (info, locals,
// targeted, loops, temps and the flags) are reset for each body by body_text or event_handler.
// return_codes, handlers and resumable stay for the whole module.
struct Emitter {
  CheckedProgram& cp;
  std::string out;
  ProcInfo* info = nullptr;
  int indent = 1;
  // Set by any expression code that makes a temporary string. end_statement reads it to choose the
  // variant of the statement check that releases temps to the mark, then clears it.
  bool temps = false;  // the statement being written made temp strings
  // Starts at 1 because code 0 is the bottom-of-stack case in the main module's dispatch, where it
  // ends the program.
  int32_t next_return_code = 1;
  // Each GOSUB or ON ... GOSUB site maps to its push code. Codes are assigned for every body
  // before any is written, so the codes are distinct across the whole module.
  std::map<const Stmt*, int32_t> return_codes;
  // Written after the carving of variables in the function's prologue, which is possible only
  // because the body text is produced before the prologue.
  std::vector<std::string> locals;  // declarations of loop and SELECT temporaries
  // needs_label is set by exit_statement when an EXIT leaves an inner loop that is not the
  // innermost; close_loop then writes the exit_<id> label after the loop.
  struct Loop {
    const Stmt* stmt;
    bool needs_label = false;
  };
  std::vector<Loop> loops;
  std::vector<std::string> exit_labels_used;
  // A label's position plus one is the value stored in error_handler. Each ON ERROR GOTO pushes a
  // new entry, so the same label named twice gets two numbers that both lead to it.
  std::vector<std::string> handlers;  // ON ERROR GOTO targets, numbered from 1
  bool uses_return_dispatch = false;
  bool in_event_handler = false;

  // ON TIMER and ON KEY handlers: the main module's statements from the handler's label to
  // its RETURN, as a function the statement check runs.
  void event_handler(const std::string& label, int32_t id) {
    // Finds the handler's label among the top-level statements of the main body only. When a name
    // appears twice the later match wins, and a label inside IF, loop or SELECT blocks is never
    // found.
    const Block& body = cp.main.proc->body;
    size_t at = body.size();
    for (size_t i = 0; i < body.size(); i++)
      if (body[i]->kind == StmtKind::label && body[i]->name == label) at = i;
    if (at == body.size()) fail(cp.main.proc->pos, "the handler " + label + " must be a label of the main module outside any block");
    // The handler's statements are rendered into a separate buffer, so the locals they add are
    // known before the function's prologue is written.
    std::string saved = out;
    out.clear();
    locals.clear();
    info = &cp.main;
    // An empty target set means no label statement inside the handler is written, which matches
    // the rule below that a handler contains no jumps.
    targeted.clear();
    in_event_handler = true;
    indent = 1;
    bool returned = false;
    // Stops right after the first top-level RETURN; a RETURN nested in a block does not end the
    // scan.
    for (size_t i = at + 1; i < body.size() && !returned; i++) {
      statement(*body[i]);
      returned = body[i]->kind == StmtKind::return_;
    }
    if (!returned) fail(body[at]->pos, "the handler " + label + " has no RETURN");
    in_event_handler = false;
    std::string text = out;
    out = saved;
    indent = 0;
    line("void event_handler_" + std::to_string(id) + "() {");
    indent = 1;
    // A mark for temp strings, which the statement checks release back to.
    line("const uint32_t mark = string_mark();");
    std::vector<int32_t> all;
    // A handler runs statements of the main module, so every module variable is bound, whether or
    // not the handler uses it.
    for (size_t i = 0; i < cp.main.symbols.size(); i++) all.push_back(int32_t(i));
    bind_module_symbols(all);
    for (auto& l : locals) line(l);
    out += text;
    indent = 0;
    line("}");
    out += "\n";
  }

  // The dispatch of RETURN: back to the statement after the GOSUB that pushed the code.
  void return_dispatch() {
    // Written only when some RETURN without a line target jumped to return_to_call_site; otherwise
    // the label would have no goto.
    if (!uses_return_dispatch) return;
    out += "return_to_call_site:\n";
    line("switch (return_point_pop()) {");
    // Only the main module has this case: popping code 0 means the stack bottom was reached, and
    // the program ends.
    if (info == &cp.main) line("  case 0: program_end();  // the bottom of the stack: leave the main module");
    for (auto* site : info->gosubs)
      line("  case " + std::to_string(return_codes[site]) + ": goto return_" + std::to_string(return_codes[site]) + ";");
    line("  default: break;");
    line("}");
    // Any other code, or a default break, ends the program; this block is reached only by the
    // goto.
    line("program_end();");
  }
  std::set<std::string> targeted;  // labels some statement of the procedure jumps to
  bool leaves_early = false;       // EXIT SUB/FUNCTION/DEF: the procedure needs its exit

  // Walks every nested block (IF arms, CASE arms and bodies) to gather the labels some statement
  // jumps to. This runs before the body is written, so a label statement knows whether to write
  // its C++ label.
  void collect_targets(const Block& b) {
    for (auto& s : b) {
      for (auto& t : s->targets) targeted.insert(t);
      // EXIT SUB, FUNCTION or DEF means the body needs the leave_procedure label. end_statement
      // and procedure also set this flag.
      if (s->kind == StmtKind::exit_ && (s->name == "SUB" || s->name == "FUNCTION" || s->name == "DEF")) leaves_early = true;
      for (auto& arm : s->arms) collect_targets(arm.body);
      for (auto& arm : s->cases) collect_targets(arm.body);
      collect_targets(s->body);
    }
  }

  explicit Emitter(CheckedProgram& c) : cp(c) {}

  // Writes one line indented by two spaces per level.
  void line(const std::string& text) {
    out.append(size_t(indent) * 2, ' ');
    out += text;
    out += '\n';
  }

  // An expression's symbol index points into the main module's table when module_symbol is set,
  // and into the current body's table otherwise.
  const Symbol& sym(const Expr& e) {
    return e.module_symbol ? cp.main.symbols[e.symbol] : info->symbols[e.symbol];
  }

  // ---- Expressions: C++ text in the expression's own type ----
  std::string convert(const std::string& code, Type from, Type to) {
    if (from == to) return code;
    switch (to) {
      case Type::integer: return "to_integer(" + code + ")";
      case Type::long_: return from == Type::integer ? code : "to_long(" + code + ")";
      case Type::single: return "float(" + code + ")";
      case Type::double_: return "double(" + code + ")";
      default: return code;
    }
  }
  std::string expr_as(const Expr& e, Type t) {
    // Example: the literal 3 used as INTEGER is written "3", not to_integer(3.0f). The literal 2.5
    // used as INTEGER does not fit exactly, so it falls through to the conversion call. Any
    // literal used as SINGLE or DOUBLE is rewritten in that type.
    if (e.kind == ExprKind::number && is_numeric(t) && t != e.type) {
      // A literal is written in the type it is used as (when it fits there exactly).
      Expr copy;
      copy.kind = ExprKind::number;
      copy.value = e.value;
      copy.type = t;
      bool fits = true;
      if (t == Type::integer) fits = e.value == std::floor(e.value) && e.value >= -32768 && e.value <= 32767;
      if (t == Type::long_) fits = e.value == std::floor(e.value) && e.value >= -2147483648.0 && e.value <= 2147483647.0;
      if (fits) return number(copy);
    }
    return convert(expr(e), e.type, t);
  }

  // Writes a literal so that the C++ literal has the same type and value.
  std::string number(const Expr& e) {
    char buf[64];
    switch (e.type) {
      case Type::integer:
      case Type::long_:
        // "-2147483648" in C++ is a minus applied to 2147483648, which does not fit int32_t and
        // takes a wider type, so the limit is spelled INT32_MIN.
        if (e.value == -2147483648.0) return "INT32_MIN";
        std::snprintf(buf, sizeof buf, "%.0f", e.value);
        return buf;
      case Type::single: {
        // Rounds to float first, then writes nine significant digits, which is enough to read the
        // same float back. Example: 0.1 becomes "0.100000001f".
        std::snprintf(buf, sizeof buf, "%.9g", double(float(e.value)));
        std::string s = buf;
        // A value with no point or exponent, such as "3", gets ".0", because "3f" is not a C++
        // literal while "3.0f" is.
        if (s.find_first_of(".e") == std::string::npos) s += ".0";
        return s + "f";
      }
      default: {
        // Seventeen significant digits write back every double exactly; the ".0" rule below keeps
        // the literal a double.
        std::snprintf(buf, sizeof buf, "%.17g", e.value);
        std::string s = buf;
        if (s.find_first_of(".e") == std::string::npos) s += ".0";
        return s;
      }
    }
  }

  // Indices are passed as longs after the array. String arrays have their own accessor; record and
  // numeric arrays use array_element typed by their element's C++ type.
  std::string element(const Expr& e) {
    const Symbol& s = sym(e);
    std::string args;
    for (auto& a : e.args) args += ", " + expr_as(*a, Type::long_);
    if (s.type == Type::string) return "string_element(" + s.cpp_name + args + ")";
    if (!s.record.empty()) return "array_element<" + record_cpp(s.record) + ">(" + s.cpp_name + args + ")";
    return "array_element<" + std::string(cpp_type(s.type)) + ">(" + s.cpp_name + args + ")";
  }

  // Writes the arguments of a call to the procedure at proc_index. A callee's parameters are the
  // first entries of its symbol table, in order, which is how signature reads them too; argument
  // counts were checked before emission.
  std::string call_arguments(const std::vector<ExprP>& args, int32_t proc_index) {
    ProcInfo& callee = cp.procs[proc_index];
    std::string text;
    for (size_t i = 0; i < args.size(); i++) {
      const Expr& a = *args[i];
      const Symbol& prm = callee.symbols[i];
      if (i) text += ", ";
      // An array parameter receives the caller's BasicArray by reference.
      if (prm.is_array) {
        text += sym(a).cpp_name;
        continue;
      }
      if (!prm.record.empty()) {
        text += a.is_array ? element(a) : sym(a).cpp_name;
        continue;
      }
      // Only a plain variable or element, not in parentheses, not a function and not a constant,
      // is passed by reference so the procedure can change it. A parenthesized argument or an
      // expression goes as a copy.
      bool reference = a.kind == ExprKind::variable && !a.parenthesized && !a.is_function && a.symbol >= 0 && !sym(a).is_const;
      if (prm.type == Type::string && a.kind == ExprKind::member && !a.parenthesized) {
        text += string_place(a);  // the SUB writes the field itself
      } else if (prm.type == Type::string) {
        text += expr(a);
        // A string that is not a variable was built as a temp for the call, so the statement must
        // release temps.
        if (!reference) temps = true;
      } else if (prm.by_value) {
        text += expr_as(a, prm.type);
      } else if (reference) {
        text += a.args.empty() ? sym(a).cpp_name : element(a);
      } else if (a.kind == ExprKind::member && !a.parenthesized && a.type == prm.type) {
        // A packed record field cannot bind a C++ reference, so it goes through FieldReference,
        // which gives a reference to an aligned value.
        text += "FieldReference<" + std::string(cpp_type(a.type)) + ">(&" + member_text(a) + ").ref()";
      } else {
        std::string t = cpp_type(prm.type);
        // Any other argument to a by-reference parameter is converted and wrapped in copy_of, so
        // the procedure writes to a copy and not to the caller's expression.
        text += "copy_of<" + t + ">(" + t + "(" + expr_as(a, prm.type) + "))";
      }
    }
    return text;
  }

  // Writes an expression as C++ text in the expression's own type, setting temps whenever the code
  // makes a temp string.
  std::string expr(const Expr& e) {
    switch (e.kind) {
      case ExprKind::number: return number(e);
      case ExprKind::string:
        temps = true;
        return "literal(" + c_string(e.text) + ")";
      case ExprKind::variable: {
        // A name marked is_function is a call of a FUNCTION; here e.symbol is the procedure's
        // index, not a symbol.
        if (e.is_function) {
          if (e.type == Type::string) temps = true;
          return cp.procs[e.symbol].cpp_name + "(" + call_arguments(e.args, e.symbol) + ")";
        }
        const Symbol& s = sym(e);
        if (s.is_const) {
          // String constants are defined as literal(...) calls, so using one makes a temp.
          if (s.type == Type::string) temps = true;
          return s.cpp_name;
        }
        if (e.is_array) return element(e);
        return s.cpp_name;
      }
      case ExprKind::fn_call: {
        if (e.type == Type::string) temps = true;
        ProcInfo& p = cp.procs[e.symbol];
        return p.cpp_name + "(" + call_arguments(e.args, e.symbol) + ")";
      }
      case ExprKind::unary: {
        const Expr& a = *e.args[0];
        if (e.name == "NOT") return "basic_not(" + expr_as(a, e.type) + ")";
        // Integer and long negation go through negate, while floating negation is a plain minus.
        if (a.type == Type::integer || a.type == Type::long_) return "negate(" + expr(a) + ")";
        return "-" + paren(a);
      }
      case ExprKind::binary: return binary(e);
      case ExprKind::builtin: return builtin(e);
      case ExprKind::member:
        if (e.type == Type::string) {
          temps = true;
          return "record_string(" + member_text(e) + ", " + std::to_string(field_of(e).fixed_length) + ")";
        }
        return member_text(e);
      default: return "0";
    }
  }
  // Adds parentheses where a bare operand could merge with the operator before it. Example:
  // negating the literal -1.0 gives "-(-1.0f)", not "--1.0f", which C++ would read as a decrement.
  std::string paren(const Expr& e) {
    std::string s = expr(e);
    if (e.kind == ExprKind::binary || e.kind == ExprKind::unary || (e.kind == ExprKind::number && e.value < 0)) return "(" + s + ")";
    return s;
  }
  std::string binary(const Expr& e) {
    const Expr& a = *e.args[0];
    const Expr& b = *e.args[1];
    const std::string& op = e.name;
    // String operators return new strings or compare them. The comparisons give their result as an
    // int16_t, so it fits integer expressions.
    if (a.type == Type::string) {
      temps = true;
      if (op == "+") return "string_concat(" + expr(a) + ", " + expr(b) + ")";
      const char* f = op == "=" ? "string_equal" : op == "<>" ? "string_not_equal" : op == "<" ? "string_less"
                    : op == ">" ? "string_greater" : op == "<=" ? "string_less_equal" : "string_greater_equal";
      return "int16_t(" + std::string(f) + "(" + expr(a) + ", " + expr(b) + "))";
    }
    // Both operands of a comparison are converted to whichever of the two types compares greater.
    Type common = a.type > b.type ? a.type : b.type;
    if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") {
      std::string cop = op == "=" ? "==" : op == "<>" ? "!=" : op;
      return "truth(" + expr_as(a, common) + " " + cop + " " + expr_as(b, common) + ")";
    }
    Type t = e.type;
    // Integer and long +, - and * go through runtime helpers chosen by the result type. SINGLE and
    // DOUBLE use plain C++ operators with parenthesized operands.
    if (op == "+" || op == "-" || op == "*") {
      if (t == Type::integer || t == Type::long_) {
        const char* f = op == "+" ? "add" : op == "-" ? "subtract" : "multiply";
        return std::string(f) + (t == Type::integer ? "_integer(" : "_long(") + expr_as(a, t) + ", " + expr_as(b, t) + ")";
      }
      return paren_as(a, t) + " " + op + " " + paren_as(b, t);
    }
    if (op == "/") return "divide(" + expr_as(a, t) + ", " + expr_as(b, t) + ")";
    if (op == "^") return "power(" + expr_as(a, t) + ", " + expr_as(b, t) + ")";
    // Integer division and MOD pick the integer helper when the result is INTEGER and the long
    // helper otherwise.
    if (op == "\\") return std::string(t == Type::integer ? "integer_divide(" : "long_divide(") + expr_as(a, t) + ", " + expr_as(b, t) + ")";
    if (op == "MOD") return std::string(t == Type::integer ? "integer_mod(" : "long_mod(") + expr_as(a, t) + ", " + expr_as(b, t) + ")";
    // Logical operators are bitwise on the result type and cast back to it. EQV is written as the
    // complement of XOR, and IMP as (~x | y).
    std::string x = expr_as(a, t), y = expr_as(b, t);
    const char* ct = cpp_type(t);
    if (op == "AND") return std::string(ct) + "(" + x + " & " + y + ")";
    if (op == "OR") return std::string(ct) + "(" + x + " | " + y + ")";
    if (op == "XOR") return std::string(ct) + "(" + x + " ^ " + y + ")";
    if (op == "EQV") return std::string(ct) + "(~(" + x + " ^ " + y + "))";
    return std::string(ct) + "(~" + x + " | " + y + ")";  // IMP
  }
  // An operand that needs conversion is already wrapped in a call, so it needs no parentheses.
  std::string paren_as(const Expr& e, Type t) {
    if (e.type == t) return paren(e);
    return convert(expr(e), e.type, t);
  }

  // Writes a builtin function: a few names are special-cased, and the rest come from the
  // operations table.
  std::string builtin(const Expr& e) {
    if (e.name == "VARPTR$") {
      temps = true;
      return "variable_text(" + expr(*e.args[0]) + ")";
    }
    // LEN of a non-string gives its byte size: 2 for an INTEGER variable, or the packed size for a
    // record.
    if (e.name == "LEN" && e.args[0]->type != Type::string) return "int32_t(sizeof(" + place(*e.args[0]) + "))";
    if (e.name == "ERR") return "ERR()";
    if (e.name == "ERL") return "ERL()";
    if (e.name == "LBOUND" || e.name == "UBOUND") {
      // Without a dimension argument, LBOUND and UBOUND ask about dimension 1.
      std::string dim = e.args.size() > 1 ? expr_as(*e.args[1], Type::long_) : "1";
      return std::string(e.name == "LBOUND" ? "array_lbound(" : "array_ubound(") + sym(*e.args[0]).cpp_name + ", " + dim + ")";
    }
    const Operation* op = find_function(e.name);
    const OperationForm* form = nullptr;
    // Picks the form whose parameter count equals the argument count; if several match, the last
    // one wins.
    for (const OperationForm& f : op->forms)
      if (std::string(f.params).size() == e.args.size()) form = &f;
    std::vector<std::string> args;
    for (size_t i = 0; i < e.args.size(); i++) args.push_back(argument(*e.args[i], form->params[i]));
    if (e.type == Type::string) temps = true;
    // Every argument is present, so the passed mask has all low bits set: two arguments give 3.
    return fill(form->pattern, args, int32_t((1u << e.args.size()) - 1));
  }
  // Converts one argument as its form's parameter code asks: i long, u unsigned, s single, d
  // double, a string or double.
  std::string argument(const Expr& a, char code) {
    switch (code) {
      case 'i': return expr_as(a, Type::long_);
      case 'u': return "uint32_t(" + expr_as(a, Type::long_) + ")";
      case 's': return expr_as(a, Type::single);
      case 'd': return expr_as(a, Type::double_);
      case 'a': return a.type == Type::string ? expr(a) : expr_as(a, Type::double_);
      default:
        // A literal goes to the runtime's overloads in its own type.
        if (a.kind == ExprKind::number && (a.type == Type::integer || a.type == Type::long_))
          return std::string(cpp_type(a.type)) + "(" + expr(a) + ")";
        return expr(a);
    }
  }
  // Expands a form's pattern. {0} to {9} insert arguments, and a missing or empty argument becomes
  // "0". {p} inserts the passed mask as a number, and {p:list} inserts its flag names. Example:
  // "F({0}, {1}, {p})" with args "a" and "" and mask 1 gives "F(a, 0, 1)".
  static std::string fill(const char* pattern, const std::vector<std::string>& args, int32_t passed) {
    std::string out;
    for (const char* p = pattern; *p; p++) {
      if (*p == '{' && p[1] == 'p' && p[2] == ':') {
        const char* end = std::strchr(p, '}');
        out += passed_word(std::string(p + 3, end), passed);
        p = end;
      } else if (*p == '{' && p[1] == 'p' && p[2] == '}') {
        out += std::to_string(passed);
        p += 2;
      } else if (*p == '{' && std::isdigit(static_cast<unsigned char>(p[1])) && p[2] == '}') {
        size_t i = size_t(p[1] - '0');
        out += i < args.size() && !args[i].empty() ? args[i] : "0";
        p += 2;
      } else {
        out += *p;
      }
    }
    return out;
  }

  // The flag word of the arguments written, in the runtime's names: bit i is the name of
  // argument i in the list ("-" for none), each name once.
  static std::string passed_word(const std::string& list, int32_t passed) {
    std::vector<std::string> names;
    size_t at = 0;
    for (int32_t bit = 0; at < list.size(); bit++) {
      size_t end = list.find(',', at);
      if (end == std::string::npos) end = list.size();
      std::string name = list.substr(at, end - at);
      at = end + 1;
      if ((passed >> bit & 1) && name != "-" && std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
    }
    return flag_word(names);
  }
  // Names joined with " | ", 0 when none.
  static std::string flag_word(const std::vector<std::string>& names) {
    std::string word;
    for (const std::string& n : names) {
      if (!word.empty()) word += " | ";
      word += n;
    }
    return word.empty() ? "0" : word;
  }
  // The names of the bits set in flags, bit 0 first.
  static std::string flag_word(int32_t flags, std::initializer_list<const char*> bits) {
    std::vector<std::string> names;
    int32_t bit = 0;
    for (const char* name : bits)
      if (flags >> bit++ & 1) names.push_back(name);
    return flag_word(names);
  }

  // A condition: a statement's value, temps released before it decides.
  std::string condition(const Expr& e) {
    bool saved = temps;
    temps = false;
    std::string c = expr_as(e, e.type == Type::integer ? Type::integer : e.type);
    bool made = temps;
    temps = saved;
    // A SINGLE or DOUBLE condition is made a truth value by comparing it with zero; INTEGER and
    // LONG values are used as they are.
    if (e.type != Type::integer && e.type != Type::long_) c = "truth(" + c + " != 0)";
    if (made) return "string_cleanup(mark, " + c + ")";
    return c;
  }

  // Programs that trap errors: in the main module each statement may be retried (RESUME)
  // or passed (RESUME NEXT); a procedure hands a trapped error to the main module by
  // returning at once.
  bool trapping() const { return cp.traps_errors; }
  std::vector<int32_t> resumable;  // ids of the main module's statements with trap checks

  // Writes the check that follows each statement with its line number. When the program traps
  // errors, the check's result decides where control goes after a trapped error.
  void end_statement(const Stmt& s) {
    std::string n = std::to_string(s.line);
    if (!trapping()) {
      if (temps) line("statement_end_temps(mark, " + n + ");");
      else line("statement_end(" + n + ");");
      temps = false;
      return;
    }
    std::string check = temps ? "statement_end_temps_trapped(mark, " + n + ")" : "statement_end_trapped(" + n + ")";
    temps = false;
    // A handler leaves at once on a trapped error.
    if (in_event_handler) {
      line("if (" + check + ") return;");
      return;
    }
    if (info != &cp.main) {
      // A procedure leaves through leave_procedure, so its scope and copied arguments are still
      // released on the way out.
      leaves_early = true;
      line("if (" + check + ") goto leave_procedure;");
      return;
    }
    std::string id = std::to_string(s.id);
    // In the main module, the failed statement's id is saved for RESUME. The resume_<id> label
    // after the check is where RESUME NEXT lands.
    line("if (" + check + ") {");
    line("  failed_statement = " + id + ";");
    line("  goto error_trap;");
    line("}");
    out += "resume_" + id + ":;\n";
    resumable.push_back(s.id);
  }
  // Tells which statements get a retry_<id> label, where RESUME resumes. The excluded kinds are
  // compound statements, declarations, labels and jumps, none of which ends with its own trap
  // check.
  bool simple(const Stmt& s) const {
    switch (s.kind) {
      case StmtKind::label: case StmtKind::if_: case StmtKind::for_: case StmtKind::while_:
      case StmtKind::do_: case StmtKind::select: case StmtKind::noop: case StmtKind::const_:
      case StmtKind::option_base: case StmtKind::goto_: case StmtKind::exit_:
      case StmtKind::end: case StmtKind::stop: case StmtKind::system:
        return false;
      default:
        return true;
    }
  }
  // The line of the main module's last non-label statement, used for the final statement check
  // after the body when trapping.
  int32_t last_line = 0;
  // A plain statement check with no trap test, used for loop heads and ends, flagged labels and
  // GOTO.
  void end_line(int32_t number) { line("statement_end(" + std::to_string(number) + ");"); }

  // ---- Statements ----
  void block(const Block& b) {
    for (auto& s : b) statement(*s);
  }
  // The C++ place a statement assigns. Inside a FUNCTION, its own result symbol (not a module
  // symbol, not an array) is the local named result.
  std::string target(const Expr& e) {
    if (e.kind == ExprKind::member) return member_text(e);
    if (e.symbol == info->result_symbol && !e.module_symbol && info->result_symbol >= 0 && !e.is_array) return "result";
    if (e.is_array) return element(e);
    return sym(e).cpp_name;
  }
  // A string a statement writes in place: a STRING * n field as a fixed string over its bytes.
  std::string string_place(const Expr& e) {
    // A fixed-length string field is viewed as a string over its bytes, so the statement writes
    // into the record itself.
    if (e.kind == ExprKind::member && e.type == Type::string) {
      temps = true;
      return "field_string(" + member_text(e) + ", " + std::to_string(field_of(e).fixed_length) + ")";
    }
    return target(e);
  }
  void assign(const Expr& t, const Expr& value) {
    // record_string_set's last argument picks right alignment (RSET); an assignment writes
    // left-aligned, like LSET.
    if (t.kind == ExprKind::member && t.type == Type::string) {
      temps = true;
      line("record_string_set(" + member_text(t) + ", " + std::to_string(field_of(t).fixed_length) + ", " + expr(value) + ", false);");
    } else if (t.type == Type::string) {
      temps = true;
      line("string_assign(" + target(t) + ", " + expr(value) + ");");
    } else {
      line(target(t) + " = " + expr_as(value, t.type) + ";");
    }
  }
  void goto_label(const std::string& label) { line("goto " + label_name(label) + ";"); }

  void statement(const Stmt& s) {
    // Each statement starts with no temps; the flag tells only whether this statement made some.
    temps = false;
    if (info == &cp.main && s.kind != StmtKind::label && !in_event_handler) last_line = s.line;
    if (in_event_handler && (s.kind == StmtKind::goto_ || s.kind == StmtKind::gosub || s.kind == StmtKind::on_goto ||
                             s.kind == StmtKind::on_gosub || s.kind == StmtKind::resume))
      fail(s.pos, "an ON TIMER or ON KEY handler runs from its label to its RETURN without jumps");
    // The retry label goes before the statement, so RESUME retries it from its start.
    if (trapping() && info == &cp.main && simple(s) && !in_event_handler) out += "retry_" + std::to_string(s.id) + ":;\n";
    switch (s.kind) {
      case StmtKind::label:
        // Labels are written only when something jumps to them. The ":;" form gives the label a
        // null statement, so it is valid before a declaration or a closing brace.
        if (targeted.count(s.name)) out += label_name(s.name) + ":;\n";
        if (s.flag) end_line(s.line);
        return;
      case StmtKind::noop:
        return;
      case StmtKind::assign:
        assign(*s.args[0], *s.args[1]);
        return end_statement(s);
      case StmtKind::print: return print(s);
      case StmtKind::print_using: return print_using(s);
      case StmtKind::if_: return if_statement(s);
      case StmtKind::for_: return for_statement(s);
      case StmtKind::while_: {
        loops.push_back({&s});
        // if_line passes the WHILE's line number along with the condition, and the WEND's
        // statement check runs once per pass.
        line("while (if_line(" + std::to_string(s.line) + ", " + condition(*s.args[0]) + ")) {");
        indent++;
        block(s.body);
        end_line(s.end_line);
        indent--;
        line("}");
        close_loop();
        return;
      }
      case StmtKind::do_: return do_statement(s);
      case StmtKind::select: return select_statement(s);
      case StmtKind::goto_:
        // A jump is a statement too: a loop made of GOTOs still sees a close or a pause.
        end_line(s.line);
        goto_label(s.targets[0]);
        return;
      case StmtKind::gosub: {
        // Pushes this site's code and jumps. The return_<code> label right after is where the
        // dispatch comes back to, and the GOSUB's own check runs after the return.
        int32_t code = return_codes[&s];
        line("return_point_push(" + std::to_string(code) + ");");
        goto_label(s.targets[0]);
        out += "return_" + std::to_string(code) + ":\n";
        return end_statement(s);
      }
      case StmtKind::return_:
        if (in_event_handler) {
          if (!s.targets.empty()) fail(s.pos, "RETURN line cannot end an ON TIMER or ON KEY handler");
          end_statement(s);
          line("return;");
          return;
        }
        // Every RETURN of the procedure shares one dispatch over its GOSUB sites; with no
        // call waiting, the pop raises "RETURN without GOSUB" and the program goes on.
        if (s.targets.empty()) {
          uses_return_dispatch = true;
          line("if (return_point_depth() > 0) goto return_to_call_site;");
          line("return_point_pop();");
        } else {
          // RETURN with a line: the pending call is popped and the jump happens only when the pop
          // raised no error.
          line("return_point_pop();");
          line("if (!error_pending()) goto " + label_name(s.targets[0]) + ";");
        }
        return end_statement(s);
      case StmtKind::on_goto:
      case StmtKind::on_gosub: {
        bool go_sub = s.kind == StmtKind::on_gosub;
        int32_t code = go_sub ? return_codes[&s] : 0;
        // on_selector's value picks the 1-based target. Any other value falls to default and the
        // program goes on after the statement. Every arm of ON ... GOSUB pushes the same code, so
        // one return label serves all of them.
        line("switch (on_selector(" + expr_as(*s.args[0], Type::long_) + ")) {");
        indent++;
        for (size_t i = 0; i < s.targets.size(); i++)
          line("case " + std::to_string(i + 1) + ": " + (go_sub ? "return_point_push(" + std::to_string(code) + "); " : "") + "goto " + label_name(s.targets[i]) + ";");
        line("default: break;");
        indent--;
        line("}");
        if (go_sub) out += "return_" + std::to_string(code) + ":\n";
        return end_statement(s);
      }
      case StmtKind::end:
      case StmtKind::stop:
      case StmtKind::system:
        // END, STOP and SYSTEM end the program with no statement check after them.
        line("program_end();");
        return;
      case StmtKind::exit_: return exit_statement(s);
      case StmtKind::call: {
        // For CALL, kind_code holds the callee's procedure index.
        line(cp.procs[s.kind_code].cpp_name + "(" + call_arguments(s.args, s.kind_code) + ");");
        return end_statement(s);
      }
      case StmtKind::dim:
      case StmtKind::redim:
        return dim(s);
      case StmtKind::erase:
        for (auto& a : s.args) line("array_erase(" + sym(*a).cpp_name + ");");
        return end_statement(s);
      case StmtKind::const_:
      // CONST and OPTION BASE write nothing here; constants become file-level definitions in
      // emit_module.
      case StmtKind::option_base:
        return;
      case StmtKind::swap:
        // String SWAP exchanges the two string places, so fixed-length fields are covered too.
        if (s.args[0]->type == Type::string) {
          line("string_swap(" + string_place(*s.args[0]) + ", " + string_place(*s.args[1]) + ");");
        } else if (s.args[0]->kind == ExprKind::member || s.args[1]->kind == ExprKind::member) {
          // A field of a packed record binds no reference: swap through a copy.
          std::string a = target(*s.args[0]), b = target(*s.args[1]);
          line("{ " + std::string(cpp_type(s.args[0]->type)) + " swapped = " + a + "; " + a + " = " + b + "; " + b + " = swapped; }");
        } else line("std::swap(" + target(*s.args[0]) + ", " + target(*s.args[1]) + ");");
        return end_statement(s);
      case StmtKind::input:
      case StmtKind::line_input:
        return input(s);
      case StmtKind::read:
        for (auto& a : s.args) {
          if (a->kind == ExprKind::member && a->type == Type::string) {
            temps = true;
            line("record_string_set(" + member_text(*a) + ", " + std::to_string(field_of(*a).fixed_length) + ", READ_string(), false);");
          } else if (a->type == Type::string) {
            temps = true;
            line("string_assign(" + target(*a) + ", READ_string());");
          } else {
            // READ_number gives a double, converted to the variable's type.
            line(target(*a) + " = " + convert("READ_number()", Type::double_, a->type) + ";");
          }
        }
        return end_statement(s);
      case StmtKind::restore: {
        // RESTORE with no label, or a label not in data_labels, restarts at item 0; if a label
        // appears twice, the later entry wins.
        int32_t index = 0;
        if (!s.targets.empty())
          for (auto& l : cp.program->data_labels)
            if (l.first == s.targets[0]) index = l.second;
        line("RESTORE(" + std::to_string(index) + ");");
        return end_statement(s);
      }
      case StmtKind::randomize:
        if (s.args.empty()) line("RANDOMIZE(randomize_seed_input());");
        else line("RANDOMIZE(" + expr_as(*s.args[0], Type::double_) + ");");
        return end_statement(s);
      case StmtKind::error:
        line("raise_error(" + expr_as(*s.args[0], Type::long_) + ");");
        return end_statement(s);
      case StmtKind::on_error:
        // ON ERROR GOTO with no target turns trapping off; otherwise the handler's number is
        // stored before trapping is turned on.
        if (s.targets.empty()) {
          line("on_error_goto(false);");
        } else {
          handlers.push_back(s.targets[0]);
          line("error_handler = " + std::to_string(handlers.size()) + ";");
          line("on_error_goto(true);");
        }
        return end_statement(s);
      case StmtKind::resume:
        // RESUME NEXT resumes after the failed statement, RESUME or RESUME 0 retries it, and
        // RESUME with a label jumps there. Each happens only when error_resume returns true.
        if (s.name == "NEXT") line("if (error_resume()) goto resume_statement_after;");
        else if (s.targets.empty() || s.targets[0] == "0") line("if (error_resume()) goto resume_statement;");
        else line("if (error_resume()) goto " + label_name(s.targets[0]) + ";");
        return end_statement(s);
      case StmtKind::mid_assign: {
        temps = true;
        // The length is optional, so the last argument tells the runtime whether it was given.
        std::string len = s.args[2] ? expr_as(*s.args[2], Type::long_) : "0";
        line("string_mid_assign(" + string_place(*s.args[0]) + ", " + expr_as(*s.args[1], Type::long_) + ", " + len + ", " + expr(*s.args[3]) + ", " + (s.args[2] ? "1" : "0") + ");");
        return end_statement(s);
      }
      case StmtKind::open: {
        temps = true;
        // The short OPEN form takes three expressions; the long form passes the parser's three
        // option words. An optional record length is sent with a flag of 1 when given and 0, 0
        // when not.
        if (s.name == "short") {
          std::string length = s.args.size() > 3 ? "int64_t(" + expr_as(*s.args[3], Type::long_) + "), 1" : "0, 0";
          line("OPEN_SHORT(" + expr(*s.args[0]) + ", " + expr_as(*s.args[1], Type::long_) + ", " + expr(*s.args[2]) + ", " + length + ");");
        } else {
          std::string length = s.args.size() > 2 ? "int64_t(" + expr_as(*s.args[2], Type::long_) + "), 1" : "0, 0";
          line("OPEN(" + expr(*s.args[0]) + ", " + s.passed_names[0] + ", " + s.passed_names[1] + ", " + s.passed_names[2] + ", " + expr_as(*s.args[1], Type::long_) + ", " + length + ");");
        }
        return end_statement(s);
      }
      case StmtKind::on_timer:
      case StmtKind::on_key: {
        int32_t id = 0;
        // The handler's id is its 1-based position in event_handlers, the same numbering
        // run_event_handler switches on; a label not in the list gives 0.
        for (size_t i = 0; i < cp.event_handlers.size(); i++)
          if (cp.event_handlers[i] == s.targets[0]) id = int32_t(i + 1);
        if (s.kind == StmtKind::on_timer) {
          // With two arguments, the first is the timer's number and the second its interval; with
          // one, the timer number is 0.
          if (s.args.size() > 1) line("on_timer(" + expr_as(*s.args[0], Type::long_) + ", " + expr_as(*s.args[1], Type::double_) + ", " + std::to_string(id) + ", 0, 0);");
          else line("on_timer(0, " + expr_as(*s.args[0], Type::double_) + ", " + std::to_string(id) + ", 0, 0);");
        } else {
          line("ON_KEY(" + expr_as(*s.args[0], Type::long_) + ", " + std::to_string(id) + ", 0, 0);");
        }
        return end_statement(s);
      }
      case StmtKind::key_switch: {
        std::string action = s.name == "ON" ? "KEY_TRAP_ON" : s.name == "OFF" ? "KEY_TRAP_OFF" : "KEY_TRAP_STOP";
        line("KEY_switch(" + expr_as(*s.args[0], Type::long_) + ", " + action + ");");
        return end_statement(s);
      }
      case StmtKind::graphics: {
        // Missing arguments are written as 0, and the flag words tell the runtime which ones were
        // given.
        auto arg = [&](size_t i, Type t) { return i < s.args.size() && s.args[i] ? expr_as(*s.args[i], t) : std::string("0"); };
        auto colour = [&](size_t i) { return i < s.args.size() && s.args[i] ? "uint32_t(" + expr_as(*s.args[i], Type::long_) + ")" : std::string("0"); };
        if (s.name == "GET" || s.name == "PUT") {
          graphics_block(s);
          return end_statement(s);
        }
        // The flag words and LINE's kind in the runtime's names (graphics/graphics.h).
        if (s.name == "PSET" || s.name == "PRESET") {
          std::string f = flag_word(s.flags, {"PSET_STEP", "PSET_COLOUR"});
          line(s.name + "(" + arg(0, Type::single) + ", " + arg(1, Type::single) + ", " + colour(2) + ", " + f + ");");
        } else if (s.name == "LINE") {
          std::string f = flag_word(s.flags, {"LINE_FIRST_POINT", "LINE_STEP_SECOND", "LINE_STEP_FIRST", "LINE_COLOUR", "LINE_STYLE"});
          // kind_code 1 draws a box, 2 a filled box, and anything else a line segment.
          const char* kind = s.kind_code == 1 ? "LINE_BOX" : s.kind_code == 2 ? "LINE_FILLED_BOX" : "LINE_SEGMENT";
          line("LINE(" + arg(0, Type::single) + ", " + arg(1, Type::single) + ", " + arg(2, Type::single) + ", " + arg(3, Type::single) + ", " + colour(4) + ", " + kind + ", " + colour(5) + ", " + f + ");");
        } else if (s.name == "CIRCLE") {
          std::string f = flag_word(s.flags, {"CIRCLE_STEP", "CIRCLE_COLOUR", "CIRCLE_START", "CIRCLE_END", "CIRCLE_ASPECT"});
          line("CIRCLE(" + arg(0, Type::double_) + ", " + arg(1, Type::double_) + ", " + arg(2, Type::double_) + ", " + colour(3) + ", " + arg(4, Type::double_) + ", " + arg(5, Type::double_) + ", " + arg(6, Type::double_) + ", " + f + ");");
        } else if (s.name == "PAINT") {
          std::string f = flag_word(s.flags, {"PAINT_STEP", "PAINT_FILL", "PAINT_BORDER", "PAINT_BACKGROUND"});
          line("PAINT(" + arg(0, Type::single) + ", " + arg(1, Type::single) + ", " + colour(2) + ", " + colour(3) + ", " + f + ");");
        } else if (s.name == "VIEW") {
          std::string f = flag_word(s.flags, {"VIEW_COORDS", "VIEW_SCREEN", "VIEW_FILL", "VIEW_BORDER"});
          line("VIEW(" + arg(0, Type::long_) + ", " + arg(1, Type::long_) + ", " + arg(2, Type::long_) + ", " + arg(3, Type::long_) + ", " + colour(4) + ", " + colour(5) + ", " + f + ");");
        } else {
          std::string f = flag_word(s.flags, {"WINDOW_COORDS", "WINDOW_SCREEN"});
          line("WINDOW(" + arg(0, Type::single) + ", " + arg(1, Type::single) + ", " + arg(2, Type::single) + ", " + arg(3, Type::single) + ", " + f + ");");
        }
        return end_statement(s);
      }
      case StmtKind::close:
        // CLOSE with no files closes all of them (flag 0); each listed file is closed with flag 1.
        if (s.args.empty()) line("CLOSE(0, 0);");
        for (auto& a : s.args) line("CLOSE(" + expr_as(*a, Type::long_) + ", 1);");
        return end_statement(s);
      case StmtKind::write: {
        temps = true;
        std::string list;
        // args[0] is the file number's slot, so items start at 1. Each item carries a flag that is
        // true for strings; numbers are written as number_text.
        for (size_t i = 1; i < s.args.size(); i++) {
          const Expr& a = *s.args[i];
          list += std::string(i > 1 ? ", " : "") + "{" + (a.type == Type::string ? expr(a) + ", true" : "number_text(" + expr(a) + "), false") + "}";
        }
        if (s.file) line("WRITE_FILE(" + expr_as(*s.args[0], Type::long_) + ", {" + list + "});");
        else line("WRITE_statement({" + list + "});");
        return end_statement(s);
      }
      case StmtKind::generic: {
        const Operation* op = find_statement(s.name);
        const OperationForm* form = nullptr;
        for (const OperationForm& f : op->forms)
          if (std::string(f.params).size() >= s.args.size()) {
            form = &f;
            break;
          }
        std::vector<std::string> args;
        int32_t passed = 0;
        for (size_t i = 0; i < s.args.size(); i++) {
          // An omitted argument leaves an empty slot that fill writes as 0 and leaves its bit
          // clear. Example: arguments x, none, y give passed 5.
          if (!s.args[i]) {
            args.emplace_back();
            continue;
          }
          passed |= 1 << i;
          args.push_back(argument(*s.args[i], form->params[i]));
        }
        line(fill(form->pattern, args, passed) + ";");
        return end_statement(s);
      }
      case StmtKind::field:
      case StmtKind::get_put:
      case StmtKind::lock_unlock:
      case StmtKind::lset:
        record_statement(s);
        return end_statement(s);
      default:
        line("// (not translated)");
        return;
    }
  }

  // Graphics GET and PUT: the array, then the element's indices when one is written.
  void graphics_block(const Stmt& s) {
    // The array is the last argument. When an element is written, its indices follow the array's
    // name, so the block starts at that element.
    const Expr& a = *s.args.back();
    std::string array = sym(a).cpp_name;
    for (auto& i : a.args) array += ", " + expr_as(*i, Type::long_);
    auto coordinate = [&](size_t i) { return expr_as(*s.args[i], Type::single); };
    if (s.name == "GET") {
      line("GET_GRAPHICS(" + coordinate(0) + ", " + coordinate(1) + ", " + coordinate(2) + ", " + coordinate(3) + ", " +
           flag_word(s.flags, {"GET_STEP_FIRST", "GET_STEP_SECOND"}) + ", " + array + ");");
    } else {
      // kind_code indexes this table, so it must be 0 to 4.
      static const char* const actions[] = {"PUT_XOR", "PUT_PSET", "PUT_PRESET", "PUT_AND", "PUT_OR"};
      line("PUT_GRAPHICS(" + coordinate(0) + ", " + coordinate(1) + ", " + actions[s.kind_code] + ", " +
           flag_word(s.flags, {"PUT_STEP"}) + ", " + array + ");");
    }
  }

  // ---- Records, FIELD, GET/PUT, LOCK/UNLOCK, LSET/RSET ----
  static std::string record_cpp(const std::string& name) {
    std::string out = "record_";
    for (char c : name) out += c == '.' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
    return out;
  }
  static std::string field_cpp(const std::string& name) {
    std::string out = "field_";
    for (char c : name) out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
  }
  // Gives a BasicArray's initializer: whether elements are strings, and the element size. A
  // fixed-length string array also carries its length, and a record array uses the packed struct's
  // size.
  static std::string array_init_of(const Symbol& s) {
    if (s.type == Type::string && s.fixed_length) return "{.strings = true, .fixed_length = " + std::to_string(s.fixed_length) + "}";
    if (s.record.empty()) return array_init(s.type);
    return "{false, int32_t(sizeof(" + record_cpp(s.record) + "))}";
  }
  // Each TYPE as a packed struct: fields in order without gaps, as records are on disk.
  void record_types() {
    // A nested record field uses its record's struct, and a string field is a char array of its
    // fixed length. A TYPE used as a field must come earlier in records, so its struct is already
    // defined.
    for (const RecordType& r : cp.program->records) {
      out += "struct __attribute__((packed)) " + record_cpp(r.name) + " {\n";
      for (const DimItem& f : r.fields) {
        std::string type = !f.record.empty() ? record_cpp(f.record) : f.type == Type::string ? "char" : cpp_type(f.type);
        std::string size = f.type == Type::string && f.record.empty() ? "[" + std::to_string(f.fixed_length) + "]" : "";
        out += "  " + type + " " + field_cpp(f.name) + size + ";\n";
      }
      out += "};\n";
    }
    if (!cp.program->records.empty()) out += "\n";
  }
  const DimItem& field_of(const Expr& e) {
    // The field is looked up in the record type of the expression it belongs to; an unknown field
    // fails.
    const Expr& base = *e.args[0];
    for (const RecordType& r : cp.program->records)
      if (r.name == base.record)
        for (const DimItem& f : r.fields)
          if (f.name == e.name) return f;
    fail(e.pos, "no field " + e.name);
  }
  // The C++ place of a field: the record (a variable, an element, a field) and the member.
  std::string member_text(const Expr& e) {
    const Expr& base = *e.args[0];
    // Recurses for nested fields, so a.b.c becomes the C++ place of a, then .field_b.field_c; the
    // record part may be a variable or an array element.
    std::string of = base.kind == ExprKind::member ? member_text(base) : base.is_array ? element(base) : sym(base).cpp_name;
    return of + "." + field_cpp(e.name);
  }
  // A variable, element or field as an lvalue (records included).
  std::string place(const Expr& e) {
    if (e.kind == ExprKind::member) return member_text(e);
    if (e.is_array) return element(e);
    return sym(e).cpp_name;
  }
  void record_statement(const Stmt& s) {
    if (s.kind == StmtKind::lset) {
      temps = true;
      const Expr& t = *s.args[0];
      // LSET and RSET differ only in alignment: a field goes through record_string_set's right
      // flag, and a variable through the string_lset or string_rset helpers.
      bool right = s.name == "RSET";
      if (t.kind == ExprKind::member)
        line("record_string_set(" + member_text(t) + ", " + std::to_string(field_of(t).fixed_length) + ", " + expr(*s.args[1]) + ", " + (right ? "true" : "false") + ");");
      else
        line(std::string(right ? "string_rset(" : "string_lset(") + target(t) + ", " + expr(*s.args[1]) + ");");
      return;
    }
    std::string file = expr_as(*s.args[0], Type::long_);
    if (s.kind == StmtKind::field) {
      std::string items;
      // FIELD's arguments after the file come in pairs, each a width followed by the variable that
      // takes it.
      for (size_t i = 1; i + 1 < s.args.size(); i += 2)
        items += std::string(i > 1 ? ", " : "") + "{int64_t(" + expr_as(*s.args[i], Type::long_) + "), " + target(*s.args[i + 1]) + "}";
      line("FIELD(" + file + ", {" + items + "});");
      return;
    }
    std::string first = s.args[1] ? "int64_t(" + expr_as(*s.args[1], Type::long_) + ")" : "0";
    if (s.kind == StmtKind::lock_unlock) {
      std::string last = s.args[2] ? "int64_t(" + expr_as(*s.args[2], Type::long_) + ")" : "0";
      // LOCK and UNLOCK take optional first and last records; the flag word tells the runtime
      // which were given.
      std::string passed = s.args[1] && s.args[2] ? "LOCK_FIRST | LOCK_LAST" : s.args[1] ? "LOCK_FIRST" : s.args[2] ? "LOCK_LAST" : "0";
      line(s.name + "(" + file + ", " + first + ", " + last + ", " + passed + ");");
      return;
    }
    std::string given = s.args[1] ? "1" : "0";
    const std::string& op = s.name;
    // GET or PUT with no variable moves the file's record buffer only; given says whether a record
    // number was written.
    if (!s.args[2]) {
      line(op + "_RECORD(" + file + ", " + first + ", " + given + ");");
      return;
    }
    const Expr& v = *s.args[2];
    std::string head = file + ", " + first + ", " + given + ", ";
    if (v.kind == ExprKind::member && v.type == Type::string) {
      line(op + "_BYTES(" + head + member_text(v) + ", " + std::to_string(field_of(v).fixed_length) + ");");
    } else if (v.type == Type::string && v.symbol >= 0 && !v.is_array && sym(v).fixed_length) {
      // A fixed-length string variable moves its own bytes, with its text and length.
      line(op + "_BYTES(" + head + target(v) + "->text, " + target(v) + "->len);");
    } else if (v.type == Type::string && v.symbol >= 0 && sym(v).fixed_length) {  // an element
      // An element is looked up once into fixed, so the element expression runs once for both the
      // text and the length.
      line("{ RtString* const fixed = " + target(v) + "; " + op + "_BYTES(" + head + "fixed->text, fixed->len); }");
    } else if (v.type == Type::string) {
      line(op + "_STRING(" + head + target(v) + ");");
    } else {
      // Numbers and records move their raw bytes, sized by sizeof of the place.
      std::string where = place(v);
      line(op + "_BYTES(" + head + "&" + where + ", sizeof(" + where + "));");
    }
  }

  // Pops the innermost loop and writes its exit label only when an EXIT from an inner loop needed
  // it.
  void close_loop() {
    Loop l = loops.back();
    loops.pop_back();
    if (l.needs_label) out += "exit_" + std::to_string(l.stmt->id) + ":;\n";
  }

  void exit_statement(const Stmt& s) {
    if (s.name == "SUB" || s.name == "FUNCTION" || s.name == "DEF") {
      line("goto leave_procedure;");
      return;
    }
    // EXIT FOR looks for the nearest FOR and any other EXIT for the nearest DO. WHILE loops also
    // sit on the loops stack, so an EXIT DO inside a WHILE inside a DO needs the goto.
    StmtKind want = s.name == "FOR" ? StmtKind::for_ : StmtKind::do_;
    for (size_t i = loops.size(); i-- > 0;) {
      if (loops[i].stmt->kind != want) continue;
      // When the wanted loop is the innermost, a C++ break leaves it; SELECT and IF are written as
      // if chains, so nothing between the EXIT and the loop catches the break.
      if (i == loops.size() - 1) {
        line("break;");
      } else {
        loops[i].needs_label = true;
        line("goto exit_" + std::to_string(loops[i].stmt->id) + ";");
      }
      return;
    }
  }

  // A comma adds the PRINT_COMMA marker for the next zone; a semicolon adds nothing between items.
  void print_items(const Stmt& s, std::vector<std::string>& pieces) {
    for (auto& item : s.items) {
      if (item.value) {
        temps = true;
        if (item.value->type == Type::string) pieces.push_back(expr(*item.value));
        else pieces.push_back("number_item(" + expr(*item.value) + ")");
      }
      if (item.sep == ',') pieces.push_back("PRINT_COMMA");
    }
  }
  void print(const Stmt& s) {
    // With no TAB or SPC, the whole PRINT is one call; otherwise the items are printed one by one.
    bool steps = false;
    for (auto& item : s.items)
      if (!item.special.empty()) steps = true;
    std::string file = s.file ? expr_as(*s.args[0], Type::long_) : "";
    if (!steps) {
      std::vector<std::string> pieces;
      print_items(s, pieces);
      std::string list;
      for (size_t i = 0; i < pieces.size(); i++) list += (i ? ", " : "") + pieces[i];
      if (s.file) return print_file(s, file);
      // flag marks a trailing separator, which suppresses the line end, so the last argument is
      // true only without one.
      line("print_statement({" + list + "}, " + (s.flag ? "false" : "true") + ");");
      return end_statement(s);
    }
    // TAB and SPC depend on the cursor: the items go out one by one.
    for (auto& item : s.items) {
      if (item.value) {
        temps = true;
        if (item.special == "TAB") line("print_tab(" + expr_as(*item.value, Type::long_) + ");");
        else if (item.special == "SPC") line("print_spc(" + expr_as(*item.value, Type::long_) + ");");
        else if (item.value->type == Type::string) line("print_item(" + expr(*item.value) + ");");
        else line("print_item(number_item(" + expr(*item.value) + "));");
      }
      if (item.sep == ',') line("print_zone();");
    }
    if (!s.flag) line("print_line_end();");
    end_statement(s);
  }
  // PRINT #n: each item with its space (numbers), zone (a comma after it) and line end.
  void print_file(const Stmt& s, const std::string& file) {
    temps = true;
    // PRINT # with no items writes one empty item with a line end.
    if (s.items.empty()) line("PRINT_FILE(" + file + ", literal(\"\"), 0, 0, 1);");
    for (size_t i = 0; i < s.items.size(); i++) {
      const PrintItem& item = s.items[i];
      bool last = i + 1 == s.items.size();
      // Only the last item ends the line, and only when no separator trails it; numbers get the
      // space flag 1.
      std::string end = last && !s.flag ? "1" : "0";
      std::string zone = item.sep == ',' ? "1" : "0";
      if (!item.value) {
        line("PRINT_FILE(" + file + ", literal(\"\"), 0, " + zone + ", " + end + ");");
      } else if (item.value->type == Type::string) {
        line("PRINT_FILE(" + file + ", " + expr(*item.value) + ", 0, " + zone + ", " + end + ");");
      } else {
        line("PRINT_FILE(" + file + ", number_text(" + expr(*item.value) + "), 1, " + zone + ", " + end + ");");
      }
    }
    end_statement(s);
  }

  void print_using(const Stmt& s) {
    temps = true;
    // The format string is the statement's last argument; items without a value are skipped.
    std::string format = expr(*s.args.back());
    std::string list;
    bool first = true;
    for (auto& item : s.items) {
      if (!item.value) continue;
      list += (first ? "" : ", ") + expr(*item.value);
      first = false;
    }
    if (s.file) line("print_using_file(" + expr_as(*s.args[0], Type::long_) + ", " + format + ", {" + list + "}, " + (s.flag ? "false" : "true") + ");");
    else line("print_using_statement(" + format + ", {" + list + "}, " + (s.flag ? "false" : "true") + ");");
    end_statement(s);
  }

  void input(const Stmt& s) {
    if (s.file) {
      std::string file = expr_as(*s.args[0], Type::long_);
      for (size_t i = 1; i < s.args.size(); i++) {
        const Expr& a = *s.args[i];
        if (s.kind == StmtKind::line_input) {
          line("LINE_INPUT_FILE(" + file + ", " + string_place(a) + ");");
          continue;
        }
        // A string item is read into its place, so fixed-length fields are written in place; other
        // items are passed by address.
        std::string where = a.type == Type::string ? string_place(a) : "&" + target(a);
        // A packed field is read through an aligned copy that goes back when the call ends.
        if (a.kind == ExprKind::member && a.type != Type::string) where = "&FieldReference<" + std::string(cpp_type(a.type)) + ">(&" + member_text(a) + ").ref()";
        line("INPUT_FILE(" + file + ", " + where + ", " + type_word(a.type) + ");");
      }
      temps = true;
      return end_statement(s);
    }
    std::string prompt;
    if (s.kind == StmtKind::input) {
      // INPUT with a prompt string adds "? " only when passed_names is empty; INPUT without one
      // prompts "? ". LINE INPUT prompts with its own text, and nothing is printed when that text
      // is empty.
      if (s.shared) prompt = s.name + (s.passed_names.empty() ? "? " : "");
      else prompt = "? ";
    } else {
      prompt = s.name;
    }
    if (!prompt.empty()) line("print_statement({literal(" + c_string(prompt) + ")}, false);");
    for (size_t i = 1; i < s.args.size(); i++) {
      const Expr& a = *s.args[i];
      std::string type;
      switch (a.type) {
        case Type::integer: type = "TYPE_INTEGER"; break;
        case Type::long_: type = "TYPE_LONG"; break;
        case Type::single: type = "TYPE_SINGLE"; break;
        case Type::double_: type = "TYPE_DOUBLE"; break;
        default: type = s.kind == StmtKind::line_input ? "TYPE_STRING | TYPE_LINE_INPUT" : "TYPE_STRING";
      }
      std::string where = a.type == Type::string ? string_place(a) : "&" + target(a);
      // Each variable is registered with its 1-based position and type. line_input then reads the
      // line and fills all of them, with a flag derived from until.
      line("input_item(" + std::to_string(i) + ", " + type + ", " + where + ");");
    }
    line("line_input(" + std::to_string(s.args.size() - 1) + ", " + (s.until ? "0" : "1") + ");");
    temps = true;
    end_statement(s);
  }

  static std::string type_word(Type t) {
    switch (t) {
      case Type::integer: return "TYPE_INTEGER";
      case Type::long_: return "TYPE_LONG";
      case Type::single: return "TYPE_SINGLE";
      case Type::double_: return "TYPE_DOUBLE";
      default: return "TYPE_STRING";
    }
  }

  void if_statement(const Stmt& s) {
    bool block_form = s.name == "block";
    // Each arm becomes an if or else-if, and an arm without a condition becomes the else. In block
    // form each arm's condition reports its own line; a single-line IF reports the IF's line.
    for (size_t i = 0; i < s.arms.size(); i++) {
      const IfArm& arm = s.arms[i];
      std::string head;
      if (arm.condition) {
        int32_t number = s.line;
        if (block_form && i > 0 && !arm.body.empty()) number = s.line;  // ELSEIF: the IF's number
        if (block_form) number = arm.line;
        head = std::string(i ? "} else if" : "if") + " (if_line(" + std::to_string(number) + ", " + condition(*arm.condition) + ")) {";
      } else {
        head = "} else {";
      }
      line(head);
      indent++;
      block(arm.body);
      indent--;
    }
    line("}");
  }

  void for_statement(const Stmt& s) {
    const Expr& v = *s.args[0];
    std::string var = target(v);
    Type t = v.type;
    std::string id = std::to_string(s.id);
    // The limit is evaluated once, in init, after the variable gets its start value; a limit that
    // reads the variable sees the start value.
    std::string limit = "for_limit_" + id;
    locals.push_back(std::string(cpp_type(t)) + " " + limit + " = 0;");
    bool has_step = s.args.size() > 3;
    std::string step_code = has_step ? expr_as(*s.args[3], t) : "1";
    // A literal step, or a literal negated with a unary minus, fixes the direction when the code
    // is written. Any other step is stored once in for_step_<id>, and the test picks its direction
    // at run time.
    bool constant_step = !has_step || s.args[3]->kind == ExprKind::number ||
                         (s.args[3]->kind == ExprKind::unary && s.args[3]->name == "-" && s.args[3]->args[0]->kind == ExprKind::number);
    std::string step = step_code;
    if (!constant_step) {
      step = "for_step_" + id;
      locals.push_back(std::string(cpp_type(t)) + " " + step + " = 0;");
    }
    bool down = constant_step && has_step &&
                (s.args[3]->kind == ExprKind::unary || (s.args[3]->kind == ExprKind::number && s.args[3]->value < 0));
    // Example: FOR I% = 10 TO 1 STEP -2 is a constant step going down, so the loop runs while I%
    // >= for_limit_<id>, and the variable advances through add_integer by the step.
    std::string test = constant_step ? (down ? var + " >= " + limit : var + " <= " + limit)
                                     : "(" + step + " >= 0 ? " + var + " <= " + limit + " : " + var + " >= " + limit + ")";
    std::string advance;
    if (t == Type::integer || t == Type::long_) advance = var + " = " + (t == Type::integer ? "add_integer(" : "add_long(") + var + ", " + step + ")";
    else advance = var + " += " + step;
    std::string init = var + " = " + expr_as(*s.args[1], t) + ", " + limit + " = " + expr_as(*s.args[2], t);
    if (!constant_step) init += ", " + step + " = " + step_code;
    loops.push_back({&s});
    line("for (" + init + "; " + test + "; " + advance + ") {");
    indent++;
    // The FOR's statement check runs at the top of every pass, and the NEXT's runs at the bottom.
    end_line(s.line);
    block(s.body);
    end_line(s.end_line);
    indent--;
    line("}");
    close_loop();
  }

  void do_statement(const Stmt& s) {
    loops.push_back({&s});
    std::string n = std::to_string(s.line);
    if (s.args.empty()) {
      // A LOOP without a condition holds no statement: the DO's check runs on every pass.
      line("for (;;) {");
      indent++;
      end_line(s.line);
      block(s.body);
      indent--;
      line("}");
    } else if (s.flag) {
      std::string c = condition(*s.args[0]);
      line(std::string("while (") + (s.until ? "!" : "") + "if_line(" + n + ", " + c + ")) {");
      indent++;
      block(s.body);
      end_line(s.end_line);
      indent--;
      line("}");
    } else {
      line("do {");
      indent++;
      end_line(s.line);
      block(s.body);
      indent--;
      std::string c = condition(*s.args[0]);
      line(std::string("} while (") + (s.until ? "!" : "") + "if_line(" + std::to_string(s.end_line) + ", " + c + "));");
    }
    close_loop();
  }

  void select_statement(const Stmt& s) {
    const Expr& sel = *s.args[0];
    std::string id = std::to_string(s.id);
    // The selector is evaluated once into select_<id>, declared among the locals. A string
    // selector gets its own string, so the CASE tests compare against a copy.
    std::string var = "select_" + id;
    if (sel.type == Type::string) {
      locals.push_back("RtString* const " + var + " = string_new(0, 0);");
      temps = true;
      line("string_assign(" + var + ", " + expr(sel) + ");");
    } else {
      locals.push_back(std::string(cpp_type(sel.type)) + " " + var + " = 0;");
      line(var + " = " + expr(sel) + ";");
    }
    end_statement(s);
    bool first = true;
    for (auto& arm : s.cases) {
      if (arm.tests.empty()) {
        // CASE ELSE becomes a plain block when it is the first arm, and an else otherwise.
        line(first ? "{" : "} else {");
      } else {
        std::string test;
        bool made = false;
        for (auto& t : arm.tests) {
          temps = false;
          std::string one;
          auto cmp = [&](const std::string& op, const Expr& x) {
            if (sel.type == Type::string) {
              temps = true;
              const char* f = op == "=" ? "string_equal" : op == "<>" ? "string_not_equal" : op == "<" ? "string_less"
                            : op == ">" ? "string_greater" : op == "<=" ? "string_less_equal" : "string_greater_equal";
              return std::string(f) + "(" + var + ", " + expr(x) + ")";
            }
            std::string cop = op == "=" ? "==" : op == "<>" ? "!=" : op;
            Type common = sel.type > x.type ? sel.type : x.type;
            return "(" + convert(var, sel.type, common) + " " + cop + " " + expr_as(x, common) + ")";
          };
          // A CASE value tests equality, CASE IS uses its operator, and a range tests both bounds
          // inclusively. Several tests in one CASE are joined with ||.
          if (t.kind == CaseTest::value) one = cmp("=", *t.a);
          else if (t.kind == CaseTest::is) one = cmp(t.op, *t.a);
          else one = "(" + cmp(">=", *t.a) + " && " + cmp("<=", *t.b) + ")";
          // String comparison helpers give an integer, so each one is made a C++ truth value.
          if (sel.type == Type::string) one = one + " != 0";
          made = made || temps;
          test += (test.empty() ? "" : " || ") + one;
        }
        temps = false;
        // Temps made by any test are released before the arm is chosen.
        if (made) test = "string_cleanup(mark, " + test + ")";
        line(std::string(first ? "if (" : "} else if (") + test + ") {");
      }
      first = false;
      indent++;
      block(arm.body);
      indent--;
    }
    if (!first) line("}");
  }

  void dim(const Stmt& s) {
    bool any = false;
    for (auto& d : s.dims) {
      // Items without bounds only declare; their carving happens in the prologue, so they write
      // nothing here.
      if (!d.has_bounds || d.bounds.empty()) continue;
      any = true;
      Expr e;
      e.kind = ExprKind::variable;
      auto key = d.name;
      // Find the array's symbol (local first, then the module's).
      const Symbol* found = nullptr;
      // Looks first among the current body's arrays, matching the name and any suffix or declared
      // type, and the later match wins. Only then does it look among the module's arrays by base
      // name.
      for (auto& x : info->symbols)
        if (x.is_array && base_name(x.basic_name) == base_name(d.name) && (suffix_type(d.name) == Type::none || x.type == suffix_type(d.name)) && (d.type == Type::none || x.type == d.type)) found = &x;
      if (!found)
        for (auto& x : cp.main.symbols)
          if (x.is_array && base_name(x.basic_name) == base_name(d.name)) found = &x;
      if (!found) continue;
      std::string bounds;
      for (auto& b : d.bounds) {
        // A missing lower bound takes the module's option_base.
        std::string lo = b.first ? expr_as(*b.first, Type::long_) : std::to_string(cp.option_base);
        bounds += ", " + lo + ", " + expr_as(*b.second, Type::long_);
      }
      // A STATIC procedure makes its own arrays static, but never module arrays; REDIM always uses
      // array_redim.
      bool is_static = found->is_static || (info->proc && info->proc->is_static && !found->module);
      const char* call = s.kind == StmtKind::redim ? "array_redim(" : is_static ? "array_dim_static(" : "array_dim(";
      line(std::string(call) + found->cpp_name + ", " + std::to_string(d.bounds.size()) + bounds + ");");
    }
    // A DIM that wrote nothing gets no statement check; REDIM always does.
    if (any || s.kind == StmtKind::redim) end_statement(s);
  }

  // ---- Procedures ----
  void assign_return_codes(ProcInfo& p) {
    // Codes are handed out in site order over all bodies, one each, before anything is written.
    for (auto* site : p.gosubs) return_codes[site] = next_return_code++;
  }


  // Locals carved on entry, as the scope protocol carves them.
  void carve(const Symbol& symbol, std::vector<std::string>& string_locals) {
    if (symbol.is_param || symbol.is_const) return;
    Symbol s = symbol;
    if (info->proc && info->proc->is_static) s.is_static = true;
    if (s.is_array) {
      line(std::string(s.is_static ? "static " : "") + "BasicArray " + s.cpp_name + array_init_of(s) + ";");
      return;
    }
    if (!s.record.empty()) {
      line(std::string(s.is_static ? "static " : "") + record_cpp(s.record) + " " + s.cpp_name + "{};");
      return;
    }
    if (s.is_static) {
      std::string string_value = s.fixed_length ? "string_static_fixed(" + std::to_string(s.fixed_length) + ")" : "string_new(0, 0)";
      line("static " + std::string(cpp_type(s.type)) + (s.type == Type::string ? " const " : " ") + s.cpp_name + " = " + (s.type == Type::string ? string_value : "0") + ";");
      return;
    }
    switch (s.type) {
      // Non-static numbers are references into slots the var_ calls carve, presumably in the scope
      // entered just before.
      case Type::integer: line("int16_t& " + s.cpp_name + " = *var_integer();"); break;
      case Type::long_: line("int32_t& " + s.cpp_name + " = *var_long();"); break;
      case Type::single: line("float& " + s.cpp_name + " = *var_single();"); break;
      case Type::double_: line("double& " + s.cpp_name + " = *var_double();"); break;
      case Type::string:
        if (s.fixed_length) line("RtString* const " + s.cpp_name + " = string_local_fixed(" + std::to_string(s.fixed_length) + ");");
        else line("RtString* const " + s.cpp_name + " = scope_string_local();");
        // String locals are collected so scope_leave receives them as string_locals.
        string_locals.push_back(s.cpp_name);
        break;
      default: break;
    }
  }

  // The pair is whether elements are strings and the element size in bytes; LONG, SINGLE and any
  // other type take 4.
  static std::string array_init(Type t) {
    switch (t) {
      case Type::string: return "{true, 8}";
      case Type::integer: return "{false, 2}";
      case Type::double_: return "{false, 8}";
      default: return "{false, 4}";
    }
  }

  std::string signature(ProcInfo& p) {
    std::string params;
    for (size_t i = 0; i < p.proc->params.size(); i++) {
      const Symbol& s = p.symbols[i];
      if (i) params += ", ";
      // Arrays and records pass by reference and strings as pointers. Numbers pass by value only
      // when the checker marked them by_value, and by reference otherwise, so the callee's changes
      // reach the caller.
      if (s.is_array) params += "BasicArray& " + s.cpp_name;
      else if (!s.record.empty()) params += record_cpp(s.record) + "& " + s.cpp_name;
      else if (s.type == Type::string) params += "RtString* " + s.cpp_name;
      else if (s.by_value) params += std::string(cpp_type(s.type)) + " " + s.cpp_name;
      else params += std::string(cpp_type(s.type)) + "& " + s.cpp_name;
    }
    const char* result = p.proc->is_function ? cpp_type(p.proc->result) : "void";
    return std::string(result) + " " + p.cpp_name + "(" + params + ")";
  }

  // ModuleVars holds pointers to numeric slots, so numbers bind as dereferenced references. String
  // pointers are copied, arrays and records bind to the struct's members, and constants are
  // skipped.
  void bind_module_symbols(const std::vector<int32_t>& symbols) {
    for (int32_t i : symbols) {
      const Symbol& s = cp.main.symbols[i];
      if (s.is_const) continue;
      if (s.is_array) line("BasicArray& " + s.cpp_name + " = module." + s.cpp_name + ";");
      else if (!s.record.empty()) line(record_cpp(s.record) + "& " + s.cpp_name + " = module." + s.cpp_name + ";");
      else if (s.type == Type::string) line("RtString* const " + s.cpp_name + " = module." + s.cpp_name + ";");
      else line(std::string(cpp_type(s.type)) + "& " + s.cpp_name + " = *module." + s.cpp_name + ";");
    }
  }

  std::string body_text(ProcInfo& p) {
    std::string saved = std::move(out);
    out.clear();
    locals.clear();
    info = &p;
    indent = 1;
    // The per-body state is reset, then targets are collected before the body is written, so each
    // label statement knows whether it is jumped to.
    targeted.clear();
    leaves_early = false;
    uses_return_dispatch = false;
    collect_targets(p.proc->body);
    block(p.proc->body);
    std::string body = std::move(out);
    out = std::move(saved);
    return body;
  }

  void procedure(ProcInfo& p) {
    info = &p;
    // The body is written first, so locals, leaves_early and uses_return_dispatch are known when
    // the prologue is written.
    std::string body = body_text(p);
    indent = 0;
    line(signature(p) + " {");
    indent = 1;
    // A single-line DEF FN is just its expression, with no scope or locals.
    if (p.proc->single_line) {
      temps = false;
      indent++;
      std::string value = expr_as(*p.proc->single_line, p.proc->result);
      if (p.proc->result == Type::string) line("return string_result(" + value + ");");
      else line("return " + value + ";");
      indent = 0;
      line("}");
      out += "\n";
      return;
    }
    indent = 1;
    line("RtScope scope;");
    line("scope_enter(scope);");
    // Temps made in this procedure are released to the scope's mark.
    line("const uint32_t mark = scope.temp_mark;");
    std::vector<std::string> string_locals;
    // String parameters given as values (temps) become the procedure's own copies.
    for (size_t i = 0; i < p.proc->params.size(); i++) {
      const Symbol& s = p.symbols[i];
      if (s.type == Type::string && !s.is_array) {
        // The pointer as passed is kept, so release_argument can tell whether own_argument made a
        // copy.
        line("RtString* const " + s.cpp_name + "_given = " + s.cpp_name + ";");
        line(s.cpp_name + " = own_argument(" + s.cpp_name + ");");
      }
    }
    for (const Symbol& s : p.symbols) {
      // The FUNCTION's result symbol is found by its position in the table, and the local named
      // result takes its place.
      if (&s - &p.symbols[0] == p.result_symbol) {
        if (p.proc->result == Type::string) {
          line("RtString* const result = scope_string_local();");
        } else {
          line(std::string(cpp_type(p.proc->result)) + " result = 0;");
        }
        continue;
      }
      carve(s, string_locals);
    }
    bind_module_symbols(p.used_module_symbols);
    for (auto& l : locals) line(l);
    std::string list;
    for (size_t i = 0; i < string_locals.size(); i++) list += (i ? ", " : "") + string_locals[i];
    if (!string_locals.empty()) line("RtString* const string_locals[] = {" + list + "};");
    out += body;
    // Normal flow jumps over the dispatch to leave_procedure; the dispatch is reached only from a
    // RETURN's goto.
    if (uses_return_dispatch) {
      line("goto leave_procedure;");
      leaves_early = true;
      return_dispatch();
    }
    // Written only when some goto needs it.
    if (leaves_early) out += "leave_procedure:\n";
    // String parameters that were copies go with the procedure.
    for (size_t i = 0; i < p.proc->params.size(); i++) {
      const Symbol& s = p.symbols[i];
      if (s.type == Type::string && !s.is_array) line("release_argument(" + s.cpp_name + ", " + s.cpp_name + "_given);");
    }
    if (p.proc->is_function && p.proc->result == Type::string) {
      // The result outlives the scope and becomes the caller's temp.
      line("scope_leave(scope, " + std::string(string_locals.empty() ? "nullptr, 0" : "string_locals, " + std::to_string(string_locals.size())) + ");");
      line("string_make_temp(result);");
      line("return result;");
    } else {
      line("scope_leave(scope, " + std::string(string_locals.empty() ? "nullptr, 0" : "string_locals, " + std::to_string(string_locals.size())) + ");");
      // A numeric FUNCTION returns result after its scope is left.
      if (p.proc->is_function) line("return result;");
    }
    indent = 0;
    line("}");
    out += "\n";
  }

  // The main module's variables by name, and their forgetting (run/program_module.h).
  void module_hooks() {
    indent = 0;
    out += "\n";
    line("ProgramVariable program_variable(const char* name) {");
    indent = 1;
    line("const ProgramVariable variables[] = {");
    for (const Symbol& s : cp.main.symbols) {
      if (s.is_const || !s.record.empty()) continue;  // records have no type word
      std::string name;
      for (char c : s.basic_name) name += char(std::tolower(static_cast<unsigned char>(c)));
      if (s.is_array) name += "()";
      // Numbers and strings are already pointers in ModuleVars; an array's address is taken.
      std::string storage = s.is_array ? "&module." + s.cpp_name : "module." + s.cpp_name;
      line("    {" + c_string(name) + ", " + type_word(s.type) + ", " + storage + "},");
    }
    line("    {}};");
    line("for (const ProgramVariable& v : variables)");
    line("  if (v.name && std::strcmp(v.name, name) == 0) return v;");
    line("return {};");
    indent = 0;
    line("}");
    out += "\n";
    line("void program_forget() { module = ModuleVars{}; }");
  }

  void main_module(const EmitOptions& options) {
    ProcInfo& m = cp.main;
    // Module variables: the record, the prologue that carves them, the bindings.
    line("");
    indent = 0;
    line("// The main module's variables, carved from the variable block on its first entry.");
    // Arrays and records live inside the struct. Numbers and strings are null pointers until
    // module_prologue carves them, which it does only for those still null.
    line("struct ModuleVars {");
    indent = 1;
    for (const Symbol& s : m.symbols) {
      if (s.is_const) continue;
      if (s.is_array) line("BasicArray " + s.cpp_name + array_init_of(s) + ";");
      else if (!s.record.empty()) line(record_cpp(s.record) + " " + s.cpp_name + "{};");
      else if (s.type == Type::string) line("RtString* " + s.cpp_name + " = nullptr;");
      else line(std::string(cpp_type(s.type)) + "* " + s.cpp_name + " = nullptr;");
    }
    line("RtScope scope{};");
    indent = 0;
    line("} module;");
    line("");
    (void)options;
  }
};

// The emitter writes a jump label before every statement a jump might reach, gives every
// function its temp-string mark and carves every variable the program declares; this pass
// goes over the module function by function (a function ends at a "}" in the first column)
// so that it compiles without warnings: labels no goto names and marks nothing reads go,
// and variables and parameters the program never uses are marked [[maybe_unused]] (their
// carving stays, as the variable block's layout depends on it).
bool name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A label line of the emitter: "name:" or "name:;" from the first column.
std::string_view label_of(std::string_view line) {
  // Example: "label_x:;" and "return_to_call_site:" give their names, while an indented line or a
  // "case 1:" line gives nothing.
  size_t i = 0;
  while (i < line.size() && name_char(line[i])) i++;
  if (i == 0 || std::isdigit(static_cast<unsigned char>(line[0])) || i >= line.size() || line[i] != ':') return {};
  return line.size() == i + 1 || line.substr(i + 1) == ";" ? line.substr(0, i) : std::string_view();
}

// The name a declaration line of a function body declares, with its value ("" for any
// other line).
std::string_view declared_name(std::string_view line) {
  size_t i = line.find_first_not_of(' ');
  // An empty line, a line with no indent, or a line of only spaces declares nothing here.
  if (i == 0 || i == std::string_view::npos) return {};
  if (line.substr(i, 7) == "static ") i += 7;
  static const std::string_view types[] = {"int16_t", "int32_t", "float", "double", "RtString*", "BasicArray", "record_"};
  bool typed = false;
  for (std::string_view t : types) typed = typed || line.substr(i, t.size()) == t;
  size_t stop = line.find_first_of("={;(", i);
  // Only lines with a value count: a ';' first means a struct field or bare declaration, and a '('
  // first means a call or a cast.
  if (!typed || stop == std::string_view::npos || line[stop] == '(' || line[stop] == ';') return {};  // fields have no value
  size_t e = stop;
  while (e > i && line[e - 1] == ' ') e--;
  size_t b = e;
  while (b > i && name_char(line[b - 1])) b--;
  // The name is the identifier just before the '=' or '{'. Example: "  int16_t& x_ =
  // *var_integer();" gives x_, and "  BasicArray a_{false, 4};" gives a_. The type word alone
  // never counts as the name.
  return b < e && b > i ? line.substr(b, e - b) : std::string_view();
}

bool is_mark_line(std::string_view line) {
  size_t first = line.find_first_not_of(' ');
  return first != std::string_view::npos && line.substr(first, 21) == "const uint32_t mark =";
}
// A function's first line: "type name(parameters) {" from the first column.
bool is_signature(std::string_view line) {
  // A struct or namespace opening has no '(', so it does not count.
  return !line.empty() && line[0] != ' ' && line.size() > 2 && line.substr(line.size() - 2) == " {" &&
         line.find('(') != std::string_view::npos;
}
// The parameters' names of a signature, each with its place in the line.
std::vector<std::pair<std::string_view, size_t>> parameter_names(std::string_view line) {
  std::vector<std::pair<std::string_view, size_t>> names;
  size_t open = line.find('('), close = line.rfind(')');
  for (size_t at = open + 1; at < close;) {
    size_t comma = line.find(", ", at);
    if (comma == std::string_view::npos || comma > close) comma = close;
    size_t b = comma;
    while (b > at && name_char(line[b - 1])) b--;
    if (b < comma) names.emplace_back(line.substr(b, comma - b), at);
    at = comma + 2;
  }
  return names;
}

void drop_unused_names(std::string& text) {
  // The views point into text, which stays untouched until the final swap.
  std::vector<std::string_view> lines;
  for (size_t at = 0; at < text.size();) {
    size_t stop = text.find('\n', at);
    if (stop == std::string::npos) stop = text.size();
    lines.emplace_back(text.data() + at, stop - at);
    at = stop + 1;
  }
  std::string kept;
  kept.reserve(text.size() + 4096);
  bool in_struct = false;  // the fields of a struct are no function's variables
  for (size_t begin = 0; begin < lines.size();) {
    size_t end = begin;
    while (end < lines.size() && lines[end] != "}") end++;
    // A chunk runs up to and including a line that is exactly "}". Struct endings such as "};" or
    // "} module;" do not end one, so a chunk can hold several declarations before the function
    // that closes it.
    end = std::min(end + 1, lines.size());
    // The names that might go unused (labels, declared names, parameters, the mark), then
    // how often each appears in the function (prototypes and other first-column
    // declarations left out, members after '.' or '->' too) and which labels goto names.
    std::unordered_map<std::string_view, int32_t> uses;
    std::set<std::string_view> jumped;
    bool structs = in_struct;
    for (size_t k = begin; k < end; k++) {
      std::string_view l = lines[k];
      if (l.substr(0, 7) == "struct ") structs = true;
      if (!l.empty() && l[0] == '}') structs = false;
      if (!structs) {
        std::string_view name = declared_name(l);
        // Each candidate name starts at zero and counts every occurrence, including its own
        // declaration, so a name counts as used only when it appears more than once.
        if (!name.empty()) uses[name] = 0;
      }
      if (is_mark_line(l)) uses["mark"] = 0;
      if (is_signature(l))
        for (auto& p : parameter_names(l)) uses[p.first] = 0;
    }
    for (size_t k = begin; k < end; k++) {
      std::string_view l = lines[k];
      // First-column lines ending in ';', such as prototypes, constexpr constants and "} module;",
      // are not counted.
      if (!l.empty() && l[0] != ' ' && l.back() == ';') continue;
      for (size_t i = 0; i < l.size();) {
        if (!name_char(l[i])) {
          i++;
          continue;
        }
        size_t j = i;
        while (j < l.size() && name_char(l[j])) j++;
        std::string_view w = l.substr(i, j - i);
        if (w == "goto") {
          size_t a = j + 1, b = a;
          while (b < l.size() && name_char(l[b])) b++;
          // The word after "goto" and one space is recorded as a jumped-to label.
          if (a < l.size()) jumped.insert(l.substr(a, b - a));
        }
        // Words right after '.' or '->' are members, such as module.x, so they do not count as
        // uses of a local of the same name.
        if (i == 0 || (l[i - 1] != '.' && l[i - 1] != '>')) {
          auto u = uses.find(w);
          if (u != uses.end()) u->second++;
        }
        i = j;
      }
    }
    // Names that were never candidates always count as used.
    auto used = [&](std::string_view name) { auto u = uses.find(name); return u == uses.end() || u->second > 1; };
    for (size_t k = begin; k < end; k++) {
      std::string_view l = lines[k];
      std::string_view label = label_of(l);
      // A label line no goto names is dropped.
      if (!label.empty() && !jumped.count(label)) continue;
      if (l.substr(0, 7) == "struct ") in_struct = true;
      if (!l.empty() && l[0] == '}') in_struct = false;
      // The mark is dropped when nothing after its declaration reads it.
      if (is_mark_line(l) && !used("mark")) continue;
      std::string_view name = in_struct ? std::string_view() : declared_name(l);
      if (!name.empty() && !used(name)) {
        size_t first = l.find_first_not_of(' ');
        kept.append(l.substr(0, first));
        kept += "[[maybe_unused]] ";
        kept.append(l.substr(first));
      } else if (is_signature(l)) {
        size_t from = 0;
        for (auto& p : parameter_names(l)) {
          if (used(p.first)) continue;
          kept.append(l.substr(from, p.second - from));
          kept += "[[maybe_unused]] ";
          from = p.second;
        }
        kept.append(l.substr(from));
      } else {
        kept.append(l);
      }
      kept += '\n';
    }
    begin = end;
  }
  // Text that did not end with a newline keeps that ending.
  if (!text.empty() && text.back() != '\n' && !kept.empty()) kept.pop_back();
  text.swap(kept);
}

}  // namespace

std::string emit_module(CheckedProgram& cp, const EmitOptions& options) {
  Emitter em(cp);
  for (auto& s : cp.main.proc->body)
    if (s->kind == StmtKind::option_base) cp.option_base = s->id;
  // Every body's GOSUB sites get their codes before any body is written.
  em.assign_return_codes(cp.main);
  for (auto& p : cp.procs) em.assign_return_codes(p);
  // emit_module writes straight into the emitter's buffer, so its own text and the emitter's lines
  // interleave in order.
  std::string& o = em.out;
  em.indent = 0;
  o += "// Program module translated from " + options.source_name + ". Each statement is followed by\n";
  o += "// its event check with the statement's line number.\n";
  o += "#include \"run/basic_program.h\"\n\n";
  o += "namespace {\n";
  em.record_types();
  em.main_module(options);
  // Constants of the module.
  for (const Symbol& s : cp.main.symbols) {
    if (!s.is_const) continue;
    // info is set so the constant's expression resolves symbols in the right table. String
    // constants become #define macros of their literal(...) call, while numbers become constexpr.
    em.info = &cp.main;
    std::string value = em.expr_as(*s.const_value, s.type);
    if (s.type == Type::string) o += "#define " + s.cpp_name + " " + value + "\n";
    else o += "constexpr " + std::string(cpp_type(s.type)) + " " + s.cpp_name + " = " + value + ";\n";
  }
  // Declarations, so procedures may call each other in any order.
  for (auto& p : cp.procs) o += em.signature(p) + ";\n";
  o += "\n";
  for (auto& p : cp.procs) {
    // Procedure constants.
    for (const Symbol& s : p.symbols)
      if (s.is_const) {
        em.info = &p;
        std::string value = em.expr_as(*s.const_value, s.type);
        if (s.type == Type::string) o += "#define " + s.cpp_name + " " + value + "\n";
        else o += "constexpr " + std::string(cpp_type(s.type)) + " " + s.cpp_name + " = " + value + ";\n";
      }
    em.indent = 0;
    em.procedure(p);
  }
  // ON TIMER and ON KEY handlers, and the call the statement check makes to run one.
  for (size_t i = 0; i < cp.event_handlers.size(); i++) em.event_handler(cp.event_handlers[i], int32_t(i + 1));
  if (!cp.event_handlers.empty()) {
    em.indent = 0;
    em.line("void run_event_handler(int handler, int32_t, int32_t) {");
    em.line("  switch (handler) {");
    for (size_t i = 0; i < cp.event_handlers.size(); i++)
      em.line("    case " + std::to_string(i + 1) + ": event_handler_" + std::to_string(i + 1) + "(); break;");
    em.line("    default: break;");
    em.line("  }");
    em.line("}");
    o += "\n";
  }
  // The prologue: division-by-zero handler, the module's scope and variables, DATA, chain.
  em.indent = 0;
  em.line("void module_prologue() {");
  em.indent = 1;
  em.line("module_entry();");
  // The module's scope is entered only once.
  em.line("if (!module.scope.lock) scope_enter(module.scope);");
  for (const Symbol& s : cp.main.symbols) {
    if (s.is_const) continue;
    if (s.is_array || !s.record.empty()) continue;
    const char* carve = s.type == Type::integer ? "var_integer()" : s.type == Type::long_ ? "var_long()"
                      : s.type == Type::single ? "var_single()" : s.type == Type::double_ ? "var_double()"
                      : s.fixed_length ? nullptr : "string_new(0, 0)";
    std::string c = carve ? carve : "string_local_fixed(" + std::to_string(s.fixed_length) + ")";
    // A variable is carved only while its pointer is null, so a second run of the prologue keeps
    // the values already there.
    em.line("if (!module." + s.cpp_name + ") module." + s.cpp_name + " = " + c + ";");
  }
  if (cp.option_base) em.line("array_default_base = " + std::to_string(cp.option_base) + ";");
  // DATA_ITEMS is defined later in the text, when the table is inserted after the namespace
  // opening.
  if (!cp.program->data_items.empty()) em.line("data_install(DATA_ITEMS, " + std::to_string(cp.program->data_items.size()) + ");");
  if (!cp.event_handlers.empty()) em.line("events_set_handler_call(run_event_handler);");
  em.line("chain_receive();");
  em.indent = 0;
  em.line("}");
  o += "\n";
  // The main module.
  std::string body = em.body_text(cp.main);
  em.indent = 0;
  o += "}  // namespace\n\n";
  o += "void program_main() {\n";
  em.indent = 1;
  em.line("module_prologue();");
  em.line("const uint32_t mark = string_mark();");
  std::vector<int32_t> all;
  for (size_t i = 0; i < cp.main.symbols.size(); i++) all.push_back(int32_t(i));
  em.bind_module_symbols(all);
  for (auto& l : em.locals) em.line(l);
  if (cp.traps_errors) {
    // Both are written only when the program traps errors, and the trap code reads them.
    em.line("int32_t error_handler = 0;     // the ON ERROR GOTO in force");
    em.line("int32_t failed_statement = 0;  // the statement whose error was trapped");
  }
  o += body;
  em.indent = 1;
  if (cp.traps_errors) {
    // After the last statement, any pending trapped error gets its handling; then the final check
    // reports the last line.
    em.line("error_trap_at_end();");
    em.line("statement_end(" + std::to_string(em.last_line) + ");");
  }
  em.line("program_end();");
  em.info = &cp.main;
  // The main module's RETURN dispatch follows program_end, so only a goto reaches it.
  em.return_dispatch();
  if (cp.traps_errors) {
    // The handler, and the ways back from it.
    o += "error_trap:\n";
    // switch (selector) { case k: goto target; ... } then END for any other value.
    auto dispatch = [&](const std::string& selector,
                        const std::vector<std::pair<int32_t, std::string>>& cases) {
      em.line("switch (" + selector + ") {");
      for (const auto& [k, target] : cases)
        em.line("  case " + std::to_string(k) + ": goto " + target + ";");
      em.line("  default: break;");
      em.line("}");
      em.line("program_end();");
    };
    // error_handler selects the handler's label. failed_statement selects retry_<id> for RESUME
    // and resume_<id> for RESUME NEXT.
    std::vector<std::pair<int32_t, std::string>> handlers, retries, resumes;
    for (size_t i = 0; i < em.handlers.size(); i++)
      handlers.emplace_back(int32_t(i + 1), label_name(em.handlers[i]));
    for (int32_t id : em.resumable) {
      retries.emplace_back(id, "retry_" + std::to_string(id));
      resumes.emplace_back(id, "resume_" + std::to_string(id));
    }
    em.line("error_trap_enter();");
    dispatch("error_handler", handlers);
    o += "resume_statement:\n";
    dispatch("failed_statement", retries);
    o += "resume_statement_after:\n";
    dispatch("failed_statement", resumes);
  }
  o += "}\n";
  // DATA items go before the prologue that installs them.
  if (!cp.program->data_items.empty()) {
    std::string table = "const RtDataItem DATA_ITEMS[] = {\n";
    for (auto& item : cp.program->data_items)
      table += "    {" + c_string(item) + ", " + std::to_string(item.size()) + "},\n";
    table += "};\n";
    // 12 is the length of "namespace {\n", so the table lands just inside the anonymous namespace,
    // before the prologue that installs it.
    size_t at = o.find("namespace {\n") + 12;
    o.insert(at, table);
  }
  // The hooks follow program_main, outside the anonymous namespace.
  em.module_hooks();
  // HOWL_MODULE_ONLY: the module alone, for a program of its own (tests that drive it).
  // HOWL_ABOUT: the program's one-line description for -h.
  o += "\n#ifndef HOWL_MODULE_ONLY\n";
  o += "#ifndef HOWL_ABOUT\n#define HOWL_ABOUT nullptr\n#endif\n";
  o += "int main(int argc, char** argv) {\n";
  o += "#ifdef HOWL_CONSOLE\n";
  o += "  return runtime_main_console(argc, argv, program_main, HOWL_ABOUT);\n";
  o += "#else\n";
  o += "  return runtime_main(argc, argv, program_main, HOWL_ABOUT);\n";
  o += "#endif\n}\n";
  o += "#endif\n";
  // The cleanup pass runs on the finished text, so it sees every label, goto and use.
  drop_unused_names(o);
  return std::move(o);
}
