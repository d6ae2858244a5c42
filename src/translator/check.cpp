/*
 * Type-checks the parsed Program and resolves its names, producing a CheckedProgram. Each
 * variable, array, constant, parameter and FUNCTION result becomes a Symbol with its own C++ name,
 * in a procedure's table or in the module's. Each expression gets its Type, and each name use is
 * tied to an index into one of those tables. check works in a fixed order: it indexes the
 * procedures and fixes their result types, validates the TYPE records and collects each
 * procedure's labels. It then defines every procedure's parameters, and only after that walks the
 * main module and then each procedure. The Checker's info and as_declared must point at the scope
 * being walked before expr or statement runs.
 */
#include "check.h"

#include <set>

#include "operations.h"

namespace {

// The suffix character that closes a symbol key. Type::none gives '?', so record variables, which
// have no Type, are keyed as NAME? or NAME?(). record_of looks them up under exactly those keys.
char type_letter(Type t) {
  switch (t) {
    case Type::integer: return '%';
    case Type::long_: return '&';
    case Type::single: return '!';
    case Type::double_: return '#';
    case Type::string: return '$';
    default: return '?';
  }
}

// Relies on the enum order integer < long_ < single < double_. For example, INTEGER + SINGLE gives
// SINGLE. string sorts above double_, but binary rejects strings before it calls this.
Type wider(Type a, Type b) { return a > b ? a : b; }

// Lowercased BASIC names that would clash with a C++ keyword or with an identifier the generated
// code also uses. cpp_identifier gives each of them the marked spelling.
const std::set<std::string> CPP_RESERVED = {
    "alignas", "alignof", "asm", "auto", "bool", "break", "case", "catch", "char", "class",
    "const", "constexpr", "continue", "default", "delete", "do", "double", "else", "enum",
    "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline",
    "int", "long", "main", "mutable", "namespace", "new", "noexcept", "nullptr", "operator",
    "private", "protected", "public", "register", "return", "short", "signed", "sizeof",
    "static", "struct", "switch", "template", "this", "throw", "true", "try", "typedef",
    "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
    "while", "and", "or", "not", "xor", "mark", "scope", "module", "literal", "errno",
    "stdin", "stdout", "stderr", "abs", "floor", "pow", "result", "data", "remainder"};

struct Checker {
  Program& program;
  CheckedProgram out;
  // The ProcInfo of the scope being checked. New symbols, labels, gosubs and module-symbol uses
  // are recorded in it.
  ProcInfo* info = nullptr;
  std::map<std::string, Type> as_declared_main;
  // Points at as_declared_main or as_declared_local, whichever map belongs to the scope being
  // checked. DIM ... AS writes through it, and default_type reads through it.
  std::map<std::string, Type>* as_declared = nullptr;
  std::map<std::string, Type> as_declared_local;
  // Names declared AS a record type: the module's, and the current procedure's.
  std::map<std::string, std::string> records_main, records_local;
  // A one-shot permission. expr reads it and clears it on entry, so it covers only the next
  // expression checked.
  bool record_ok = false;  // the expression being checked may be a whole record
  // Lexical nesting counters that let EXIT FOR and EXIT DO be checked where they are written.
  int loop_depth_for = 0, loop_depth_do = 0;

  explicit Checker(Program& p) : program(p) { out.program = &p; }

  // The type of a name written without a suffix is found in this order. First an AS declaration in
  // the current scope. Then, inside a procedure, the module's AS type, but only if that module
  // variable is SHARED. Finally the DEFtype of the first letter. For example, DIM X AS LONG plus a
  // SHARED X in the module makes a bare X LONG inside procedures.
  Type default_type(const std::string& name) {
    Type t = suffix_type(name);
    if (t != Type::none) return t;
    auto it = as_declared->find(name);
    if (it != as_declared->end()) return it->second;
    if (as_declared != &as_declared_main) {
      auto m = as_declared_main.find(name);
      if (m != as_declared_main.end()) {
        // A module variable declared AS and shared keeps its type in procedures.
        std::string key = name + type_letter(m->second);
        auto s = out.main.by_name.find(key);
        if (s != out.main.by_name.end() && out.main.symbols[s->second].shared) return m->second;
      }
    }
    // A first character outside A to Z, or an empty name (taken as 'A'), uses deftype[0].
    char c = name.empty() ? 'A' : name[0];
    return program.deftype[(c >= 'A' && c <= 'Z') ? c - 'A' : 0];
  }
  // The suffix is replaced by the resolved type's letter. So N with a SINGLE default and N! both
  // key to N!, and A$ used as an array keys to A$().
  static std::string key_of(const std::string& name, Type t, bool array) {
    return base_name(name) + type_letter(t) + (array ? "()" : "");
  }

  // The result is the new symbol's index, and the key maps to it. Arrays get an _array tail so
  // that a scalar and an array of one name get different C++ names.
  int32_t add_symbol(ProcInfo& p, Symbol s, const std::string& key) {
    s.cpp_name = cpp_identifier(s.basic_name, s.type);
    if (s.is_array) s.cpp_name += "_array";
    // Two BASIC names may meet in one C++ spelling (A.B and A_B): number the later one.
    for (;;) {
      bool taken = false;
      for (const Symbol& o : p.symbols)
        if (o.cpp_name == s.cpp_name) taken = true;
      if (&p != &out.main)
        for (const Symbol& o : out.main.symbols)
          if (o.cpp_name == s.cpp_name) taken = true;
      if (!taken) break;
      s.cpp_name += "_";
    }
    p.symbols.push_back(s);
    p.by_name[key] = int32_t(p.symbols.size() - 1);
    return int32_t(p.symbols.size() - 1);
  }

  // Finds or creates the variable (or array) a name stands for in the current procedure.
  void resolve(Expr& e, bool array, int32_t dims, SourcePos pos) {
    std::string rec = record_of(e.name);
    Type t = rec.empty() ? default_type(e.name) : Type::none;
    e.record = rec;
    std::string key = key_of(e.name, t, array);
    auto local = info->by_name.find(key);
    if (local != info->by_name.end()) {
      const Symbol& s = info->symbols[local->second];
      e.symbol = local->second;
      e.module_symbol = (info == &out.main);
      e.type = s.type;
      e.is_array = array;
      // The dimension count is compared only when both counts are non-zero. A count of 0 means
      // unknown, as for LBOUND, name() arguments and ERASE.
      if (array && s.dimensions && dims && s.dimensions != dims)
        fail(pos, "array " + e.name + " has " + std::to_string(s.dimensions) + " dimension(s), not " + std::to_string(dims));
      return;
    }
    // A module variable that is not SHARED is invisible here, so the same name in a procedure
    // falls through and becomes a new local.
    if (info != &out.main) {
      auto shared = out.main.by_name.find(key);
      if (shared != out.main.by_name.end() && out.main.symbols[shared->second].shared) {
        e.symbol = shared->second;
        e.module_symbol = true;
        e.type = out.main.symbols[shared->second].type;
        e.is_array = array;
        use_module(shared->second);
        return;
      }
    }
    Symbol s;
    s.basic_name = e.name;
    s.type = t;
    s.record = rec;
    s.is_array = array;
    s.dimensions = dims;
    s.module = (info == &out.main);
    e.symbol = add_symbol(*info, s, key);
    e.module_symbol = s.module;
    e.type = t;
    e.is_array = array;
  }
  // Lists each module symbol a procedure uses exactly once, by linear search. In the main module
  // it does nothing.
  void use_module(int32_t symbol) {
    if (info == &out.main) return;
    for (int32_t u : info->used_module_symbols)
      if (u == symbol) return;
    info->used_module_symbols.push_back(symbol);
  }

