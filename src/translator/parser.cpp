/*
 * Turns a token vector into a Program by recursive descent. parse sets the defaults; block reads
 * statements until a stop test holds; statement dispatches on the leading token; and each
 * statement method builds a Stmt and appends it to the Block it is handed. Expressions descend a
 * chain of methods, one per precedence level, from IMP down to primary. All methods share several
 * pieces of state: the cursor at, the nesting counter depth checked against MAX_NESTING, the
 * current BASIC line number, pending_next for NEXT lists that close several loops, and current
 * with statement_ids, which switch to each SUB, FUNCTION or DEF FN while its body is read. Errors
 * are reported through fail with the position of the offending token.
 */
#include "parser.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "operations.h"

namespace {

// Holds references to the input and the state the parse methods share. parse builds one and moves
// its Program out once the whole file has been read.
struct Parser {
  Parser(const SourceFile& f, const std::vector<Token>& t) : file(f), toks(t) {}
  const SourceFile& file;
  // Both references are held, not copied, so the file and tokens must outlive the Parser. toks
  // must hold at least one token, because peek and next clamp to toks.size() - 1. Also, block
  // stops only on an end_of_file token, so the last token is expected to have that kind.
  const std::vector<Token>& toks;
  // Index of the next unread token. Only next advances it, and statement moves it back once to
  // retry a name as a SUB call.
  size_t at = 0;
  // Current nesting of expressions and blocks. enter raises it and leave lowers it, so every enter
  // on a path that does not fail needs a matching leave.
  int depth = 0;
  int32_t line_number = 0;       // the number of the current line, 0 when it has none
  std::vector<std::string> pending_next;  // NEXT i, j: names left for the enclosing loops
  // The result under construction. DATA items, labels, records, procedures and DEFtype letters are
  // written straight into it rather than into the Block being filled.
  Program program;
  // The procedure whose body is being read, or &program.main at top level. procedure and
  // def_statement refuse to start a new one unless this is main.
  Procedure* current = nullptr;
  // Counter behind Stmt::id. procedure and def_statement save it and reset it to 0, so a body's
  // first statement gets id 1, then restore it afterwards so main's numbering continues past each
  // procedure.
  int32_t statement_ids = 0;

  // Looking past the end returns the last token instead of reading out of range, so lookahead such
  // as is_kw("IF", 1) is harmless at the end of the file.
  const Token& peek(size_t ahead = 0) const { return toks[std::min(at + ahead, toks.size() - 1)]; }
  // Returns the token under the cursor and advances, except on the last token, where the cursor
  // stays put. With three tokens and at == 2, every call returns toks[2].
  const Token& next() { return toks[at < toks.size() - 1 ? at++ : at]; }
  // The first byte decides most comparisons without measuring the word.
  static bool spelled(const std::string& text, const char* word) {
    // On an empty text, text[0] is the string's terminating null, so no length test is needed
    // before it.
    return text[0] == word[0] && text == word;
  }
  // Requires the keyword kind as well as the spelling, so a name token spelled like a keyword
  // never matches; is_op likewise requires an operator token.
  bool is_kw(const char* word, size_t ahead = 0) const {
    const Token& t = peek(ahead);
    return t.kind == Tok::keyword && spelled(t.text, word);
  }
  bool is_op(const char* op, size_t ahead = 0) const {
    const Token& t = peek(ahead);
    return t.kind == Tok::op && spelled(t.text, op);
  }
  // Consumes the token only on a match, so optional clauses are written as accept calls that
  // simply fall through when the clause is absent.
  bool accept_kw(const char* word) {
    if (!is_kw(word)) return false;
    next();
    return true;
  }
  bool accept_op(const char* op) {
    if (!is_op(op)) return false;
    next();
    return true;
  }
  // Wording for error messages: structural tokens get a phrase, numbers get their text, and
  // everything else gets its text in quotes.
  static std::string describe(const Token& t) {
    switch (t.kind) {
      case Tok::end_of_file: return "the end of the file";
      case Tok::end_of_line: return "the end of the line";
      case Tok::colon: return "':'";
      case Tok::string: return "a string";
      case Tok::number: return "the number " + t.text;
      default: return "'" + t.text + "'";
    }
  }
  // Reports at the unconsumed token. For example, expect_op(")") after "(1" at the end of a line
  // gives "expected ')', found the end of the line".
  [[noreturn]] void expected(const std::string& what) {
    fail(peek().pos, "expected " + what + ", found " + describe(peek()));
  }
  void expect_kw(const char* word) {
    if (!accept_kw(word)) expected(word);
  }
  void expect_op(const char* op) {
    if (!accept_op(op)) expected(std::string("'") + op + "'");
  }
  // ELSE counts as an end so that the statements of a one-line IF branch stop before the ELSE that
  // follows them.
  bool at_statement_end() const {
    Tok k = peek().kind;
    return k == Tok::end_of_line || k == Tok::colon || k == Tok::end_of_file || is_kw("ELSE");
  }
  void expect_statement_end() {
    if (!at_statement_end()) expected("the end of the statement");
  }
  // Consumes and returns a name token; any other kind of token fails without being consumed.
  std::string expect_name(const char* what) {
    if (peek().kind != Tok::name) expected(what);
    return next().text;
  }
  // Caps recursion. Each expression, NOT, sign, parenthesized group and block body raises depth,
  // and going past MAX_NESTING reports the position instead of recursing further.
  void enter(SourcePos pos) {
    if (++depth > MAX_NESTING) fail(pos, "nested more than " + std::to_string(MAX_NESTING) + " levels deep");
  }
  void leave() { depth--; }

  // Fills the fields every statement shares. line is the BASIC line number while the current line
  // has one, else the source line of pos. id counts up from statement_ids, so ids are unique
  // within one procedure body.
  StmtP make(StmtKind kind, SourcePos pos) {
    auto s = std::make_unique<Stmt>();
    s->kind = kind;
    s->pos = pos;
    s->line = line_number ? line_number : pos.line;
    s->id = ++statement_ids;
    return s;
  }

  // ---- Expressions ------------------------------------------------------------------------
  ExprP node(ExprKind kind, SourcePos pos, std::string name = "") {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->pos = pos;
    e->name = std::move(name);
    return e;
  }
  // args[0] is the left operand, args[1] the right, and name holds the operator text.
  ExprP binary(std::string op, ExprP a, ExprP b, SourcePos pos) {
    ExprP e = node(ExprKind::binary, pos, std::move(op));
    e->args.push_back(std::move(a));
    e->args.push_back(std::move(b));
    return e;
  }