  // Looks up the base name, so F$ and F find the same procedure. index is written only when a
  // procedure is found.
  const Procedure* find_proc(const std::string& name, int32_t* index) {
    auto it = out.proc_index.find(base_name(name));
    if (it == out.proc_index.end()) return nullptr;
    *index = it->second;
    return &program.procedures[it->second];
  }

  // ---- Expressions ----
  void expr(Expr& e) {
    bool whole_record = record_ok;
    record_ok = false;
    if (e.kind == ExprKind::variable || e.kind == ExprKind::member) {
      if (e.kind == ExprKind::member) member(e);
      else variable(e, false);
      if (!e.record.empty() && !whole_record) fail(e.pos, "a record cannot be used as a value here");
      return;
    }
    switch (e.kind) {
      case ExprKind::number:
      case ExprKind::string:
        return;
      case ExprKind::unary:
        expr(*e.args[0]);
        if (!is_numeric(e.args[0]->type)) fail(e.pos, "type mismatch: " + e.name + " needs a number");
        // NOT of an INTEGER stays INTEGER. NOT of a LONG, SINGLE or DOUBLE gives LONG.
        if (e.name == "NOT") e.type = e.args[0]->type == Type::integer ? Type::integer : Type::long_;
        else e.type = e.args[0]->type;
        return;
      case ExprKind::binary:
        return binary(e);
      case ExprKind::builtin:
        return builtin(e);
      case ExprKind::fn_call:
        return fn_call(e);
      default:
        return;
    }
  }
  void binary(Expr& e) {
    expr(*e.args[0]);
    expr(*e.args[1]);
    Type a = e.args[0]->type, b = e.args[1]->type;
    const std::string& op = e.name;
    bool strings = a == Type::string || b == Type::string;
    // Each operand must be a string or a number on both sides. After this check, strings means
    // both sides are strings.
    if (strings && a != b) fail(e.pos, "type mismatch: " + op + " between a string and a number");
    if (op == "+" && strings) {
      e.type = Type::string;
      return;
    }
    // Comparisons give an INTEGER truth value for both numbers and strings.
    if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") {
      e.type = Type::integer;
      return;
    }
    // Every operator after this point takes numbers only. For strings, only + (concatenation) and
    // the comparisons are accepted.
    if (strings) fail(e.pos, "type mismatch: " + op + " needs numbers");
    // / and ^ give SINGLE unless an operand is DOUBLE, so 7 / 2 with two INTEGERs is SINGLE. \,
    // MOD and the logical operators give INTEGER only when both sides are INTEGER, and LONG
    // otherwise, so SINGLE MOD INTEGER is LONG.
    if (op == "+" || op == "-" || op == "*") e.type = wider(a, b);
    else if (op == "/" || op == "^") e.type = (a == Type::double_ || b == Type::double_) ? Type::double_ : Type::single;
    else if (op == "\\" || op == "MOD") e.type = (a == Type::integer && b == Type::integer) ? Type::integer : Type::long_;
    else e.type = (a == Type::integer && b == Type::integer) ? Type::integer : Type::long_;  // logic
  }
  // Maps an operation-table result code to a Type. 'f' follows the first argument: DOUBLE in gives
  // DOUBLE out, and anything else gives SINGLE. Any other code returns the first argument's type
  // unchanged.
  static Type code_type(char c, Type arg) {
    switch (c) {
      case 'i': return Type::integer;
      case 'l': return Type::long_;
      case 's': return Type::single;
      case 'd': return Type::double_;
      case '$': return Type::string;
      case 'f': return arg == Type::double_ ? Type::double_ : Type::single;
      default: return arg;
    }
  }
  void builtin(Expr& e) {
    if (e.name == "ERR" || e.name == "ERL") {
      e.type = e.name == "ERR" ? Type::integer : Type::long_;
      return;
    }
    // The first argument must be a bare array name. It is resolved with 0 dimensions, so LBOUND
    // neither sets nor checks the array's dimension count.
    if (e.name == "LBOUND" || e.name == "UBOUND") {
      if (e.args.empty() || e.args.size() > 2 || e.args[0]->kind != ExprKind::variable || !e.args[0]->args.empty())
        fail(e.pos, e.name + " needs an array name and an optional dimension");
      resolve(*e.args[0], true, 0, e.pos);
      if (e.args.size() == 2) expr(*e.args[1]);
      e.type = Type::long_;
      return;
    }
    if (e.name == "VARPTR$") {
      Expr& v = *e.args[0];
      // target_expr is used so the argument must be a variable, an element or a field, not a
      // computed value.
      target_expr(v);
      if (!v.record.empty()) fail(v.pos, "VARPTR$ takes a number or string variable, not a record");
      e.type = Type::string;
      return;
    }
    // LEN of a variable or field may measure a record or a number as well as a string. A constant
    // or a FUNCTION call still needs a string value. LEN(N%) passes, while LEN(3 + 4) goes on to
    // the operation table.
    if (e.name == "LEN" && e.args.size() == 1 &&
        (e.args[0]->kind == ExprKind::variable || e.args[0]->kind == ExprKind::member)) {
      record_ok = true;  // LEN(record) and LEN(number): the bytes it takes
      Expr& a = *e.args[0];
      expr(a);
      bool place = (a.kind == ExprKind::variable || a.kind == ExprKind::member) && !a.is_function &&
                   !(a.kind == ExprKind::variable && a.symbol >= 0 && symbol_of(a).is_const);
      if (a.type != Type::string && !place) fail(a.pos, "LEN takes a string, or a variable to measure");
      e.type = Type::long_;
      return;
    }
    // The general path checks every argument first. It then picks the form whose parameter count
    // equals the number of arguments. With no break in the loop, the last such form wins.
    const Operation* op = find_function(e.name);
    if (!op) fail(e.pos, "unknown function " + e.name);
    for (auto& a : e.args) expr(*a);
    const OperationForm* form = nullptr;
    for (const OperationForm& f : op->forms)
      if (std::string(f.params).size() == e.args.size()) form = &f;
    if (!form) fail(e.pos, "wrong number of arguments for " + e.name);
    // A parameter code '$' needs a string and 'a' accepts either kind. Every other code needs a
    // number.
    for (size_t i = 0; i < e.args.size(); i++) {
      char c = form->params[i];
      Type t = e.args[i]->type;
      if (c == '$' && t != Type::string) fail(e.args[i]->pos, "type mismatch: argument " + std::to_string(i + 1) + " of " + e.name + " is a string");
      if (c != '$' && c != 'a' && t == Type::string) fail(e.args[i]->pos, "type mismatch: argument " + std::to_string(i + 1) + " of " + e.name + " is a number");
    }
    // With no arguments, the 'f' code and pass-through codes resolve as if the argument were
    // SINGLE.
    Type first = e.args.empty() ? Type::single : e.args[0]->type;
    e.type = code_type(form->result ? form->result : op->result, first);
  }
  // Only DEF FN functions are called this way. e.symbol holds the procedure's index, not a symbol
  // index.
  void fn_call(Expr& e) {
    int32_t index;
    const Procedure* p = find_proc(e.name, &index);
    if (!p || !p->is_def_fn) fail(e.pos, "function " + e.name + " is not defined");
    call_args(e.args, *p, e.pos);
    e.symbol = index;
    e.type = p->result;
  }
  // The wanted type comes from the callee's symbols[i]. This relies on check() having added each
  // procedure's parameters first, in order, before any body is walked.
  void call_args(std::vector<ExprP>& args, const Procedure& p, SourcePos pos) {
    if (args.size() != p.params.size())
      fail(pos, p.name + " takes " + std::to_string(p.params.size()) + " argument(s), not " + std::to_string(args.size()));
    int32_t index = out.proc_index[base_name(p.name)];
    for (size_t i = 0; i < args.size(); i++) {
      Expr& a = *args[i];
      const Param& prm = p.params[i];
      Type want = out.procs[index].symbols[i].type;
      // An array parameter needs name() and an exact element type match. The array is resolved
      // with 0 dimensions, so its count stays open.
      if (prm.array) {
        if (a.kind != ExprKind::variable || !a.empty_parens) fail(a.pos, "argument " + std::to_string(i + 1) + " of " + p.name + " must be an array, as in name()");
        resolve(a, true, 0, a.pos);
        if (a.type != want) fail(a.pos, "type mismatch: argument " + std::to_string(i + 1) + " of " + p.name);
        continue;
      }
      if (a.kind == ExprKind::variable && a.empty_parens) fail(a.pos, "argument " + std::to_string(i + 1) + " of " + p.name + " is not an array");
      // Record arguments are allowed, and their TYPE names must match exactly. A plain parameter
      // rejects any record.
      record_ok = true;
      expr(a);
      const std::string& want_record = out.procs[index].symbols[i].record;
      if (a.record != want_record)
        fail(a.pos, "type mismatch: argument " + std::to_string(i + 1) + " of " + p.name +
                        (want_record.empty() ? " is not a record" : " is a " + want_record + " record"));
      if (!a.record.empty()) {
        // Only a whole record variable may be passed. A field that is itself a record fails.
        if (a.kind == ExprKind::member) fail(a.pos, "a record inside a record cannot be passed; pass a copy in a variable");
        continue;
      }
      if ((want == Type::string) != (a.type == Type::string))
        fail(a.pos, "type mismatch: argument " + std::to_string(i + 1) + " of " + p.name);
      // A variable of another numeric type cannot be passed by reference.
      bool is_reference = a.kind == ExprKind::variable && !a.parenthesized && !a.is_function && a.symbol >= 0 && !symbol_of(a).is_const;
      if (is_reference && !prm.by_value && !p.is_def_fn && a.type != want)
        fail(a.pos, "type mismatch: argument " + std::to_string(i + 1) + " of " + p.name + " is passed by reference");
    }
  }
  // Valid only when e.symbol is a symbol index. For FUNCTION and DEF FN calls it holds a procedure
  // index instead.
  const Symbol& symbol_of(const Expr& e) {
    return e.module_symbol ? out.main.symbols[e.symbol] : info->symbols[e.symbol];
  }
  void variable(Expr& e, bool assigned) {
    // P.AGE is rewritten into a member expression first, when P is a record.
    if (dotted_field(e)) return member(e);
    int32_t index;
    const Procedure* p = find_proc(e.name, &index);
    if (p && !p->is_def_fn) {
      bool own_result = info->proc == p;
      if (!p->is_function) fail(e.pos, "SUB " + p->name + " has no value");
      // Inside its own FUNCTION, the name means the result variable when it is assigned. It also
      // means the result when read bare, with no arguments, and the function has parameters. So in
      // FUNCTION F(X), Y = F reads the result, while in a parameterless FUNCTION G, Y = G calls G
      // again.
      if (own_result && (assigned || (e.args.empty() && !e.empty_parens && p->params.empty() == false))) {
        e.symbol = info->result_symbol;
        e.type = p->result;
        return;
      }
      if (assigned) fail(e.pos, "cannot assign to FUNCTION " + p->name + " outside it");
      call_args(e.args, *p, e.pos);
      e.is_function = true;
      e.symbol = index;
      e.type = p->result;
      return;
    }
    // A bare, suffix-free name whose operation takes no arguments becomes that builtin (params[0]
    // == 0 means an empty list). This does not happen when the current procedure already has a
    // scalar of that name.
    if (e.args.empty() && !e.empty_parens && suffix_type(e.name) == Type::none) {
      const Operation* op = find_function(e.name);
      if (op && op->forms[0].params[0] == 0 && info->by_name.find(key_of(e.name, default_type(e.name), false)) == info->by_name.end()) {
        e.kind = ExprKind::builtin;
        return builtin(e);
      }
    }
    // A runtime operation's name with arguments is its function, unless the program has an
    // array of that name.
    if (!e.args.empty() && !assigned && suffix_type(e.name) == Type::none && find_function(e.name) &&
        info->by_name.find(key_of(e.name, default_type(e.name), true)) == info->by_name.end() &&
        out.main.by_name.find(key_of(e.name, default_type(e.name), true)) == out.main.by_name.end()) {
      e.kind = ExprKind::builtin;
      return builtin(e);
    }
    // call_args handles name() for array parameters before reaching here, so any name() that gets
    // this far is misplaced.
    if (e.empty_parens) fail(e.pos, "an array name with () is only an argument");
    // Every index must be numeric, with at most 8 of them. The count becomes the array's dimension
    // count on first use, or is checked against it.
    if (!e.args.empty()) {
      for (auto& a : e.args) {
        expr(*a);
        if (!is_numeric(a->type)) fail(a->pos, "type mismatch: an index is a number");
      }
      if (e.args.size() > 8) fail(e.pos, "at most 8 dimensions");
      resolve(e, true, int32_t(e.args.size()), e.pos);
      return;
    }
    // Constants: in the procedure, then the module's.
    Type t = default_type(e.name);
    // Constants are keyed as "const " plus the base name, so a suffix does not matter. The
    // procedure's own constant comes first. A module constant is visible in every procedure
    // without SHARED.
    auto c = info->by_name.find("const " + base_name(e.name));
    if (c == info->by_name.end() && info != &out.main) {
      c = out.main.by_name.find("const " + base_name(e.name));
      if (c != out.main.by_name.end()) {
        e.symbol = c->second;
        e.module_symbol = true;
        e.type = out.main.symbols[c->second].type;
        if (assigned) fail(e.pos, "cannot assign to the constant " + e.name);
        use_module(c->second);
        return;
      }
    } else if (c != info->by_name.end()) {
      e.symbol = c->second;
      e.module_symbol = info == &out.main;
      e.type = info->symbols[c->second].type;
      if (assigned) fail(e.pos, "cannot assign to the constant " + e.name);
      return;
    }
    (void)t;
    // Not a constant anywhere, so it is a scalar variable, found or created by resolve.
    resolve(e, false, 0, e.pos);
  }