  // The single entry point for a full expression. The enter here makes each nested argument list
  // or subscript count as one level of depth.
  ExprP expression() {
    enter(peek().pos);
    ExprP e = imp_level();
    leave();
    return e;
  }
  // Precedence from loosest to tightest: IMP, EQV, XOR, OR, AND, NOT, comparisons, + and -, MOD,
  // \, * and /, unary sign, ^. Each binary level loops, so operators of one level group from the
  // left: a IMP b IMP c becomes (a IMP b) IMP c.
  ExprP imp_level() {
    ExprP e = eqv_level();
    while (is_kw("IMP")) {
      SourcePos p = next().pos;
      e = binary("IMP", std::move(e), eqv_level(), p);
    }
    return e;
  }
  ExprP eqv_level() {
    ExprP e = xor_level();
    while (is_kw("EQV")) {
      SourcePos p = next().pos;
      e = binary("EQV", std::move(e), xor_level(), p);
    }
    return e;
  }
  ExprP xor_level() {
    ExprP e = or_level();
    while (is_kw("XOR")) {
      SourcePos p = next().pos;
      e = binary("XOR", std::move(e), or_level(), p);
    }
    return e;
  }
  ExprP or_level() {
    ExprP e = and_level();
    while (is_kw("OR")) {
      SourcePos p = next().pos;
      e = binary("OR", std::move(e), and_level(), p);
    }
    return e;
  }
  ExprP and_level() {
    ExprP e = not_level();
    while (is_kw("AND")) {
      SourcePos p = next().pos;
      e = binary("AND", std::move(e), not_level(), p);
    }
    return e;
  }
  // NOT sits below the comparisons, so NOT a = b parses as NOT (a = b). Its operand is read by
  // not_level again, so NOT NOT x nests, with each level counted by enter.
  ExprP not_level() {
    if (is_kw("NOT")) {
      SourcePos p = next().pos;
      enter(p);
      ExprP e = node(ExprKind::unary, p, "NOT");
      e->args.push_back(not_level());
      leave();
      return e;
    }
    return relation();
  }
  // Comparisons loop like the other levels, so a < b = c becomes (a < b) = c.
  ExprP relation() {
    ExprP e = additive();
    for (;;) {
      const Token& t = peek();
      if (t.kind == Tok::op && (t.text == "=" || t.text == "<>" || t.text == "<" || t.text == ">" ||
                                t.text == "<=" || t.text == ">=")) {
        std::string op = t.text;
        SourcePos p = next().pos;
        e = binary(op, std::move(e), additive(), p);
      } else {
        return e;
      }
    }
  }
  // MOD binds tighter than + and -, so 7 + 8 MOD 3 becomes 7 + (8 MOD 3).
  ExprP additive() {
    ExprP e = mod_level();
    while (is_op("+") || is_op("-")) {
      std::string op = peek().text;
      SourcePos p = next().pos;
      e = binary(op, std::move(e), mod_level(), p);
    }
    return e;
  }
  ExprP mod_level() {
    ExprP e = int_div();
    while (is_kw("MOD")) {
      SourcePos p = next().pos;
      e = binary("MOD", std::move(e), int_div(), p);
    }
    return e;
  }
  ExprP int_div() {
    ExprP e = multiplicative();
    while (is_op("\\")) {
      SourcePos p = next().pos;
      e = binary("\\", std::move(e), multiplicative(), p);
    }
    return e;
  }
  ExprP multiplicative() {
    ExprP e = negation();
    while (is_op("*") || is_op("/")) {
      std::string op = peek().text;
      SourcePos p = next().pos;
      e = binary(op, std::move(e), negation(), p);
    }
    return e;
  }
  // A sign applies to the whole power that follows, because its operand is read through negation
  // and then power: -2 ^ 2 becomes -(2 ^ 2). A leading + is dropped. A - before a plain literal is
  // folded into the literal; any other operand gets a unary "-" node.
  ExprP negation() {
    if (is_op("-") || is_op("+")) {
      std::string op = peek().text;
      SourcePos p = next().pos;
      enter(p);
      ExprP inner = negation();
      leave();
      if (op == "+") return inner;
      // Only number nodes whose text has no '&' are folded; any number node whose text has an '&'
      // keeps a unary minus node like any other operand.
      if (inner->kind == ExprKind::number && inner->text.find_first_of("&") == std::string::npos) {
        // A negative literal: -32768 is an INTEGER, as written.
        Token t;
        t.value = -inner->value;
        t.text = "-" + inner->text;
        // The suffix character is carried over, so -5! stays SINGLE and -5# stays DOUBLE whatever
        // the value's range.
        char last = inner->text.empty() ? 0 : inner->text.back();
        t.suffix = (last == '%' || last == '&' || last == '!' || last == '#') ? last : 0;
        // The literal counts as whole when it was INTEGER or LONG, or when it was DOUBLE with no
        // '.', exponent or D in its text, as a whole number beyond the LONG range is.
        t.integral = inner->type == Type::integer || inner->type == Type::long_ ||
                     (inner->type == Type::double_ && t.text.find_first_of(".EeDd") == std::string::npos);
        // A D exponent without a suffix forces DOUBLE, so -1D3 is DOUBLE even though its single
        // digit would fit a SINGLE.
        if (inner->text.find_first_of("Dd") != std::string::npos && !t.suffix) t.suffix = '#';
        inner->value = t.value;
        inner->text = t.text;
        inner->type = literal_type(t);
        return inner;
      }
      ExprP e = node(ExprKind::unary, p, "-");
      e->args.push_back(std::move(inner));
      return e;
    }
    return power();
  }
  // The right operand of ^ is a primary, or a signed primary read through negation_of_power. The
  // loop groups from the left, so 2 ^ 3 ^ 2 becomes (2 ^ 3) ^ 2.
  ExprP power() {
    ExprP e = primary();
    while (is_op("^")) {
      SourcePos p = next().pos;
      ExprP right;
      if (is_op("-") || is_op("+")) {
        right = negation_of_power();
      } else {
        right = primary();
      }
      e = binary("^", std::move(e), std::move(right), p);
    }
    return e;
  }
  // 2 ^ -1: the exponent may carry its own sign.
  ExprP negation_of_power() {
    // Called with the cursor on the sign. Unlike negation, it never folds a literal: 2 ^ -1 gives
    // ^(2, -(1)), and 2 ^ --1 nests two unary minus nodes.
    std::string op = peek().text;
    SourcePos p = next().pos;
    enter(p);
    ExprP inner = is_op("-") || is_op("+") ? negation_of_power() : primary();
    leave();
    if (op == "+") return inner;
    ExprP e = node(ExprKind::unary, p, "-");
    e->args.push_back(std::move(inner));
    return e;
  }
  // Nothing is consumed when no "(" follows, so a name or built-in without parentheses gets no
  // arguments. With allow_empty_parens, "()" is accepted and marked in empty_parens. Without it,
  // as for built-ins, a ")" straight after "(" fails inside expression.
  void argument_list(Expr& e, bool allow_empty_parens) {
    if (!accept_op("(")) return;
    if (allow_empty_parens && accept_op(")")) {
      e.empty_parens = true;
      return;
    }
    do {
      e.args.push_back(expression());
    } while (accept_op(","));
    expect_op(")");
  }
  // Tries literals, strings, parenthesized groups, names and then the built-ins, in that order.
  // Any other token ends in "expected an expression".
  ExprP primary() {
    const Token& t = peek();
    SourcePos p = t.pos;
    if (t.kind == Tok::number) {
      next();
      ExprP e = node(ExprKind::number, p);
      e->value = t.value;
      e->text = t.text;
      e->type = literal_type(t);
      return e;
    }
    // A string token with suffix 'D' is the raw text of a DATA statement rather than a string
    // literal, so it falls through to the error here.
    if (t.kind == Tok::string && t.suffix != 'D') {
      next();
      ExprP e = node(ExprKind::string, p);
      e->text = t.text;
      e->type = Type::string;
      return e;
    }
    if (accept_op("(")) {
      enter(p);
      ExprP e = expression();
      leave();
      expect_op(")");
      // The grouping itself is already in the tree's shape; parenthesized only records that
      // parentheses were written.
      e->parenthesized = true;
      return e;
    }
    if (t.kind == Tok::name) {
      std::string name = next().text;
      // A name starting with FN and longer than two characters becomes an fn_call node, as FNA(1)
      // does, while FN alone stays a variable. Either may be followed by an argument list and
      // field accesses.
      ExprP e = node(name.rfind("FN", 0) == 0 && name.size() > 2 ? ExprKind::fn_call : ExprKind::variable, p, name);
      argument_list(*e, true);
      return members(std::move(e));
    }
    // INPUT$ is parsed separately from the table so its second argument may carry a file '#':
    // INPUT$(5, #1) gives two arguments, 5 and 1.
    if (t.kind == Tok::keyword && t.text == "INPUT$") {
      ExprP e = node(ExprKind::builtin, next().pos, "INPUT$");
      expect_op("(");
      e->args.push_back(expression());
      if (accept_op(",")) {
        accept_op("#");
        e->args.push_back(expression());
      }
      expect_op(")");
      return e;
    }
    // A keyword with a function entry in the operation table. Its parentheses are optional, so
    // INKEY$ or TIMER written with no list gets no arguments.
    if (t.kind == Tok::keyword && find_function(t.text)) {
      std::string name = next().text;
      ExprP e = node(ExprKind::builtin, p, name);
      argument_list(*e, false);
      return e;
    }
    // LBOUND and UBOUND have no table entry, so they are accepted here by name.
    if (t.kind == Tok::keyword && (t.text == "LBOUND" || t.text == "UBOUND")) {
      std::string name = next().text;
      ExprP e = node(ExprKind::builtin, p, name);
      argument_list(*e, false);
      return e;
    }
    // The argument is read as an assignable target, so it must be a variable, element or field
    // rather than a general expression.
    if (t.kind == Tok::keyword && t.text == "VARPTR$") {  // VARPTR$(variable)
      ExprP e = node(ExprKind::builtin, next().pos, "VARPTR$");
      expect_op("(");
      e->args.push_back(target());
      expect_op(")");
      return e;
    }
    // ERR and ERL take no argument list.
    if (t.kind == Tok::keyword && (t.text == "ERR" || t.text == "ERL")) {
      next();
      return node(ExprKind::builtin, p, t.text);
    }
    expected("an expression");
  }
  // a(1).x.y: fields of a record element.
  ExprP members(ExprP e) {
    // Each ".name" wraps the expression read so far, so a(1).x.y becomes member y of member x of
    // a(1). A dot not followed by a name is left unconsumed.
    while (is_op(".") && peek(1).kind == Tok::name) {
      SourcePos p = next().pos;
      ExprP m = node(ExprKind::member, p, next().text);
      m->args.push_back(std::move(e));
      e = std::move(m);
    }
    return e;
  }
  static Type literal_type(const Token& t) {
    // A suffix decides the type outright. A literal the token marks integral takes the narrowest
    // type that fits: 40000 is LONG, 3000000000 DOUBLE. Other literals are SINGLE by default: 1.5
    // is SINGLE, while 3.14159265, with nine digits, is DOUBLE.
    switch (t.suffix) {
      case '%': return Type::integer;
      case '&': return Type::long_;
      case '!': return Type::single;
      case '#': return Type::double_;
      default: break;
    }
    if (t.integral) {
      if (t.value >= -32768 && t.value <= 32767) return Type::integer;
      if (t.value >= -2147483648.0 && t.value <= 2147483647.0) return Type::long_;
      return Type::double_;
    }
    // More than seven digits, or a value a SINGLE cannot hold, make a DOUBLE literal.
    size_t digits = 0;
    for (char c : t.text) {
      if (c == 'E' || c == 'e' || c == 'D' || c == 'd') break;
      if (std::isdigit(static_cast<unsigned char>(c))) digits++;
    }
    if (digits > 7 || std::fabs(t.value) > 3.402823e38) return Type::double_;
    return Type::single;
  }

  // A variable that can be assigned: a name, an element, a field.
  ExprP target() {
    // Only a name can start a target. Subscripts, or "()" for a whole array, and field accesses
    // follow as in primary, but a name beginning with FN stays a variable here.
    if (peek().kind != Tok::name) expected("a variable");
    SourcePos p = peek().pos;
    ExprP e = node(ExprKind::variable, p, next().text);
    argument_list(*e, true);
    return members(std::move(e));
  }

  // ---- Statements -------------------------------------------------------------------------
  // A run of statements until `done` holds at the start of a statement (or the file ends).
  Block block(const std::function<bool()>& done) {
    // Each pass skips separators, reads a line number or label when the token opens a line, and
    // only then checks done, at the start of a statement. So a stop word such as WEND is
    // recognised only where a statement could begin. A non-empty pending_next makes every
    // enclosing block return at once, handing the remaining loop names to the FOR statements
    // outside.
    Block out;
    for (;;) {
      while (peek().kind == Tok::colon || peek().kind == Tok::end_of_line) {
        // An end of line clears the line number, so statements on unnumbered lines take their
        // source line in make.
        if (peek().kind == Tok::end_of_line) line_number = 0;
        next();
      }
      if (peek().kind == Tok::end_of_file) return out;
      // line_head runs before the stop test, so a numbered line holding only NEXT or END IF still
      // places its label statement in this block.
      if (peek().line_start) line_head(out);
      while (peek().kind == Tok::colon) next();
      // A line holding only a label loops back here, so the next line gets its own line_head call.
      if (peek().kind == Tok::end_of_line || peek().kind == Tok::end_of_file) continue;
      if (!pending_next.empty() || done()) return out;
      statement(out);
    }
  }

  // A line number or a label at the start of a line.
  void line_head(Block& out) {
    const Token& t = peek();
    if (t.kind == Tok::number) {
      if (!t.integral || t.suffix || t.value < 0 || t.value > 4294967295.0)
        fail(t.pos, "line number must be a whole number from 0 to 4294967295");
      line_number = int32_t(std::min(t.value, 2147483647.0));
      StmtP s = make(StmtKind::label, t.pos);
      s->name = t.text;
      s->line = line_number;
      next();
      // A numbered line that is empty or only a remark still runs as a statement of its own.
      s->flag = peek().kind == Tok::end_of_line || peek().kind == Tok::end_of_file;
      // Pairs the label with the count of DATA items seen so far, which is the index the first
      // DATA item at or after this label will get.
      program.data_labels.emplace_back(s->name, int32_t(program.data_items.size()));
      out.push_back(std::move(s));
      return;
    }
    // A name followed by a colon at the start of a line is a label, and both tokens are consumed.
    // A name elsewhere, or one without the colon, is left for statement.
    if (t.kind == Tok::name && peek(1).kind == Tok::colon) {
      StmtP s = make(StmtKind::label, t.pos);
      s->name = t.text;
      next();
      next();
      program.data_labels.emplace_back(s->name, int32_t(program.data_items.size()));
      out.push_back(std::move(s));
    }
  }

  // Statements up to the end of the line or an ELSE (the branches of a one-line IF).
  Block inline_statements() {
    Block out;
    // A bare number where a statement would start becomes a GOTO, so IF x THEN 100 ELSE 200 yields
    // two GOTO statements. Statements are chained by colons. The run ends at the end of the line,
    // at ELSE, or after a statement not followed by a colon, leaving that token for if_statement.
    for (;;) {
      if (peek().kind == Tok::number) {  // THEN 100, ELSE 200
        StmtP s = make(StmtKind::goto_, peek().pos);
        s->targets.push_back(peek().text);
        s->target_pos.push_back(peek().pos);
        next();
        out.push_back(std::move(s));
      } else {
        statement(out);
      }
      if (peek().kind == Tok::colon) {
        while (peek().kind == Tok::colon) next();
        if (peek().kind == Tok::end_of_line || peek().kind == Tok::end_of_file || is_kw("ELSE")) return out;
        continue;
      }
      return out;
    }
  }