  // ---- Statements ----
  void block(Block& b) {
    for (auto& s : b) statement(*s);
  }
  void label_target(const std::string& name, SourcePos pos) {
    // Labels belong to one procedure. The error says whether the label exists in some other
    // procedure or nowhere.
    if (!info->labels.count(name)) {
      bool elsewhere = out.main.labels.count(name) != 0;
      for (auto& p : out.procs)
        if (p.labels.count(name)) elsewhere = true;
      fail(pos, elsewhere ? "label " + name + " is in another procedure" : "label " + name + " is not defined");
    }
  }
  void numeric(Expr& e, const char* what) {
    expr(e);
    if (!is_numeric(e.type)) fail(e.pos, std::string("type mismatch: ") + what + " is a number");
  }
  void statement(Stmt& s) {
    switch (s.kind) {
      case StmtKind::label:
      case StmtKind::noop:
      case StmtKind::end:
      case StmtKind::stop:
      case StmtKind::system:
      case StmtKind::option_base:
        return;
      case StmtKind::assign: {
        // The target is resolved first, so record_ok can be set only when the target is a record.
        // The two sides must have the same record type, and both must be strings or both numbers.
        // Numeric types of different widths are accepted.
        Expr& target = *s.args[0];
        target_expr(target);
        if (target.is_function) fail(target.pos, "cannot assign to a FUNCTION call");
        record_ok = !target.record.empty();
        expr(*s.args[1]);
        if (target.record != s.args[1]->record)
          fail(s.args[1]->pos, "type mismatch: " + (target.record.empty() ? std::string("a record cannot be assigned to ") + type_name(target.type)
                                                                          : "only a " + target.record + " record can be assigned to a " + target.record + " record"));
        if ((target.type == Type::string) != (s.args[1]->type == Type::string))
          fail(s.args[1]->pos, "type mismatch: cannot assign a " + std::string(s.args[1]->type == Type::string ? "string to a numeric" : "number to a string") + " variable");
        return;
      }
      case StmtKind::print:
      case StmtKind::print_using:
        for (auto& a : s.args) expr(*a);
        // With a #file argument, args[0] is the file number. For PRINT USING, the format is the
        // last of args.
        if (s.file && !is_numeric(s.args[0]->type)) fail(s.args[0]->pos, "type mismatch: the file number is a number");
        if (s.kind == StmtKind::print_using && s.args.back()->type != Type::string)
          fail(s.args.back()->pos, "type mismatch: the PRINT USING format is a string");
        for (auto& item : s.items)
          if (item.value) {
            expr(*item.value);
            // TAB and SPC items need a numeric argument.
            if (!item.special.empty() && !is_numeric(item.value->type)) fail(item.value->pos, "type mismatch: " + item.special + " needs a number");
          }
        return;
      case StmtKind::if_:
        for (auto& arm : s.arms) {
          if (arm.condition) numeric(*arm.condition, "the condition");
          block(arm.body);
        }
        return;
      case StmtKind::for_: {
        Expr& v = *s.args[0];
        // The loop variable is resolved as a written target. args[1] onward are the bounds and the
        // optional STEP.
        variable(v, true);
        if (!is_numeric(v.type)) fail(v.pos, "the loop variable must be numeric");
        for (size_t i = 1; i < s.args.size(); i++) numeric(*s.args[i], "a FOR bound");
        // The counter is raised only while the body is checked, so EXIT FOR is accepted only
        // inside it.
        loop_depth_for++;
        block(s.body);
        loop_depth_for--;
        return;
      }
      case StmtKind::while_:
        numeric(*s.args[0], "the condition");
        block(s.body);
        return;
      case StmtKind::do_:
        // A DO without a condition has no args. The depth counter works as it does for FOR.
        if (!s.args.empty()) numeric(*s.args[0], "the condition");
        loop_depth_do++;
        block(s.body);
        loop_depth_do--;
        return;
      case StmtKind::select:
        expr(*s.args[0]);
        for (auto& arm : s.cases) {
          for (auto& t : arm.tests) {
            expr(*t.a);
            if (t.b) expr(*t.b);
            // Each CASE operand must match the SELECT value in string-ness. This includes both
            // ends of a range, and the check runs per test.
            bool str = s.args[0]->type == Type::string;
            if ((t.a->type == Type::string) != str || (t.b && (t.b->type == Type::string) != str))
              fail(t.a->pos, "type mismatch: CASE and SELECT CASE");
          }
          block(arm.body);
        }
        return;
      case StmtKind::goto_:
        label_target(s.targets[0], s.target_pos[0]);
        return;
      case StmtKind::gosub:
        label_target(s.targets[0], s.target_pos[0]);
        info->has_gosub = true;
        // The statement is recorded on the procedure along with has_gosub. ON ... GOSUB below is
        // recorded the same way.
        info->gosubs.push_back(&s);
        return;
      case StmtKind::return_:
        // RETURN with a label must name a label in this procedure.
        if (!s.targets.empty()) label_target(s.targets[0], s.target_pos[0]);
        info->has_return = true;
        return;
      case StmtKind::on_goto:
      case StmtKind::on_gosub:
        numeric(*s.args[0], "the ON selector");
        for (size_t i = 0; i < s.targets.size(); i++) label_target(s.targets[i], s.target_pos[i]);
        if (s.kind == StmtKind::on_gosub) {
          info->has_gosub = true;
          info->gosubs.push_back(&s);
        }
        return;
      case StmtKind::exit_: {
        const std::string& k = s.name;
        // EXIT FOR and EXIT DO depend on the lexical depth counters. EXIT SUB, EXIT FUNCTION and
        // EXIT DEF depend on the kind of the enclosing procedure.
        if (k == "FOR" && loop_depth_for == 0) fail(s.pos, "EXIT FOR outside a FOR loop");
        if (k == "DO" && loop_depth_do == 0) fail(s.pos, "EXIT DO outside a DO loop");
        const Procedure* p = info->proc;
        if (k == "SUB" && (!p || p->is_function)) fail(s.pos, "EXIT SUB outside a SUB");
        if (k == "FUNCTION" && (!p || !p->is_function || p->is_def_fn)) fail(s.pos, "EXIT FUNCTION outside a FUNCTION");
        if (k == "DEF" && (!p || !p->is_def_fn)) fail(s.pos, "EXIT DEF outside a DEF FN");
        return;
      }
      case StmtKind::call: {
        int32_t index;
        const Procedure* p = find_proc(s.name, &index);
        // A name that is not a SUB is looked up in the operation table's statements, and the
        // statement becomes generic. Generic statements may have null arguments for omitted
        // optional parts. A SUB call may not have any.
        if (!p) {
          const Operation* op = find_statement(s.name);
          if (!op) {
            fail(s.pos, "unknown statement or SUB " + s.name);
          }
          s.kind = StmtKind::generic;
          for (auto& a : s.args)
            if (a) expr(*a);
          return generic_args(s, *op);
        }
        if (p->is_function) fail(s.pos, p->name + " is a FUNCTION, not a SUB");
        for (size_t i = 0; i < s.args.size(); i++)
          if (!s.args[i]) fail(s.pos, "argument " + std::to_string(i + 1) + " of " + p->name + " is missing");
        call_args(s.args, *p, s.pos);
        // kind_code holds the called SUB's procedure index.
        s.kind_code = index;  // the SUB called (id stays the statement's own)
        return;
      }
      case StmtKind::dim:
      case StmtKind::redim:
        return dim(s);
      case StmtKind::erase:
        // Each name becomes a variable Expr resolved as an array with unknown dimensions. These
        // are appended to args for later stages.
        for (auto& name : s.targets) {
          Expr e;
          e.kind = ExprKind::variable;
          e.name = name;
          e.pos = s.pos;
          resolve(e, true, 0, s.pos);
          auto a = std::make_unique<Expr>(std::move(e));
          s.args.push_back(std::move(a));
        }
        return;
      case StmtKind::const_:
        for (auto& d : s.dims) {
          // The value is checked before its own symbol exists, so a CONST cannot refer to itself.
          // The type comes from the suffix, or else from the value. A suffix may change the
          // numeric width but not string-ness.
          expr(*d.value);
          if (!constant(*d.value)) fail(d.value->pos, "a CONST value must be a constant expression");
          Symbol sym;
          sym.basic_name = d.name;
          sym.is_const = true;
          sym.const_value = d.value.get();
          Type t = suffix_type(d.name);
          sym.type = t != Type::none ? t : d.value->type;
          if ((sym.type == Type::string) != (d.value->type == Type::string)) fail(d.pos, "type mismatch in CONST " + d.name);
          sym.module = info == &out.main;
          std::string key = "const " + base_name(d.name);
          // Keys ignore the suffix, so A% and A! as two constants in one scope count as a
          // duplicate.
          if (info->by_name.count(key)) fail(d.pos, "constant " + d.name + " defined twice");
          add_symbol(*info, sym, key);
        }
        return;
      case StmtKind::swap:
        // Each side must be a writable place. A record field that is itself a record fails, and
        // both sides must have the same type and the same record name.
        for (auto& a : s.args) {
          target_expr(*a);
          if (a->kind == ExprKind::member && !a->record.empty()) fail(a->pos, "SWAP of a record inside a record: use a variable");
        }
        if (s.args[0]->type != s.args[1]->type || s.args[0]->record != s.args[1]->record)
          fail(s.pos, "type mismatch: SWAP needs two variables of one type");
        return;
      case StmtKind::input:
      case StmtKind::line_input:
      case StmtKind::read:
        for (size_t i = 0; i < s.args.size(); i++) {
          // Null argument slots are skipped. For INPUT and LINE INPUT, args[0] is the file number.
          // Every other argument must be a non-record target.
          if (!s.args[i]) continue;
          Expr& a = *s.args[i];
          if (i == 0 && s.kind != StmtKind::read) {
            numeric(a, "the file number");
            continue;
          }
          target_expr(a);
          if (!a.record.empty()) fail(a.pos, "a whole record cannot be read; read its fields");
        }
        // LINE INPUT needs exactly the file slot plus one string variable.
        if (s.kind == StmtKind::line_input && (s.args.size() != 2 || s.args[1]->type != Type::string))
          fail(s.pos, "LINE INPUT reads one string variable");
        return;
      case StmtKind::restore:
        // RESTORE targets are checked against DATA labels (program.data_labels), not against
        // statement labels.
        if (!s.targets.empty()) {
          bool found = false;
          for (auto& l : program.data_labels)
            if (l.first == s.targets[0]) found = true;
          if (!found) fail(s.target_pos[0], "label " + s.targets[0] + " is not defined");
        }
        return;
      case StmtKind::on_error:
        // Both the checked program and the main module's ProcInfo are marked as trapping errors.
        // RESUME below marks only the checked program.
        if (info != &out.main) fail(s.pos, "ON ERROR GOTO belongs in the main module");
        if (!s.targets.empty()) label_target(s.targets[0], s.target_pos[0]);
        out.traps_errors = true;
        info->traps_errors = true;
        return;
      case StmtKind::resume:
        if (info != &out.main) fail(s.pos, "RESUME belongs in the main module");
        if (!s.targets.empty()) label_target(s.targets[0], s.target_pos[0]);
        out.traps_errors = true;
        return;
      case StmtKind::error:
      case StmtKind::randomize:
        for (auto& a : s.args) numeric(*a, "the argument");
        return;
      case StmtKind::mid_assign:
        // The value arguments (start, optional length, replacement) are checked before the target.
        // The MID$ target and args[3], the replacement, must both be strings.
        for (size_t i = 1; i < s.args.size(); i++)
          if (s.args[i]) expr(*s.args[i]);
        target_expr(*s.args[0]);
        if (s.args[0]->type != Type::string || s.args[3]->type != Type::string) fail(s.pos, "type mismatch: MID$ works on strings");
        return;
      case StmtKind::open:
        for (size_t i = 0; i < s.args.size(); i++) {
          expr(*s.args[i]);
          // In the "short" form, arguments 0 and 2 are strings and the rest are numbers. In the
          // other form, only the first argument is a string.
          bool want_string = s.name == "short" ? (i == 0 || i == 2) : i == 0;
          if ((s.args[i]->type == Type::string) != want_string)
            fail(s.args[i]->pos, std::string("type mismatch: OPEN needs ") + (want_string ? "a string" : "a number") + " here");
        }
        return;
      case StmtKind::close:
        for (auto& a : s.args) numeric(*a, "a file number");
        return;
      case StmtKind::on_timer:
      case StmtKind::on_key: {
        for (auto& a : s.args) numeric(*a, "the argument");
        if (info != &out.main) fail(s.pos, "ON TIMER and ON KEY belong in the main module");
        label_target(s.targets[0], s.target_pos[0]);
        bool known = false;
        // Each handler label is added to out.event_handlers once, however many ON TIMER or ON KEY
        // statements name it.
        for (auto& h : out.event_handlers)
          if (h == s.targets[0]) known = true;
        if (!known) out.event_handlers.push_back(s.targets[0]);
        return;
      }
      case StmtKind::key_switch:
        numeric(*s.args[0], "the key number");
        return;
      case StmtKind::graphics:
        if (s.name == "GET" || s.name == "PUT") return graphics_block(s);
        for (auto& a : s.args)
          if (a) numeric(*a, "a graphics argument");
        return;
      case StmtKind::write:
        for (size_t i = 0; i < s.args.size(); i++)
          if (s.args[i]) {
            expr(*s.args[i]);
            if (i == 0 && s.file && !is_numeric(s.args[i]->type)) fail(s.args[i]->pos, "type mismatch: the file number is a number");
          }
        return;
      case StmtKind::generic: {
        // The operation is looked up again, because generic statements can also come straight from
        // the parser.
        const Operation* op = find_statement(s.name);
        for (auto& a : s.args)
          if (a) expr(*a);
        return generic_args(s, *op);
      }
      case StmtKind::field:
      case StmtKind::get_put:
      case StmtKind::lock_unlock:
      case StmtKind::lset:
        return record_statement(s);
      default:
        fail(s.pos, "statement not supported yet");
    }
  }
  // Takes the first form with at least as many parameters as there are arguments, so trailing
  // optional arguments may be left out. Null slots are not checked. Only string-ness is compared,
  // with 'a' accepting either.
  void generic_args(Stmt& s, const Operation& op) {
    const OperationForm* form = nullptr;
    for (const OperationForm& f : op.forms)
      if (std::string(f.params).size() >= s.args.size()) {
        form = &f;
        break;
      }
    if (!form) fail(s.pos, "too many arguments for " + s.name);
    for (size_t i = 0; i < s.args.size(); i++) {
      if (!s.args[i]) continue;
      char c = form->params[i];
      bool str = s.args[i]->type == Type::string;
      if ((c == '$') != str && c != 'a') fail(s.args[i]->pos, "type mismatch: argument " + std::to_string(i + 1) + " of " + s.name);
    }
  }
  // Literals, operators over constants and names that resolved to CONST symbols count as constant.
  // Builtins and function calls never do.
  bool constant(const Expr& e) {
    switch (e.kind) {
      case ExprKind::number:
      case ExprKind::string: return true;
      case ExprKind::unary: return constant(*e.args[0]);
      case ExprKind::binary: return constant(*e.args[0]) && constant(*e.args[1]);
      case ExprKind::variable: return e.symbol >= 0 && (e.module_symbol ? out.main.symbols[e.symbol] : info->symbols[e.symbol]).is_const;
      default: return false;
    }
  }
  void dim(Stmt& s) {
    for (auto& d : s.dims) {
      for (auto& b : d.bounds) {
        if (b.first) numeric(*b.first, "a bound");
        numeric(*b.second, "a bound");
      }
      // A record variable needs a defined TYPE and no suffix. A SHARED record must repeat the
      // module's DIM ... AS with the same TYPE. Any other DIM records the name in the current
      // scope's record map.
      if (!d.record.empty()) {
        if (!find_record(d.record)) fail(d.pos, "TYPE " + d.record + " is not defined");
        if (suffix_type(d.name) != Type::none) fail(d.pos, "a record variable's name has no type suffix");
        if (s.name == "SHARED") {
          auto m = records_main.find(d.name);
          if (m == records_main.end() || m->second != d.record)
            fail(d.pos, "SHARED " + d.name + " AS " + d.record + " needs the module's DIM " + d.name + " AS " + d.record);
        } else {
          (info == &out.main ? records_main : records_local)[d.name] = d.record;
        }
      }
      Type t = d.record.empty() ? (d.type != Type::none ? d.type : default_type(d.name)) : Type::none;
      // The AS type is written into the current scope's map, so later bare uses of the name get
      // that type. A suffix must agree with it: DIM X% AS LONG fails.
      if (d.type != Type::none) {
        Type suffix = suffix_type(d.name);
        if (suffix != Type::none && suffix != d.type) fail(d.pos, "type of " + d.name + " differs from its AS type");
        (*as_declared)[d.name] = d.type;
      }
      bool array = d.has_bounds;
      std::string key = key_of(d.name, t, array);
      bool exists = info->by_name.count(key) != 0;
      // SHARED finds the module symbol under the same key, or creates it there. It marks the
      // symbol shared and records the use. The procedure gets no local symbol, so resolve later
      // finds the module's.
      if (s.name == "SHARED") {
        if (info == &out.main) fail(s.pos, "SHARED belongs in a SUB or FUNCTION");
        auto m = out.main.by_name.find(key);
        int32_t sym;
        if (m == out.main.by_name.end()) {
          Symbol ms;
          ms.basic_name = d.name;
          ms.type = t;
          ms.is_array = array;
          ms.module = true;
          ms.fixed_length = d.fixed_length;
          sym = add_symbol(out.main, ms, key);
        } else {
          sym = m->second;
        }
        // The procedure sees the module's variable under the same key.
        Symbol alias = out.main.symbols[sym];
        alias.shared = true;
        out.main.symbols[sym].shared = true;  // visible from here on
        use_module(sym);
        continue;
      }
      if (exists && s.kind == StmtKind::dim && !(array && info->symbols[info->by_name[key]].dimensions == 0 && false)) {
        // A second DIM of a scalar in one scope fails. A second DIM of an array must keep any
        // dimension count already known.
        const Symbol& old = info->symbols[info->by_name[key]];
        if (!array) fail(d.pos, "variable " + d.name + " is already defined");
        if (old.dimensions != 0 && old.dimensions != int32_t(d.bounds.size()))
          fail(d.pos, "array " + d.name + " has " + std::to_string(old.dimensions) + " dimension(s)");
      }
      if (!exists) {
        Symbol sym;
        sym.basic_name = d.name;
        sym.type = t;
        sym.record = d.record;
        sym.is_array = array;
        sym.dimensions = int32_t(d.bounds.size());
        sym.module = info == &out.main;
        sym.shared = s.shared && sym.module;
        sym.is_static = s.name == "STATIC";
        sym.fixed_length = d.fixed_length;
        add_symbol(*info, sym, key);
      } else {
        Symbol& sym = info->symbols[info->by_name[key]];
        // An array first seen with an unknown count, for example through LBOUND, takes its count
        // from the DIM.
        if (array && sym.dimensions == 0) sym.dimensions = int32_t(d.bounds.size());
        if (s.shared) sym.shared = true;
      }
      // DIM name() without bounds is accepted only in a STATIC statement.
      if (array && d.bounds.empty() && s.name != "STATIC") fail(d.pos, "DIM " + d.name + "() needs its bounds");
    }
  }