  // Dispatches on the first token. A name starts an assignment or a SUB call; a keyword picks a
  // statement method; and keywords no method claims fall through to generic_statement and the
  // operation table.
  void statement(Block& out) {
    const Token& t = peek();
    SourcePos p = t.pos;
    if (t.kind == Tok::name) {
      // Assignment without LET, or a SUB call without CALL.
      if (is_op("=", 1) || is_op("(", 1) || is_op(".", 1) || program_has_sub(t.text) == false) {
        if (!is_op("=", 1) && !is_op("(", 1) && !is_op(".", 1)) {
          sub_call(out, p, false);
          return;
        }
        // Assignment is tried first. If the target is not followed by =, the cursor returns to
        // save and the same tokens are read as a call. For example, Foo (1), 2 becomes a call of
        // Foo with the arguments (1) and 2.
        size_t save = at;
        ExprP lhs = target();
        if (accept_op("=")) {
          StmtP s = make(StmtKind::assign, p);
          s->args.push_back(std::move(lhs));
          s->args.push_back(expression());
          expect_statement_end();
          out.push_back(std::move(s));
          return;
        }
        at = save;
      }
      sub_call(out, p, false);
      return;
    }
    if (t.kind != Tok::keyword) expected("a statement");
    std::string kw = t.text;
    if (kw == "LET") {
      next();
      return assignment(out, make(StmtKind::assign, p));
    }
    // MID$ followed by ( is the assigning form. Its args are the target, the start, the length
    // (null when left out) and the value: MID$(a$, 2) = "x" gives [a$, 2, null, "x"].
    if (kw == "MID$" && is_op("(", 1)) {
      next();
      StmtP s = make(StmtKind::mid_assign, p);
      expect_op("(");
      s->args.push_back(target());
      expect_op(",");
      s->args.push_back(expression());
      if (accept_op(",")) s->args.push_back(expression());
      else s->args.push_back(nullptr);
      expect_op(")");
      expect_op("=");
      s->args.push_back(expression());
      out.push_back(std::move(s));
      return;
    }
    // The keyword is consumed here, so every method below starts at the token after it, while p
    // still marks the keyword.
    next();
    if (kw == "PRINT") return print(out, p);
    if (kw == "OPEN") return open_statement(out, p);
    if (kw == "FIELD" || kw == "GET" || kw == "PUT" || kw == "LOCK" || kw == "UNLOCK" || kw == "LSET" ||
        kw == "RSET")
      return record_statement(out, p, kw);
    // KEY without a parenthesis, POKE and SEEK take exactly two arguments; KEY(n) is the event
    // switch handled next.
    if ((kw == "KEY" && !is_op("(")) || kw == "POKE" || kw == "SEEK")
      return exact_statement(out, p, kw);
    if (kw == "KEY" && is_op("(")) {  // KEY(n) ON / OFF / STOP
      next();
      StmtP s = make(StmtKind::key_switch, p);
      s->args.push_back(expression());
      expect_op(")");
      if (!(is_kw("ON") || is_kw("OFF") || is_kw("STOP"))) expected("ON, OFF or STOP");
      s->name = next().text;
      expect_statement_end();
      out.push_back(std::move(s));
      return;
    }
    // LINE INPUT and VIEW PRINT fall through: the first reaches input_statement, the second
    // generic_statement through its "VIEW PRINT" table entry.
    if (kw == "PSET" || kw == "PRESET" || kw == "CIRCLE" || kw == "PAINT" ||
        (kw == "LINE" && !is_kw("INPUT")) || kw == "VIEW" || kw == "WINDOW") {
      if (!(kw == "VIEW" && is_kw("PRINT"))) return graphics_statement(out, p, kw);
    }
    if (kw == "CLOSE") {
      StmtP s = make(StmtKind::close, p);
      // A bare CLOSE yields no arguments, and each number may carry its own '#': CLOSE #1, 2 gives
      // [1, 2].
      while (!at_statement_end()) {
        accept_op("#");
        s->args.push_back(expression());
        if (!accept_op(",")) break;
      }
      expect_statement_end();
      out.push_back(std::move(s));
      return;
    }
    if (kw == "WRITE") {
      // args[0] is the file number, with file set to 1, or null when no '#' is written; the values
      // follow. A file number must be followed by a comma unless the statement ends there.
      StmtP s = make(StmtKind::write, p);
      if (accept_op("#")) {
        s->file = 1;
        s->args.push_back(expression());
        if (!at_statement_end()) expect_op(",");
      } else {
        s->args.push_back(nullptr);
      }
      while (!at_statement_end()) {
        s->args.push_back(expression());
        if (!accept_op(",")) break;
      }
      expect_statement_end();
      out.push_back(std::move(s));
      return;
    }
    if (kw == "IF") return if_statement(out, p);
    if (kw == "FOR") return for_statement(out, p);
    // NEXT, WEND and LOOP are consumed by the loop parsers, whose blocks stop before them, so
    // reaching one here means no open loop is waiting for it.
    if (kw == "NEXT") fail(p, "NEXT without FOR");
    if (kw == "WHILE") return while_statement(out, p);
    if (kw == "WEND") fail(p, "WEND without WHILE");
    if (kw == "DO") return do_statement(out, p);
    if (kw == "LOOP") fail(p, "LOOP without DO");
    if (kw == "SELECT") return select_statement(out, p);
    if (kw == "GOTO" || kw == "GOSUB") {
      StmtP s = make(kw == "GOTO" ? StmtKind::goto_ : StmtKind::gosub, p);
      label_ref(*s);
      out.push_back(std::move(s));
      return;
    }
    if (kw == "RETURN") {
      StmtP s = make(StmtKind::return_, p);
      if (!at_statement_end()) label_ref(*s);
      out.push_back(std::move(s));
      return;
    }
    if (kw == "ON") return on_statement(out, p);
    // END IF, END SUB and the like are consumed by their block parsers, so a word after END here
    // has no open block. Only a bare END becomes a statement.
    if (kw == "END") {
      if (!at_statement_end()) {
        const Token& w = peek();
        fail(w.pos, "END " + w.text + " without its block");
      }
      out.push_back(make(StmtKind::end, p));
      return;
    }
    if (kw == "STOP" || kw == "SYSTEM") {
      out.push_back(make(kw == "STOP" ? StmtKind::stop : StmtKind::system, p));
      return;
    }
    if (kw == "EXIT") {
      StmtP s = make(StmtKind::exit_, p);
      // The block kind is kept in name as written, so EXIT FOR stores "FOR".
      if (!(is_kw("FOR") || is_kw("DO") || is_kw("SUB") || is_kw("FUNCTION") || is_kw("DEF")))
        expected("FOR, DO, SUB, FUNCTION or DEF after EXIT");
      s->name = next().text;
      out.push_back(std::move(s));
      return;
    }
    // The position passed is that of the SUB's name, the token after CALL.
    if (kw == "CALL") return sub_call(out, peek().pos, true);
    if (kw == "DIM" || kw == "REDIM" || kw == "STATIC" || kw == "SHARED") return dim_statement(out, p, kw);
    if (kw == "CONST") return const_statement(out, p);
    if (kw == "ERASE") {
      StmtP s = make(StmtKind::erase, p);
      do {
        s->targets.push_back(expect_name("an array name"));
      } while (accept_op(","));
      out.push_back(std::move(s));
      return;
    }
    if (kw == "SWAP") {
      StmtP s = make(StmtKind::swap, p);
      s->args.push_back(target());
      expect_op(",");
      s->args.push_back(target());
      out.push_back(std::move(s));
      return;
    }
    if (kw == "INPUT") return input_statement(out, p, false);
    if (kw == "LINE" && is_kw("INPUT")) {
      next();
      return input_statement(out, p, true);
    }
    if (kw == "DATA") {
      data_statement(p);
      out.push_back(make(StmtKind::noop, p));
      return;
    }
    if (kw == "READ") {
      StmtP s = make(StmtKind::read, p);
      do {
        s->args.push_back(target());
      } while (accept_op(","));
      out.push_back(std::move(s));
      return;
    }
    if (kw == "RESTORE") {
      StmtP s = make(StmtKind::restore, p);
      if (!at_statement_end()) label_ref(*s);
      out.push_back(std::move(s));
      return;
    }
    if (kw == "RESUME") {
      StmtP s = make(StmtKind::resume, p);
      if (accept_kw("NEXT")) s->name = "NEXT";
      else if (!at_statement_end()) label_ref(*s);
      out.push_back(std::move(s));
      return;
    }
    if (kw == "ERROR") {
      StmtP s = make(StmtKind::error, p);
      s->args.push_back(expression());
      out.push_back(std::move(s));
      return;
    }
    if (kw == "RANDOMIZE") {
      StmtP s = make(StmtKind::randomize, p);
      if (!at_statement_end()) s->args.push_back(expression());
      out.push_back(std::move(s));
      return;
    }
    if (kw == "OPTION") {
      expect_kw("BASE");
      StmtP s = make(StmtKind::option_base, p);
      if (peek().kind != Tok::number || (peek().value != 0 && peek().value != 1)) expected("0 or 1 after OPTION BASE");
      s->id = int32_t(next().value);
      out.push_back(std::move(s));
      return;
    }
    // Each letter range fills deftype indexed by the letter's offset from 'A', so DEFINT I-N sets
    // entries 8 to 13. A reversed range such as N-I, or a name longer than one letter, fails. No
    // statement is added to out.
    if (kw == "DEFINT" || kw == "DEFLNG" || kw == "DEFSNG" || kw == "DEFDBL" || kw == "DEFSTR") {
      Type ty = kw == "DEFINT" ? Type::integer : kw == "DEFLNG" ? Type::long_ : kw == "DEFSNG" ? Type::single
              : kw == "DEFDBL" ? Type::double_ : Type::string;
      do {
        std::string a = expect_name("a letter");
        std::string b = a;
        if (accept_op("-")) b = expect_name("a letter");
        if (a.size() != 1 || b.size() != 1 || b[0] < a[0]) fail(p, "letter range expected after " + kw);
        for (char c = a[0]; c <= b[0]; c++) program.deftype[c - 'A'] = ty;
      } while (accept_op(","));
      return;
    }
    // DECLARE lines add nothing: every token up to the end of the line is skipped.
    if (kw == "DECLARE") {
      while (!(peek().kind == Tok::end_of_line || peek().kind == Tok::end_of_file)) next();
      return;
    }
    // SUB, FUNCTION, DEF FN and TYPE add nothing to out; they go into program.procedures or
    // program.records instead.
    if (kw == "SUB" || kw == "FUNCTION") return procedure(p, kw == "FUNCTION");
    if (kw == "DEF") return def_statement(out, p);
    if (kw == "TYPE") return type_statement(p);
    if (kw == "ELSE" || kw == "ELSEIF" || kw == "CASE") fail(p, kw + " without IF");
    generic_statement(out, p, kw);
  }

  bool program_has_sub(const std::string&) const { return false; }

  // Accepts a whole number or a name. targets and target_pos grow together, so ON x GOTO 10, 20
  // leaves two of each, in order.
  void label_ref(Stmt& s) {
    const Token& t = peek();
    if (t.kind == Tok::number && t.integral) {
      s.targets.push_back(t.text);
    } else if (t.kind == Tok::name) {
      s.targets.push_back(t.text);
    } else {
      expected("a line number or label");
    }
    s.target_pos.push_back(t.pos);
    next();
  }

  // With CALL, arguments come only inside parentheses, and CALL X() gives none; without CALL they
  // follow the name bare. For a name with a statement entry in the operation table, an empty slot
  // becomes null: SET_ALPHA 128, , c& gives [128, null, c&], and a trailing comma adds a final
  // null. For other names, every slot needs an expression.
  void sub_call(Block& out, SourcePos p, bool with_call) {
    StmtP s = make(StmtKind::call, p);
    s->name = expect_name("the name of a SUB");
    if (with_call) {
      if (accept_op("(")) {
        if (!accept_op(")")) {
          do {
            s->args.push_back(call_argument());
          } while (accept_op(","));
          expect_op(")");
        }
      }
    } else if (!at_statement_end()) {
      // A runtime operation's statement may leave arguments out: SET_ALPHA 128, , c&.
      bool operation = find_statement(s->name) != nullptr;
      do {
        s->args.push_back(operation && (is_op(",") || at_statement_end()) ? nullptr : call_argument());
      } while (accept_op(","));
    }
    expect_statement_end();
    out.push_back(std::move(s));
  }
  // An argument: a() passes the whole array.
  ExprP call_argument() {
    // A name followed directly by () passes a whole array. Unlike primary, this always builds a
    // variable node, even for a name starting with FN, and reads no field accesses after it.
    if (peek().kind == Tok::name && is_op("(", 1) && is_op(")", 2)) {
      SourcePos p = peek().pos;
      ExprP e = node(ExprKind::variable, p, next().text);
      next();
      next();
      e->empty_parens = true;
      return e;
    }
    return expression();
  }

  // After an optional #n (in args[0], with file set to 1) and an optional USING format (which
  // switches the kind to print_using), the rest is a list of items. Each item holds a value, TAB
  // or SPC in special with its argument, and the separator after it. PRINT a; b, gives a with ';'
  // and b with ','.
  void print(Block& out, SourcePos p) {
    StmtP s = make(StmtKind::print, p);
    if (accept_op("#")) {
      s->file = 1;
      s->args.push_back(expression());
      expect_op(",");
    }
    if (accept_kw("USING")) {
      s->kind = StmtKind::print_using;
      s->args.push_back(expression());
      if (!accept_op(";")) expect_op(",");
    }
    while (!at_statement_end()) {
      PrintItem item;
      if (is_op(";") || is_op(",")) {
        // A separator with no value before it becomes an item of its own, so PRINT ;; gives two
        // items with null values.
        item.sep = next().text[0];
      } else {
        if ((is_kw("TAB") || is_kw("SPC")) && is_op("(", 1)) {
          item.special = next().text;
          next();
          item.value = expression();
          expect_op(")");
        } else {
          item.value = expression();
        }
        if (is_op(";") || is_op(",")) item.sep = next().text[0];
        else if (!at_statement_end()) {
          s->items.push_back(std::move(item));
          continue;  // PRINT a b: items side by side print as with ';'
        }
      }
      s->items.push_back(std::move(item));
    }
    // flag records whether the list ends in a separator: it is set for PRINT a; and clear for
    // PRINT a and for a bare PRINT.
    s->flag = !s->items.empty() && s->items.back().sep != 0;
    out.push_back(std::move(s));
  }

  // Handles three forms: IF c GOTO label with an optional ELSE, the one-line THEN form, and the
  // block form when THEN ends the line. Each IfArm holds a condition (null for ELSE) and a body;
  // arms of the block form also record their line number.
  void if_statement(Block& out, SourcePos p) {
    StmtP s = make(StmtKind::if_, p);
    ExprP cond = expression();
    // IF c GOTO 100 becomes one arm whose body is a single GOTO, which carries the IF's position.
    if (accept_kw("GOTO")) {
      IfArm arm{std::move(cond), {}};
      StmtP g = make(StmtKind::goto_, p);
      label_ref(*g);
      arm.body.push_back(std::move(g));
      s->arms.push_back(std::move(arm));
      if (accept_kw("ELSE")) s->arms.push_back(IfArm{nullptr, inline_statements()});
      out.push_back(std::move(s));
      return;
    }
    expect_kw("THEN");
    if (peek().kind == Tok::end_of_line || peek().kind == Tok::end_of_file) {
      // The block form.
      enter(p);
      s->name = "block";
      // The stop test ends each arm's block at the next ELSEIF, ELSE or END IF, where the loop
      // below takes over.
      auto stop = [&] { return is_kw("ELSEIF") || is_kw("ELSE") || (is_kw("END") && is_kw("IF", 1)) || is_kw("ENDIF"); };
      s->arms.push_back(IfArm{std::move(cond), block(stop), s->line});
      for (;;) {
        if (is_kw("ELSEIF")) {
          // The ELSEIF's line is read before the keyword is consumed, from the current BASIC line
          // number or else the source line.
          int32_t number = line_number ? line_number : peek().pos.line;
          next();
          ExprP c = expression();
          expect_kw("THEN");
          s->arms.push_back(IfArm{std::move(c), block(stop), number});
        } else if (accept_kw("ELSE")) {
          s->arms.push_back(IfArm{nullptr, block(stop)});
        } else if (is_kw("END") && is_kw("IF", 1)) {
          next();
          next();
          break;
        } else {
          // Anything else, including the end of the file, where block also returns, means the
          // block form was never closed.
          fail(p, "IF without END IF");
        }
      }
      leave();
      out.push_back(std::move(s));
      return;
    }
    s->arms.push_back(IfArm{std::move(cond), inline_statements()});
    if (accept_kw("ELSE")) s->arms.push_back(IfArm{nullptr, inline_statements()});
    out.push_back(std::move(s));
  }

  void for_statement(Block& out, SourcePos p) {
    // args are the loop variable, the start, the end and, when flag is set, the STEP. The loop
    // ends at a NEXT; a NEXT listing several names closes this loop with the first name and leaves
    // the rest in pending_next for the enclosing FOR statements.
    StmtP s = make(StmtKind::for_, p);
    if (peek().kind != Tok::name) expected("the loop variable");
    SourcePos vp = peek().pos;
    s->args.push_back(node(ExprKind::variable, vp, next().text));
    expect_op("=");
    s->args.push_back(expression());
    expect_kw("TO");
    s->args.push_back(expression());
    if (accept_kw("STEP")) {
      s->args.push_back(expression());
      s->flag = true;
    }
    expect_statement_end();
    enter(p);
    s->body = block([&] { return is_kw("NEXT"); });
    leave();
    std::string var = s->args[0]->name;
    // Trace of FOR i ... FOR j ... NEXT j, i: the inner FOR reads [j, i], matches j and leaves
    // [i]. The outer loop's block then sees pending_next and returns, and the outer FOR finds i at
    // the front and removes it.
    if (!pending_next.empty()) {
      // end_line is the line of the NEXT that closed the loop, taken before anything is consumed.
      s->end_line = line_number ? line_number : peek().pos.line;
      if (pending_next.front() != var) fail(p, "NEXT " + pending_next.front() + " does not close FOR " + var);
      pending_next.erase(pending_next.begin());
    } else {
      // A block that returned with no NEXT ahead reached the end of the file.
      if (!is_kw("NEXT")) fail(p, "FOR without NEXT");
      s->end_line = line_number ? line_number : peek().pos.line;
      SourcePos np = next().pos;
      // A bare NEXT closes only this loop, and a NEXT with names must name this loop's variable
      // first.
      if (!at_statement_end()) {
        std::vector<std::string> names;
        do {
          names.push_back(expect_name("a loop variable"));
        } while (accept_op(","));
        if (names.front() != var) fail(np, "NEXT " + names.front() + " does not close FOR " + var);
        names.erase(names.begin());
        pending_next = names;
      }
    }
    out.push_back(std::move(s));
  }

  void while_statement(Block& out, SourcePos p) {
    // args[0] is the condition, and end_line is the line of the WEND.
    StmtP s = make(StmtKind::while_, p);
    s->args.push_back(expression());
    enter(p);
    s->body = block([&] { return is_kw("WEND"); });
    leave();
    s->end_line = line_number ? line_number : peek().pos.line;
    if (!accept_kw("WEND")) fail(p, "WHILE without WEND");
    out.push_back(std::move(s));
  }

  void do_statement(Block& out, SourcePos p) {
    // A condition may follow DO or LOOP, but not both. args[0] holds the condition when there is
    // one; flag marks it as written after DO, and until selects UNTIL over WHILE in either place.
    // A plain DO ... LOOP has no args.
    StmtP s = make(StmtKind::do_, p);
    if (is_kw("WHILE") || is_kw("UNTIL")) {
      s->until = next().text == "UNTIL";
      s->flag = true;
      s->args.push_back(expression());
    }
    enter(p);
    s->body = block([&] { return is_kw("LOOP"); });
    leave();
    s->end_line = line_number ? line_number : peek().pos.line;
    if (!accept_kw("LOOP")) fail(p, "DO without LOOP");
    if (is_kw("WHILE") || is_kw("UNTIL")) {
      if (s->flag) fail(peek().pos, "DO and LOOP cannot both have a condition");
      s->until = next().text == "UNTIL";
      s->args.push_back(expression());
    }
    out.push_back(std::move(s));
  }

  void select_statement(Block& out, SourcePos p) {
    // args[0] is the tested expression, and each CaseArm holds its position, line, tests and body.
    // Only labels may stand between SELECT CASE and the first CASE.
    expect_kw("CASE");
    StmtP s = make(StmtKind::select, p);
    s->args.push_back(expression());
    enter(p);
    auto stop = [&] { return is_kw("CASE") || (is_kw("END") && is_kw("SELECT", 1)); };
    Block before = block(stop);
    for (auto& st : before)
      if (st->kind != StmtKind::label) fail(st->pos, "statement before the first CASE");
    for (;;) {
      if (is_kw("CASE")) {
        CaseArm arm;
        arm.pos = next().pos;
        arm.line = line_number ? line_number : arm.pos.line;
        // CASE ELSE leaves tests empty. Otherwise tests are separated by commas: CASE IS >= 10, 1
        // TO 5, 7 gives an is test with op ">=", a range from 1 to 5, and a plain value 7.
        if (!accept_kw("ELSE")) {
          do {
            CaseTest test;
            if (accept_kw("IS")) {
              const Token& o = peek();
              // IS needs an operator token containing =, < or >, so IS + 1 fails.
              if (o.kind != Tok::op || o.text == "(" || o.text == ")" || o.text == "," || o.text.find_first_of("=<>") == std::string::npos)
                expected("a comparison after IS");
              test.kind = CaseTest::is;
              test.op = next().text;
              test.a = expression();
            } else {
              test.a = expression();
              if (accept_kw("TO")) {
                test.kind = CaseTest::range;
                test.b = expression();
              }
            }
            arm.tests.push_back(std::move(test));
          } while (accept_op(","));
        }
        arm.body = block(stop);
        s->cases.push_back(std::move(arm));
      } else if (is_kw("END") && is_kw("SELECT", 1)) {
        next();
        next();
        break;
      } else {
        fail(p, "SELECT CASE without END SELECT");
      }
    }
    leave();
    out.push_back(std::move(s));
  }