  // ---- Records ----
  const RecordType* find_record(const std::string& name) const {
    for (const RecordType& r : program.records)
      if (r.name == name) return &r;
    return nullptr;
  }
  // Field types are defined before use, each TYPE once, each field once.
  void check_records() {
    // TYPE names must be unique and have no suffix or '.'. Fields must be unique and suffix-free,
    // and a string field must be STRING * n. A field of record type may only use a TYPE defined
    // earlier, which rules out self-reference and cycles.
    for (size_t i = 0; i < program.records.size(); i++) {
      const RecordType& r = program.records[i];
      for (size_t j = 0; j < i; j++)
        if (program.records[j].name == r.name) fail(r.pos, "TYPE " + r.name + " is defined twice");
      if (r.fields.empty()) fail(r.pos, "TYPE " + r.name + " has no fields");
      if (r.name.find('.') != std::string::npos || suffix_type(r.name) != Type::none)
        fail(r.pos, "a TYPE name has no type suffix and no '.'");
      for (size_t f = 0; f < r.fields.size(); f++) {
        const DimItem& d = r.fields[f];
        if (suffix_type(d.name) != Type::none || d.name.find('.') != std::string::npos)
          fail(d.pos, "a field name has no type suffix and no '.'");
        for (size_t g = 0; g < f; g++)
          if (r.fields[g].name == d.name) fail(d.pos, "field " + d.name + " appears twice");
        if (d.type == Type::string && !d.fixed_length) fail(d.pos, "a field of a TYPE is a STRING * n");
        if (!d.record.empty()) {
          bool earlier = false;
          for (size_t j = 0; j < i; j++)
            if (program.records[j].name == d.record) earlier = true;
          if (!earlier) fail(d.pos, "TYPE " + d.record + " must be defined before " + r.name);
        }
      }
    }
  }
  // The record type of a name declared AS a TYPE in this procedure (or shared from the
  // module's), "" for any other name.
  std::string record_of(const std::string& name) {
    // In the main module only the module's record map counts. In a procedure, its own map comes
    // first. A module record is used only if its symbol, scalar or array, is SHARED.
    if (suffix_type(name) != Type::none) return "";
    if (info != &out.main) {
      auto l = records_local.find(name);
      if (l != records_local.end()) return l->second;
      auto m = records_main.find(name);
      if (m == records_main.end()) return "";
      for (const char* tail : {"?", "?()"}) {
        auto sym = out.main.by_name.find(name + tail);
        if (sym != out.main.by_name.end() && out.main.symbols[sym->second].shared) return m->second;
      }
      return "";
    }
    auto m = records_main.find(name);
    return m == records_main.end() ? "" : m->second;
  }
  // P.AGE is one name to the lexer: when P is a record, it becomes the field AGE of P.
  bool dotted_field(Expr& e) {
    // Only a dotted name whose prefix is a record is split. Other dotted names stay ordinary
    // variable names. For P.AGE at column 5, the field's column becomes 7, so errors point at AGE.
    size_t dot = e.name.find('.');
    if (dot == std::string::npos || e.empty_parens) return false;
    if (record_of(e.name.substr(0, dot)).empty()) return false;
    if (!e.args.empty()) fail(e.pos, "a field of a record is not an array");
    auto base = std::make_unique<Expr>();
    base->kind = ExprKind::variable;
    base->pos = e.pos;
    base->name = e.name.substr(0, dot);
    e.kind = ExprKind::member;
    e.name = e.name.substr(dot + 1);
    e.pos.column += int32_t(dot) + 1;  // errors point at the field
    e.args.push_back(std::move(base));
    return true;
  }
  void member(Expr& e) {
    // The last dot is split off: a(1).INNER.X becomes field X of a member INNER of a(1). The
    // recursion below resolves the inner part the same way.
    size_t dot = e.name.rfind('.');
    if (dot != std::string::npos) {  // a(1).INNER.X: the field X of the field INNER
      auto inner = std::make_unique<Expr>();
      inner->kind = ExprKind::member;
      inner->pos = e.pos;
      inner->name = e.name.substr(0, dot);
      inner->args.push_back(std::move(e.args[0]));
      e.args[0] = std::move(inner);
      e.name = e.name.substr(dot + 1);
      e.pos.column += int32_t(dot) + 1;
    }
    Expr& base = *e.args[0];
    if (base.kind == ExprKind::member) member(base);
    else if (base.kind == ExprKind::variable) variable(base, false);
    else fail(base.pos, "a record is expected before ." + e.name);
    if (base.record.empty()) fail(e.pos, "." + e.name + " follows something that is not a record");
    const RecordType* r = find_record(base.record);
    for (const DimItem& f : r->fields)
      if (f.name == e.name) {
        // A field that is itself a record gets Type::none and carries its TYPE name, so a further
        // .field can follow it.
        e.type = f.record.empty() ? f.type : Type::none;
        e.record = f.record;
        return;
      }
    fail(e.pos, "TYPE " + base.record + " has no field " + e.name);
  }
  // A variable, array element or field that a statement writes.
  void target_expr(Expr& a) {
    if (a.kind == ExprKind::member) return member(a);
    if (a.kind != ExprKind::variable) fail(a.pos, "a variable is expected");
    variable(a, true);
    if (a.is_function) fail(a.pos, "cannot assign to a FUNCTION call");
  }