  void on_statement(Block& out, SourcePos p) {
    // There are three forms. ON ERROR GOTO takes a target, or 0, which leaves targets empty. ON
    // TIMER(n) or ON KEY(n) GOSUB takes one or two arguments in the parentheses. ON x GOTO or
    // GOSUB takes a list of targets, with the selector in args[0].
    if (accept_kw("ERROR")) {
      expect_kw("GOTO");
      StmtP s = make(StmtKind::on_error, p);
      // Only the number 0 means no target; any other number, or a name, goes through label_ref.
      if (peek().kind == Tok::number && peek().value == 0) next();
      else label_ref(*s);
      out.push_back(std::move(s));
      return;
    }
    if (is_kw("TIMER") || is_kw("KEY")) {
      StmtP s = make(is_kw("TIMER") ? StmtKind::on_timer : StmtKind::on_key, p);
      next();
      expect_op("(");
      s->args.push_back(expression());
      if (accept_op(",")) s->args.push_back(expression());
      expect_op(")");
      expect_kw("GOSUB");
      label_ref(*s);
      out.push_back(std::move(s));
      return;
    }
    ExprP selector = expression();
    bool go_sub = false;
    if (accept_kw("GOSUB")) go_sub = true;
    else expect_kw("GOTO");
    StmtP s = make(go_sub ? StmtKind::on_gosub : StmtKind::on_goto, p);
    s->args.push_back(std::move(selector));
    do {
      label_ref(*s);
    } while (accept_op(","));
    out.push_back(std::move(s));
  }

  // Each bound is a (lower, upper) pair with a null lower when only the upper is written: DIM
  // a(10, 1 TO 5) gives (null, 10) and (1, 5). Writing a() sets has_bounds with no bounds.
  DimItem dim_item(bool with_bounds) {
    DimItem d;
    d.pos = peek().pos;
    d.name = expect_name("a variable name");
    if (with_bounds && accept_op("(")) {
      d.has_bounds = true;
      if (!accept_op(")")) {
        do {
          ExprP a = expression();
          if (accept_kw("TO")) d.bounds.emplace_back(std::move(a), expression());
          else d.bounds.emplace_back(nullptr, std::move(a));
        } while (accept_op(","));
        expect_op(")");
      }
    }
    if (accept_kw("AS")) as_type(d.type, d.record, &d.fixed_length);
    return d;
  }
  // Sets type for a built-in type keyword, or record for a record type's name, leaving the other
  // untouched. STRING * n is allowed only when fixed_length is given and n is a whole number from
  // 1 to 32767; parameters and FUNCTION results pass null.
  void as_type(Type& type, std::string& record, int32_t* fixed_length) {
    const Token& t = peek();
    if (t.kind == Tok::keyword) {
      if (t.text == "INTEGER") type = Type::integer;
      else if (t.text == "LONG") type = Type::long_;
      else if (t.text == "SINGLE") type = Type::single;
      else if (t.text == "DOUBLE") type = Type::double_;
      else if (t.text == "STRING") type = Type::string;
      else expected("a type");
      next();
      if (type == Type::string && accept_op("*")) {
        if (!fixed_length) fail(peek().pos, "a fixed-length string is not allowed here");
        if (peek().kind != Tok::number || !peek().integral || peek().value < 1 || peek().value > 32767)
          expected("a length from 1 to 32767");
        *fixed_length = int32_t(next().value);
      }
      return;
    }
    if (t.kind == Tok::name) {
      record = next().text;
      return;
    }
    expected("a type");
  }

  void dim_statement(Block& out, SourcePos p, const std::string& kw) {
    // shared is set both for the SHARED statement itself and for DIM SHARED or REDIM SHARED. name
    // keeps the keyword because DIM, STATIC and SHARED share one kind.
    StmtP s = make(kw == "REDIM" ? StmtKind::redim : StmtKind::dim, p);
    s->name = kw;
    if (kw == "SHARED") s->shared = true;
    if (accept_kw("SHARED")) s->shared = true;
    do {
      s->dims.push_back(dim_item(true));
    } while (accept_op(","));
    expect_statement_end();
    out.push_back(std::move(s));
  }

  void const_statement(Block& out, SourcePos p) {
    // Each constant reuses a DimItem, with its expression in value, so CONST A = 1, B = 2 gives
    // two items.
    StmtP s = make(StmtKind::const_, p);
    do {
      DimItem d;
      d.pos = peek().pos;
      d.name = expect_name("a constant name");
      expect_op("=");
      d.value = expression();
      s->dims.push_back(std::move(d));
    } while (accept_op(","));
    out.push_back(std::move(s));
  }

  void input_statement(Block& out, SourcePos p, bool line) {
    // args[0] is the file number (with file set to 1) or null, and the targets follow. INPUT
    // "Age", a gives name "Age", shared true, one passed_names entry for the comma, and args
    // [null, a].
    StmtP s = make(line ? StmtKind::line_input : StmtKind::input, p);
    if (accept_op("#")) {
      s->file = 1;
      s->args.push_back(expression());
      expect_op(",");
    } else {
      s->args.push_back(nullptr);
      if (accept_op(";")) s->until = true;  // INPUT; keeps the cursor on the line
      if (peek().kind == Tok::string) {
        s->name = next().text;
        s->shared = true;  // has a prompt
        if (accept_op(",")) s->passed_names.push_back("no question mark");
        else expect_op(";");
      }
    }
    do {
      s->args.push_back(target());
    } while (accept_op(","));
    expect_statement_end();
    out.push_back(std::move(s));
  }

  // OPEN name FOR mode [ACCESS a] [lock] AS [#]n [LEN = r]   or   OPEN mode$, [#]n, name$[, r]
  void open_statement(Block& out, SourcePos p) {
    StmtP s = make(StmtKind::open, p);
    // The first expression decides the form. A comma after it means the short form, whose args are
    // the mode, the number, the file name and an optional record length, with name set to "short".
    ExprP first = expression();
    if (accept_op(",")) {
      s->name = "short";
      s->args.push_back(std::move(first));
      accept_op("#");
      s->args.push_back(expression());
      expect_op(",");
      s->args.push_back(expression());
      if (accept_op(",")) s->args.push_back(expression());
      expect_statement_end();
      out.push_back(std::move(s));
      return;
    }
    s->args.push_back(std::move(first));
    // These codes index the name tables below. With no FOR clause the mode code is 1, as for FOR
    // RANDOM. FOR INPUT ACCESS READ LOCK WRITE gives codes 3, 2 and 4, that is OPEN_INPUT,
    // OPEN_READ and OPEN_LOCK_WRITE.
    int mode = 1, access = 0, lock = 0;
    if (accept_kw("FOR")) {
      if (accept_kw("RANDOM")) mode = 1;
      else if (accept_kw("BINARY")) mode = 2;
      else if (accept_kw("INPUT")) mode = 3;
      else if (accept_kw("OUTPUT")) mode = 4;
      else if (accept_kw("APPEND")) mode = 5;
      else expected("INPUT, OUTPUT, APPEND, RANDOM or BINARY");
    }
    if (accept_kw("ACCESS")) {
      if (accept_kw("READ")) access = accept_kw("WRITE") ? 1 : 2;
      else if (accept_kw("WRITE")) access = 3;
      else expected("READ or WRITE after ACCESS");
    }
    if (accept_kw("SHARED")) lock = 1;
    else if (accept_kw("LOCK")) {
      if (accept_kw("READ")) lock = accept_kw("WRITE") ? 2 : 3;
      else if (accept_kw("WRITE")) lock = 4;
      else expected("READ or WRITE after LOCK");
    }
    expect_kw("AS");
    accept_op("#");
    s->args.push_back(expression());
    // args end with the file number, followed by the record length when LEN = r is written.
    if (accept_kw("LEN")) {
      expect_op("=");
      s->args.push_back(expression());
    }
    // The runtime's names of the clauses (files.h: OpenMode, OpenAccess, OpenLock).
    static const char* const modes[] = {"OPEN_MODE_DEFAULT", "OPEN_RANDOM", "OPEN_BINARY",
                                        "OPEN_INPUT", "OPEN_OUTPUT", "OPEN_APPEND"};
    static const char* const accesses[] = {"OPEN_ACCESS_DEFAULT", "OPEN_READ_WRITE", "OPEN_READ",
                                           "OPEN_WRITE"};
    static const char* const locks[] = {"OPEN_LOCK_DEFAULT", "OPEN_SHARED", "OPEN_LOCK_READ_WRITE",
                                        "OPEN_LOCK_READ", "OPEN_LOCK_WRITE"};
    s->passed_names = {modes[mode], accesses[access], locks[lock]};
    expect_statement_end();
    out.push_back(std::move(s));
  }