  // Graphics GET and PUT: numbers for the corners, then a numeric array (the block starts at
  // its first element) or one of its elements.
  void graphics_block(Stmt& s) {
    // Every argument but the last is a coordinate. A bare last name is resolved as an array with
    // unknown dimensions, and an indexed one goes through variable. Either way, the result must be
    // a numeric, non-record array.
    for (size_t i = 0; i + 1 < s.args.size(); i++) numeric(*s.args[i], "a coordinate");
    Expr& a = *s.args.back();
    int32_t proc = 0;
    if (a.kind != ExprKind::variable || a.parenthesized || a.empty_parens || find_proc(a.name, &proc))
      fail(a.pos, s.name + " needs an array for the block: name or name(index)");
    if (a.args.empty()) resolve(a, true, 0, a.pos);
    else variable(a, false);
    if (!a.is_array || !a.record.empty() || !is_numeric(a.type))
      fail(a.pos, s.name + " needs a numeric array to hold the block");
  }

  // FIELD, GET/PUT, LOCK/UNLOCK, LSET/RSET.
  void record_statement(Stmt& s) {
    // LSET and RSET need a string target and a string value.
    if (s.kind == StmtKind::lset) {
      target_expr(*s.args[0]);
      expr(*s.args[1]);
      if (s.args[0]->type != Type::string || s.args[1]->type != Type::string)
        fail(s.pos, "type mismatch: " + s.name + " sets a string from a string");
      return;
    }
    numeric(*s.args[0], "the file number");
    if (s.kind == StmtKind::field) {
      // After the file number, arguments come in pairs of a width and a variable. Each variable
      // must be a variable-length string, not a field, and only scalars are checked for a STRING *
      // n.
      for (size_t i = 1; i + 1 < s.args.size(); i += 2) {
        numeric(*s.args[i], "a FIELD width");
        Expr& v = *s.args[i + 1];
        target_expr(v);
        if (v.type != Type::string || v.kind == ExprKind::member)
          fail(v.pos, "FIELD binds string variables");
        if (!v.is_array && symbol_of(v).fixed_length)
          fail(v.pos, "FIELD binds variable-length strings, not a STRING * n");
      }
      return;
    }
    // args[1] and args[2] are optional. For GET and PUT, args[2] is a variable to read into or
    // write from. For LOCK and UNLOCK, both are record numbers.
    for (size_t i = 1; i < 3; i++) {
      if (!s.args[i]) continue;
      if (i == 2 && s.kind == StmtKind::get_put) {
        target_expr(*s.args[i]);
      } else {
        numeric(*s.args[i], s.kind == StmtKind::get_put ? "the record number" : "a record number");
      }
    }
  }

  // Walks IF arms, CASE arms and nested bodies, so a label is unique across the whole procedure,
  // not just its top-level block.
  void collect_labels(Block& b, ProcInfo& p) {
    for (auto& s : b) {
      if (s->kind == StmtKind::label) {
        if (p.labels.count(s->name)) fail(s->pos, "label " + s->name + " is defined twice");
        p.labels[s->name] = s->pos;
      }
      for (auto& arm : s->arms) collect_labels(arm.body, p);
      for (auto& arm : s->cases) collect_labels(arm.body, p);
      collect_labels(s->body, p);
    }
  }

  // Called with false from check, which has already defined the parameters and result symbol. Sets
  // info, then checks a single-line DEF FN expression against the result's string-ness before the
  // body.
  void procedure(ProcInfo& p, bool define_params) {
    info = &p;
    Procedure& proc = *p.proc;
    if (define_params) {
      for (const Param& prm : proc.params) {
        Symbol s;
        s.basic_name = prm.name;
        s.record = prm.record;
        s.type = !prm.record.empty() ? Type::none : prm.type != Type::none ? prm.type : default_type(prm.name);
        if (prm.type != Type::none) as_declared_local[prm.name] = prm.type;
        s.is_array = prm.array;
        s.is_param = true;
        s.by_value = prm.by_value || proc.is_def_fn;
        std::string key = key_of(prm.name, s.type, prm.array);
        if (p.by_name.count(key)) fail(prm.pos, "parameter " + prm.name + " appears twice");
        add_symbol(p, s, key);
      }
      if (proc.is_function) {
        Symbol r;
        r.basic_name = proc.name;
        r.type = proc.result;
        p.result_symbol = add_symbol(p, r, "result " + proc.name);
        p.symbols[p.result_symbol].cpp_name = "result";
      }
    }
    if (proc.single_line) {
      expr(*proc.single_line);
      if ((proc.single_line->type == Type::string) != (proc.result == Type::string)) fail(proc.single_line->pos, "type mismatch: the value of " + proc.name);
    }
    block(proc.body);
  }
};

}  // namespace