  // [STEP] (x, y): sets `step_bit` in flags when STEP is written.
  void point(Stmt& s, int32_t step_bit) {
    // Pushes two args, x then y. With step_bit 0 a STEP is still accepted but leaves no trace in
    // flags.
    if (accept_kw("STEP")) s.flags |= step_bit;
    expect_op("(");
    s.args.push_back(expression());
    expect_op(",");
    s.args.push_back(expression());
    expect_op(")");
  }
  // An optional argument after a comma: null when left out; sets `bit` when written.
  void optional(Stmt& s, int32_t bit) {
    // Lets a slot be skipped: PAINT (1, 1), , 3 leaves a null in the first optional slot and sets
    // only bit 4, for the second.
    if (is_op(",") || at_statement_end()) {
      s.args.push_back(nullptr);
      return;
    }
    s.args.push_back(expression());
    s.flags |= bit;
  }
  void graphics_statement(Block& out, SourcePos p, const std::string& kw) {
    // Each kind keeps a fixed args layout, so every value sits at a fixed index; left-out values
    // are null, and flags records which ones were written. PSET and PRESET take x, y and a colour,
    // with flag 1 for STEP and 2 for a colour.
    StmtP s = make(StmtKind::graphics, p);
    s->name = kw;
    if (kw == "PSET" || kw == "PRESET") {
      point(*s, 1);
      if (accept_op(",")) optional(*s, 2);
      else s->args.push_back(nullptr);
    } else if (kw == "LINE") {
      // LINE args are x1, y1, x2, y2, colour and style. Its flags are 1 for a written start point,
      // 4 for STEP on the start, 2 for STEP on the end, 8 for a colour and 16 for a style;
      // kind_code is 1 for B and 2 for BF. LINE -(5, 5), 3 gives [null, null, 5, 5, 3, null] with
      // flags 8.
      if (!is_op("-")) {
        point(*s, 4);
        s->flags |= 1;
      } else {
        s->args.push_back(nullptr);
        s->args.push_back(nullptr);
      }
      expect_op("-");
      point(*s, 2);
      s->args.push_back(nullptr);  // colour
      s->args.push_back(nullptr);  // style
      if (accept_op(",")) {
        if (!is_op(",") && !at_statement_end()) {
          // args[4] and args[5] are the colour and style slots pushed just above, after the four
          // coordinate slots.
          s->args[4] = expression();
          s->flags |= 8;
        }
        if (accept_op(",")) {
          if (peek().kind == Tok::name && (peek().text == "B" || peek().text == "BF")) s->kind_code = next().text == "B" ? 1 : 2;
          if (accept_op(",")) {
            s->args[5] = expression();
            s->flags |= 16;
          }
        }
      }
    } else if (kw == "CIRCLE") {
      // CIRCLE args are x, y and the radius, then four optional slots with bits 2, 4, 8 and 16 in
      // order. Missing trailing slots are null too, so every CIRCLE has seven args.
      point(*s, 1);
      expect_op(",");
      s->args.push_back(expression());
      int32_t bit = 2;
      for (int i = 0; i < 4; i++, bit <<= 1) {
        if (accept_op(",")) optional(*s, bit);
        else s->args.push_back(nullptr);
      }
    } else if (kw == "PAINT") {
      // PAINT args are x, y and two optional slots with bits 2 and 4, five args in all.
      point(*s, 1);
      int32_t bit = 2;
      for (int i = 0; i < 2; i++, bit <<= 1) {
        if (accept_op(",")) optional(*s, bit);
        else s->args.push_back(nullptr);
      }
    } else {  // VIEW and WINDOW
      // VIEW and WINDOW use flag 2 for SCREEN and flag 1 when an (x1, y1)-(x2, y2) box follows.
      // VIEW pads an absent box with four nulls and then takes two optional slots with bits 4 and
      // 8, so it always has six args; WINDOW has four args or none.
      if (accept_kw("SCREEN")) s->flags |= 2;
      if (is_op("(")) {
        s->flags |= 1;
        point(*s, 0);
        expect_op("-");
        point(*s, 0);
      }
      if (kw == "VIEW") {
        while (s->args.size() < 4) s->args.push_back(nullptr);
        int32_t bit = 4;
        for (int i = 0; i < 2; i++, bit <<= 1) {
          if (accept_op(",")) optional(*s, bit);
          else s->args.push_back(nullptr);
        }
      }
    }
    expect_statement_end();
    out.push_back(std::move(s));
  }

  void data_statement(SourcePos p) {
    // The token after DATA must be a string token with suffix 'D' holding the raw items. Its text
    // is split on commas into program.data_items, which the whole program shares in source order.
    // DATA 1, "a,b" x, 3 gives "1", "a,b" and "3": a quoted item keeps its commas, and any text
    // after its closing quote is skipped.
    const Token& raw = next();
    if (raw.kind != Tok::string || raw.suffix != 'D') fail(p, "DATA items expected");
    const std::string& text = raw.text;
    size_t i = 0;
    for (;;) {
      while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) i++;
      std::string item;
      if (i < text.size() && text[i] == '"') {
        size_t end = text.find('"', i + 1);
        if (end == std::string::npos) end = text.size();
        item = text.substr(i + 1, end - i - 1);
        i = end + 1;
        while (i < text.size() && text[i] != ',') i++;
      } else {
        size_t end = text.find(',', i);
        if (end == std::string::npos) end = text.size();
        // Unquoted items lose leading blanks in the loop above and trailing blanks here, but keep
        // the blanks inside them.
        item = text.substr(i, end - i);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
        i = end;
      }
      program.data_items.push_back(item);
      // A comma as the last character yields one more, empty, item, so DATA 1, gives "1" and "".
      if (i >= text.size()) break;
      i++;  // the comma
    }
  }

  void procedure(SourcePos p, bool is_function) {
    // SUBs and FUNCTIONs may only start at top level. The Procedure is pushed before its body is
    // read, current points at it meanwhile, and the body is moved in by index afterwards.
    // statement_ids restarts for the body and is restored at the end.
    if (current != &program.main) fail(p, is_function ? "FUNCTION inside another procedure" : "SUB inside another procedure");
    Procedure proc;
    proc.pos = p;
    proc.is_function = is_function;
    proc.name = expect_name(is_function ? "the FUNCTION's name" : "the SUB's name");
    parameters(proc);
    // A FUNCTION may declare a built-in result type; a record name fails, and so does STRING * n,
    // because no fixed_length is passed.
    if (is_function && accept_kw("AS")) {
      std::string record;
      as_type(proc.result, record, nullptr);
      if (!record.empty()) fail(p, "a FUNCTION cannot return a record");
    }
    if (accept_kw("STATIC")) proc.is_static = true;
    expect_statement_end();
    program.procedures.push_back(std::move(proc));
    size_t index = program.procedures.size() - 1;
    Procedure* saved = current;
    current = &program.procedures[index];
    int32_t saved_ids = statement_ids;
    statement_ids = 0;
    const char* word = is_function ? "FUNCTION" : "SUB";
    // The block stops at the END SUB or END FUNCTION matching this procedure. If the file ended
    // first, the check that follows reports the missing END.
    Block body = block([&] { return is_kw("END") && is_kw(word, 1); });
    if (!(is_kw("END") && is_kw(word, 1))) fail(p, std::string(word) + " without END " + word);
    next();
    next();
    program.procedures[index].body = std::move(body);
    current = saved;
    statement_ids = saved_ids;
  }
  void parameters(Procedure& proc) {
    // An empty () and no list at all both give no parameters. Each parameter may be BYVAL, may be
    // an array written as name(), and may have an AS type without a fixed length.
    if (!accept_op("(")) return;
    if (accept_op(")")) return;
    do {
      Param prm;
      if (accept_kw("BYVAL")) prm.by_value = true;
      prm.pos = peek().pos;
      prm.name = expect_name("a parameter name");
      if (accept_op("(")) {
        expect_op(")");
        prm.array = true;
      }
      if (accept_kw("AS")) as_type(prm.type, prm.record, nullptr);
      proc.params.push_back(std::move(prm));
    } while (accept_op(","));
    expect_op(")");
  }

  void def_statement(Block& out, SourcePos p) {
    // DEF SEG is a separate statement. DEF FN is allowed only at top level, and its name must
    // start with FN and have at least one more character. DEF FNA(x) = x * 2 keeps the expression
    // in single_line; otherwise the body runs to END DEF. Neither form adds a statement to out.
    if (accept_kw("SEG")) return def_seg(out, p);
    if (current != &program.main) fail(p, "DEF FN inside a procedure");
    Procedure proc;
    proc.pos = p;
    proc.is_function = true;
    proc.is_def_fn = true;
    proc.name = expect_name("FN and the function's name");
    if (proc.name.rfind("FN", 0) != 0 || proc.name.size() < 3) fail(p, "a DEF FN name begins with FN");
    parameters(proc);
    if (accept_op("=")) {
      proc.single_line = expression();
      expect_statement_end();
      program.procedures.push_back(std::move(proc));
      return;
    }
    expect_statement_end();
    program.procedures.push_back(std::move(proc));
    size_t index = program.procedures.size() - 1;
    Procedure* saved = current;
    current = &program.procedures[index];
    int32_t saved_ids = statement_ids;
    statement_ids = 0;
    Block body = block([&] { return is_kw("END") && is_kw("DEF", 1); });
    if (!(is_kw("END") && is_kw("DEF", 1))) fail(p, "DEF FN without END DEF");
    next();
    next();
    program.procedures[index].body = std::move(body);
    current = saved;
    statement_ids = saved_ids;
    (void)out;
  }

  void type_statement(SourcePos p) {
    // Fields come one per line as name AS type, with blank lines and colons between them skipped,
    // and a field's type may name another record. The record is added to program.records only once
    // END TYPE is reached.
    RecordType rec;
    rec.pos = p;
    rec.name = expect_name("the TYPE's name");
    for (;;) {
      while (peek().kind == Tok::end_of_line || peek().kind == Tok::colon) next();
      if (peek().kind == Tok::end_of_file) fail(p, "TYPE without END TYPE");
      if (is_kw("END") && is_kw("TYPE", 1)) {
        next();
        next();
        break;
      }
      DimItem f;
      f.pos = peek().pos;
      f.name = expect_name("a field name");
      expect_kw("AS");
      as_type(f.type, f.record, &f.fixed_length);
      rec.fields.push_back(std::move(f));
    }
    program.records.push_back(std::move(rec));
  }