Type suffix_type(const std::string& name) {
  if (name.empty()) return Type::none;
  switch (name.back()) {
    case '%': return Type::integer;
    case '&': return Type::long_;
    case '!': return Type::single;
    case '#': return Type::double_;
    case '$': return Type::string;
    default: return Type::none;
  }
}

std::string base_name(const std::string& name) {
  if (suffix_type(name) != Type::none) return name.substr(0, name.size() - 1);
  return name;
}

std::string cpp_identifier(const std::string& basic_name, Type type) {
  std::string out;
  // Lowercases the name and turns '.' into '_'. A mark is needed when the result contains '_' or
  // is reserved. For example, X_INT (SINGLE) becomes x_int_sng_v and cannot meet X%, which becomes
  // x_int. DATA becomes data_sng_v, while Total stays total.
  for (char c : base_name(basic_name)) out += c == '.' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
  bool needs_mark = out.find('_') != std::string::npos || CPP_RESERVED.count(out);
  switch (type) {
    case Type::integer: out += "_int"; break;
    case Type::long_: out += "_lng"; break;
    case Type::double_: out += "_dbl"; break;
    case Type::string: out += "_str"; break;
    default:
      if (needs_mark) out += "_sng";
      break;
  }
  if (needs_mark) out += "_v";
  return out;
}