  // KEY n, text$ / POKE address, value / SEEK #n, position: statements of the operation
  // table whose arguments are all required.
  void exact_statement(Block& out, SourcePos p, const std::string& kw) {
    // LIST is checked as a name token rather than a keyword, so it is matched on kind and text
    // instead of with is_kw.
    if (kw == "KEY" && peek().kind == Tok::name && peek().text == "LIST")
      fail(p, "KEY LIST is not available: the runtime keeps no soft-key list to show");
    if (kw == "KEY" && accept_kw("OFF")) {  // the soft-key line is never shown: nothing to hide
      expect_statement_end();
      out.push_back(make(StmtKind::noop, p));
      return;
    }
    if (kw == "KEY" && is_kw("ON")) fail(p, "KEY ON is not available: the runtime draws no soft-key line");
    // The remaining forms become generic statements with exactly two arguments, so SEEK #1, 100
    // gives name "SEEK" and args [1, 100].
    StmtP s = make(StmtKind::generic, p);
    s->name = kw;
    if (kw == "SEEK") accept_op("#");
    s->args.push_back(expression());
    expect_op(",");
    s->args.push_back(expression());
    expect_statement_end();
    out.push_back(std::move(s));
  }

  // DEF SEG [= segment]
  void def_seg(Block& out, SourcePos p) {
    // args is empty for a bare DEF SEG and holds the segment when = is written.
    StmtP s = make(StmtKind::generic, p);
    s->name = "DEF SEG";
    if (accept_op("=")) s->args.push_back(expression());
    expect_statement_end();
    out.push_back(std::move(s));
  }

  // FIELD #n, width AS a$, ...    GET/PUT #n [, [record] [, variable]]
  // LOCK/UNLOCK #n [, [first] [TO last]]    LSET/RSET target = value
  // target = expression, the rest of LET, LSET and RSET.
  void assignment(Block& out, StmtP s) {
    // Shared by LET, LSET and RSET. s arrives with its kind already set and receives args [target,
    // value].
    s->args.push_back(target());
    expect_op("=");
    s->args.push_back(expression());
    expect_statement_end();
    out.push_back(std::move(s));
  }

  void record_statement(Block& out, SourcePos p, const std::string& kw) {
    // GET and PUT followed by STEP or a point are the graphics forms. Otherwise args start with
    // the file number, whose '#' is optional. FIELD #1, 20 AS a$ gives [1, 20, a$]. GET and PUT
    // add the record and then the variable, each null if left out, so PUT #1, , x gives [1, null,
    // x]. LOCK #1, TO 5 gives [1, null, 5].
    StmtP s = make(kw == "FIELD" ? StmtKind::field : kw == "GET" || kw == "PUT" ? StmtKind::get_put
                   : kw == "LSET" || kw == "RSET" ? StmtKind::lset : StmtKind::lock_unlock, p);
    s->name = kw;
    if (s->kind == StmtKind::lset) return assignment(out, std::move(s));
    if ((kw == "GET" || kw == "PUT") && (is_kw("STEP") || point_ahead())) return graphics_block(out, p, kw);
    accept_op("#");
    s->args.push_back(expression());
    if (s->kind == StmtKind::field) {
      expect_op(",");
      do {
        s->args.push_back(expression());
        expect_kw("AS");
        s->args.push_back(target());
      } while (accept_op(","));
    } else if (s->kind == StmtKind::get_put) {
      s->args.push_back(nullptr);
      s->args.push_back(nullptr);
      if (accept_op(",")) {
        if (!is_op(",")) s->args[1] = expression();
        if (accept_op(",")) s->args[2] = target();
      }
    } else {
      s->args.push_back(nullptr);
      s->args.push_back(nullptr);
      if (accept_op(",")) {
        if (!is_kw("TO")) s->args[1] = expression();
        if (accept_kw("TO")) s->args[2] = expression();
      }
    }
    expect_statement_end();
    out.push_back(std::move(s));
  }

  // A point "(x, y)" ahead: a comma inside the parentheses, which a file number in
  // parentheses never has.
  bool point_ahead() const {
    if (!is_op("(")) return false;
    // Scans without consuming. GET (1), r reaches the ) that closes depth 1 and answers false,
    // while GET (0, 0)-(9, 9), a meets the comma at depth 1 and answers true. The scan also stops
    // at the end of the line or statement.
    int depth = 0;
    for (size_t k = 0;; k++) {
      const Token& t = peek(k);
      if (t.kind == Tok::end_of_line || t.kind == Tok::end_of_file || t.kind == Tok::colon) return false;
      if (t.kind != Tok::op) continue;
      if (t.text == "(") depth++;
      else if (t.text == ")" && --depth == 0) return false;
      else if (t.text == "," && depth == 1) return true;
    }
  }
  // GET [STEP] (x1, y1)-[STEP] (x2, y2), array[(index)]
  // PUT [STEP] (x, y), array[(index)] [, PSET | PRESET | AND | OR | XOR]
  // args: the coordinates, then the array or its element; kind_code: PUT's action (0 XOR,
  // 1 PSET, 2 PRESET, 3 AND, 4 OR).
  void graphics_block(Block& out, SourcePos p, const std::string& kw) {
    // args are x1, y1, x2, y2 and the array for GET, or x, y and the array for PUT. Flags 1 and 2
    // mark STEP on the first and second point. kind_code is set only when PUT names an action,
    // which may arrive as a keyword or a name.
    StmtP s = make(StmtKind::graphics, p);
    s->name = kw;
    point(*s, 1);
    if (kw == "GET") {
      expect_op("-");
      point(*s, 2);
    }
    expect_op(",");
    s->args.push_back(expression());
    if (kw == "PUT" && accept_op(",")) {
      static const char* const actions[] = {"XOR", "PSET", "PRESET", "AND", "OR"};
      const Token& t = peek();
      int32_t code = -1;
      for (int32_t i = 0; i < 5; i++)
        if ((t.kind == Tok::keyword || t.kind == Tok::name) && t.text == actions[i]) code = i;
      if (code < 0) fail(t.pos, "PUT's action is PSET, PRESET, AND, OR or XOR");
      next();
      s->kind_code = code;
    }
    expect_statement_end();
    out.push_back(std::move(s));
  }

  // Statements of the operation table: their arguments are expressions separated by commas,
  // any of which may be left out.
  void generic_statement(Block& out, SourcePos p, const std::string& kw) {
    // VIEW, KEY and TIMER followed by a keyword try the two-word name first. TIMER ON is found in
    // the table and its ON is consumed, while a pair with no entry keeps the single word and
    // leaves the keyword to be read as an argument.
    std::string name = kw;
    if ((kw == "VIEW" || kw == "KEY" || kw == "TIMER") && peek().kind == Tok::keyword) {
      // VIEW PRINT, KEY ON/OFF, TIMER ON/OFF/STOP
      name += " " + peek().text;
      if (find_statement(name)) next();
      else name = kw;
    }
    const Operation* op = find_statement(name);
    // Keywords with no entry in the operation table end here, and the message names the keyword as
    // written.
    if (!op) fail(p, "unknown statement " + kw);
    StmtP s = make(StmtKind::generic, p);
    s->name = name;
    accept_op("#");  // CLOSE #1 and the like
    if (!at_statement_end()) {
      // Parentheses around the whole list are taken only when the entry's statement_parens is set;
      // otherwise a leading ( belongs to the first expression.
      bool parens = is_op("(") && op->statement_parens;
      if (parens) next();
      for (;;) {
        // An empty slot before a comma becomes null, so COLOR , 1 gives [null, 1]. A trailing
        // comma is not an empty slot here: the next pass reads an expression and fails at the end
        // of the statement.
        if (is_op(",")) s->args.push_back(nullptr);
        else if (parens && is_op(")")) s->args.push_back(nullptr);
        else s->args.push_back(expression());
        if (accept_op(",")) continue;
        // VIEW PRINT 2 TO 20 uses TO as a separator, giving the args [2, 20], the same as two
        // values separated by a comma.
        if (name == "VIEW PRINT" && accept_kw("TO")) continue;  // VIEW PRINT top TO bottom
        break;
      }
      if (parens) expect_op(")");
    }
    expect_statement_end();
    out.push_back(std::move(s));
  }
};

}  // namespace

// Every letter defaults to SINGLE until a DEFtype statement changes it. The main block's stop test
// never holds, so it reads to the end of the file unless a NEXT list is still pending; any names
// left in pending_next then had no FOR to close.
Program parse(const SourceFile& file, const std::vector<Token>& tokens) {
  Parser p{file, tokens};
  for (Type& t : p.program.deftype) t = Type::single;
  p.program.main.pos = SourcePos{1, 1};
  p.current = &p.program.main;
  p.program.main.body = p.block([] { return false; });
  if (!p.pending_next.empty()) fail(p.peek().pos, "NEXT without FOR");
  if (p.peek().kind != Tok::end_of_file) p.expected("a statement");
  return std::move(p.program);
}