const char* type_name(Type t) {
  switch (t) {
    case Type::integer: return "INTEGER";
    case Type::long_: return "LONG";
    case Type::single: return "SINGLE";
    case Type::double_: return "DOUBLE";
    case Type::string: return "STRING";
    default: return "no type";
  }
}

CheckedProgram check(Program& program) {
  Checker c(program);
  c.out.main.proc = &program.main;
  c.out.main.cpp_name = "program_main";
  c.out.procs.resize(program.procedures.size());
  for (size_t i = 0; i < program.procedures.size(); i++) {
    Procedure& p = program.procedures[i];
    std::string key = base_name(p.name);
    // Procedure names must be unique by base name, so F$ and F clash.
    if (c.out.proc_index.count(key)) fail(p.pos, "procedure " + p.name + " is defined twice");
    c.out.proc_index[key] = int32_t(i);
    if (p.is_function && p.result == Type::none) {
      Type t = suffix_type(p.name);
      // A result type without a suffix comes from the DEFtype of the first letter. For DEF FN, the
      // third character is used, skipping FN, so FNX uses X's DEFtype.
      p.result = t != Type::none ? t : program.deftype[p.name[p.is_def_fn ? 2 : 0] - 'A' < 26 ? p.name[p.is_def_fn ? 2 : 0] - 'A' : 0];
    }
    c.out.procs[i].proc = &p;
    std::string n = cpp_identifier(p.name, p.result);
    // SUBs get the prefix sub_ and FUNCTIONs function_, while DEF FN names get none.
    c.out.procs[i].cpp_name = (p.is_def_fn ? "" : p.is_function ? "function_" : "sub_") + n;
  }
  c.check_records();
  c.collect_labels(program.main.body, c.out.main);
  for (auto& p : c.out.procs) c.collect_labels(p.proc->body, p);
  // Parameters first, so calls anywhere see each procedure's parameter types.
  for (auto& p : c.out.procs) {
    c.as_declared = &c.as_declared_local;
    c.as_declared_local.clear();
    c.info = &p;
    Procedure& proc = *p.proc;
    for (const Param& prm : proc.params) {
      if (!prm.record.empty() && !c.find_record(prm.record)) fail(prm.pos, "TYPE " + prm.record + " is not defined");
      if (!prm.record.empty() && (prm.by_value || proc.is_def_fn)) fail(prm.pos, "a record is passed by reference to a SUB or FUNCTION");
      Symbol s;
      s.basic_name = prm.name;
      s.record = prm.record;
      c.as_declared = &c.as_declared_main;
      s.type = !prm.record.empty() ? Type::none : prm.type != Type::none ? prm.type : suffix_type(prm.name) != Type::none ? suffix_type(prm.name) : program.deftype[prm.name[0] - 'A' < 26 ? prm.name[0] - 'A' : 0];
      s.is_array = prm.array;
      s.is_param = true;
      s.by_value = prm.by_value || proc.is_def_fn;
      std::string key = Checker::key_of(prm.name, s.type, prm.array);
      if (p.by_name.count(key)) fail(prm.pos, "parameter " + prm.name + " appears twice");
      c.add_symbol(p, s, key);
    }
    if (proc.is_function) {
      Symbol r;
      r.basic_name = proc.name;
      r.type = proc.result;
      p.result_symbol = c.add_symbol(p, r, "result " + proc.name);
      // The result symbol always takes the C++ name "result", replacing the unique spelling
      // add_symbol chose.
      p.symbols[p.result_symbol].cpp_name = "result";
    }
  }
  // The main module is checked first, with the module maps. Each procedure then starts with its
  // local AS and record maps rebuilt from its parameters alone.
  c.as_declared = &c.as_declared_main;
  c.procedure(c.out.main, false);
  for (auto& p : c.out.procs) {
    c.as_declared_local.clear();
    c.records_local.clear();
    for (const Param& prm : p.proc->params) {
      if (prm.type != Type::none) c.as_declared_local[prm.name] = prm.type;
      if (!prm.record.empty()) c.records_local[prm.name] = prm.record;
    }
    c.as_declared = &c.as_declared_local;
    c.procedure(p, false);
  }
  // The symbol tables are complete once every body has been walked, so the whole result is moved
  // out.
  return std::move(c.out);
}
