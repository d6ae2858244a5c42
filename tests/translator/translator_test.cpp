// The translator without the runtime: source to tree, source to errors, source to the
// emitted statements, and hostile sources.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "check.h"
#include "lexer.h"
#include "parser.h"
#include "translate.h"

namespace {

// Goes through lex and parse only, not translate, so the tests below can inspect the tree itself
// rather than the emitted code.
Program parse_text(const std::string& text) {
  SourceFile file = source_from_text("t.bas", text);
  return parse(file, lex(file));
}

// Returns an empty string when translation succeeds, so a case that expected an error fails its
// comparison instead of reading a message that is not there.
std::string error_of(const std::string& text) {
  Translation t = translate("t.bas", text);
  return t.ok ? "" : t.error;
}

// EXPECT_TRUE records the failure but does not stop the test; the cpp text is still returned, so
// the caller's find also fails and prints the source.
std::string cpp_of(const std::string& text) {
  Translation t = translate("t.bas", text);
  EXPECT_TRUE(t.ok) << t.error;
  return t.cpp;
}

TEST(TranslatorTree, StatementsAndBlocks) {
  // One source mixes "\r\n" and "\n" line ends. The seven statements are: label 10, FOR, label 20,
  // IF, label do_it, DO and SELECT CASE, because a line number or a name label becomes its own
  // label statement ahead of the statement it marks.
  Program p = parse_text(
      "10 FOR i = 1 TO 3: PRINT i;: NEXT i\r\n"
      "20 IF a THEN 10 ELSE PRINT \"x\"\n"
      "do_it: DO WHILE a < 3\n a = a + 1\nLOOP\n"
      "SELECT CASE a\nCASE 1, 2 TO 3, IS > 9\nCASE ELSE\nEND SELECT\n");
  const Block& b = p.main.body;
  // ASSERT rather than EXPECT, so the fixed indexes below never read past the end of a shorter
  // block.
  ASSERT_EQ(b.size(), 7u);
  EXPECT_EQ(b[0]->kind, StmtKind::label);
  EXPECT_EQ(b[1]->kind, StmtKind::for_);
  EXPECT_EQ(b[1]->line, 10);
  // NEXT closes the FOR and is not part of its body, which leaves only the PRINT.
  EXPECT_EQ(b[1]->body.size(), 1u);
  EXPECT_EQ(b[3]->kind, StmtKind::if_);
  // The THEN arm and the ELSE arm; THEN followed by a line number becomes a GOTO in the first arm.
  ASSERT_EQ(b[3]->arms.size(), 2u);
  EXPECT_EQ(b[3]->arms[0].body[0]->kind, StmtKind::goto_);
  EXPECT_EQ(b[4]->kind, StmtKind::label);
  EXPECT_EQ(b[5]->kind, StmtKind::do_);
  EXPECT_EQ(b[5]->line, 3);  // no number on the line: the line of the file
  // CASE 1, 2 TO 3, IS > 9 and CASE ELSE make two cases, and the first case holds three tests.
  EXPECT_EQ(b[6]->cases.size(), 2u);
  EXPECT_EQ(b[6]->cases[0].tests.size(), 3u);
}

TEST(TranslatorTree, Precedence) {
  // -2 ^ 2 is -(2 ^ 2); NOT binds looser than comparisons; AND before OR.
  Program p = parse_text("x = -a ^ 2\ny = NOT a = b OR c AND d\nz = a + b MOD c * d\n");
  // For an assignment, args[1] is the right-hand side. The top node being unary with ^ beneath it
  // shows the exponent is taken before the negation.
  const Expr& x = *p.main.body[0]->args[1];
  EXPECT_EQ(x.kind, ExprKind::unary);
  EXPECT_EQ(x.args[0]->name, "^");
  // OR sits at the top, with NOT (a = b) on its left and c AND d on its right.
  const Expr& y = *p.main.body[1]->args[1];
  EXPECT_EQ(y.name, "OR");
  EXPECT_EQ(y.args[0]->name, "NOT");
  EXPECT_EQ(y.args[0]->args[0]->name, "=");
  EXPECT_EQ(y.args[1]->name, "AND");
  // In a + b MOD c * d, + is at the top and * sits under MOD, so * binds tighter than MOD and MOD
  // tighter than +.
  const Expr& z = *p.main.body[2]->args[1];
  EXPECT_EQ(z.name, "+");
  EXPECT_EQ(z.args[1]->name, "MOD");
  EXPECT_EQ(z.args[1]->args[1]->name, "*");
}

// A literal gets the smallest type that holds it. 32768 is just past the INTEGER range, so it is
// LONG, but -32768 stays INTEGER, so the minus sign is folded into the literal. &HFFFF fills 16
// bits and reads as INTEGER -1, while &H10000 needs 17 bits and becomes LONG 65536. &O17 is 1*8+7
// = 15. A D exponent, a # suffix or more digits than SINGLE keeps make DOUBLE.
TEST(TranslatorTree, LiteralTypes) {
  struct Case {
    const char* text;
    Type type;
    double value;
  } cases[] = {
      {"1", Type::integer, 1},        {"32768", Type::long_, 32768},
      {"-32768", Type::integer, -32768}, {"1.5", Type::single, 1.5},
      {"1.5#", Type::double_, 1.5},   {"1D2", Type::double_, 100},
      {"2E3", Type::single, 2000},    {"&HFFFF", Type::integer, -1},
      {"&H10000", Type::long_, 65536}, {"&O17", Type::integer, 15},
      {"3.14159265", Type::double_, 3.14159265},
  };
  for (const Case& c : cases) {
    // Each literal is parsed as the right-hand side of an assignment, so it is found at args[1] of
    // the first statement.
    Program p = parse_text(std::string("x = ") + c.text + "\n");
    const Expr& e = *p.main.body[0]->args[1];
    EXPECT_EQ(e.type, c.type) << c.text;
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so decimal values such as 3.14159265
    // compare without exact binary equality.
    EXPECT_DOUBLE_EQ(e.value, c.value) << c.text;
  }
}

// Positions are file:line:column with a 1-based column. For example, "PRINT 1 +" is 9 characters
// long, so "the end of the line" is reported at column 10, and the 99 of "GOTO 99" starts at
// column 6.
TEST(TranslatorErrors, PositionsAndMessages) {
  struct Case {
    const char* source;
    const char* expected;  // the first line of the report
  } cases[] = {
      {"PRINT 1 +\n", "t.bas:1:10: expected an expression, found the end of the line"},
      {"x = 1\nFROB 3\n", "t.bas:2:1: unknown statement or SUB FROB"},
      {"FOR i = 1 TO 3\nPRINT i\n", "t.bas:1:1: FOR without NEXT"},
      {"IF a THEN\nPRINT 1\n", "t.bas:1:1: IF without END IF"},
      {"a:\nPRINT\na:\n", "t.bas:3:1: label A is defined twice"},
      {"10 PRINT\n10 PRINT\n", "t.bas:2:1: label 10 is defined twice"},
      {"GOTO 99\n", "t.bas:1:6: label 99 is not defined"},
      {"NEXT i\n", "t.bas:1:1: NEXT without FOR"},
      {"WHILE 1\n", "t.bas:1:1: WHILE without WEND"},
      {"DO\nPRINT\n", "t.bas:1:1: DO without LOOP"},
      {"x$ = 1\n", "t.bas:1:6: type mismatch: cannot assign a number to a string variable"},
      {"PRINT LEFT$(1, 2)\n", "t.bas:1:13: type mismatch: argument 1 of LEFT$ is a string"},
      {"PRINT MID$(\"a\")\n", "t.bas:1:7: wrong number of arguments for MID$"},
      {"SUB s (a)\nEND SUB\nCALL s(1, 2)\n", "t.bas:3:6: S takes 1 argument(s), not 2"},
      {"SUB s (a%)\nEND SUB\nx! = 1: CALL s(x!)\n", "t.bas:3:16: type mismatch: argument 1 of S is passed by reference"},
      {"EXIT FOR\n", "t.bas:1:1: EXIT FOR outside a FOR loop"},
      {"PRINT \"a\" + 1\n", "t.bas:1:11: type mismatch: + between a string and a number"},
      {"x = 1 @ 2\n", "t.bas:1:7: unexpected character '@'"},
      {"FOR i = 1 TO 2\nFOR j = 1 TO 2\nNEXT i, j\n", "t.bas:3:1: NEXT I does not close FOR J"},
  };
  // Only the first line of the report is compared; the lines after it show the source and the
  // caret.
  for (const Case& c : cases) {
    std::string e = error_of(c.source);
    EXPECT_EQ(e.substr(0, e.find('\n')), c.expected) << c.source;
  }
}

// Records and the record-file statements: wrong forms are named where they are written.
TEST(TranslatorErrors, RecordAndFileForms) {
  const std::string t = "TYPE t\nx AS INTEGER\nn AS STRING * 4\nEND TYPE\nDIM a AS t\n";
  struct Case {
    std::string source;
    const char* expected;
  } cases[] = {
      {t + "PRINT a.y\n", "t.bas:6:9: TYPE T has no field Y"},
      {t + "PRINT a + 1\n", "t.bas:6:7: a record cannot be used as a value here"},
      {t + "b = a\n", "t.bas:6:5: a record cannot be used as a value here"},
      {t + "TYPE u\nx AS INTEGER\nEND TYPE\nDIM b AS u\na = b\n", "t.bas:10:5: type mismatch: only a T record can be assigned to a T record"},
      {t + "INPUT a\n", "t.bas:6:7: a whole record cannot be read; read its fields"},
      {t + "SWAP a.n, a.x\n", "t.bas:6:1: type mismatch: SWAP needs two variables of one type"},
      {t + "SUB s (r AS t)\nEND SUB\nCALL s(1)\n", "t.bas:8:8: type mismatch: argument 1 of S is a T record"},
      {t + "x = VARPTR$(a)\n", "t.bas:6:13: VARPTR$ takes a number or string variable, not a record"},
      {"TYPE t\ns AS STRING\nEND TYPE\n", "t.bas:2:1: a field of a TYPE is a STRING * n"},
      {"TYPE t\nx AS u\nEND TYPE\nTYPE u\ny AS INTEGER\nEND TYPE\n", "t.bas:2:1: TYPE U must be defined before T"},
      {"TYPE t\nEND TYPE\n", "t.bas:1:1: TYPE T has no fields"},
      {"DIM a AS nothing\n", "t.bas:1:5: TYPE NOTHING is not defined"},
      {"CONST k = 2\nPRINT LEN(k)\n", "t.bas:2:11: LEN takes a string, or a variable to measure"},
      {"FIELD #1, 4 AS n\n", "t.bas:1:16: FIELD binds string variables"},
      {"PRINT #\"a\", USING \"#\"; 1\n", "t.bas:1:8: type mismatch: the file number is a number"},
      {"FIELD #1, 4, a$\n", "t.bas:1:12: expected AS, found ','"},
      {"DIM f AS STRING * 3\nFIELD #1, 3 AS f\n", "t.bas:2:16: FIELD binds variable-length strings, not a STRING * n"},
      {t + "SUB s\nSHARED b AS t\nEND SUB\n", "t.bas:7:8: SHARED B AS T needs the module's DIM B AS T"},
      {"GET #1, 1, 2\n", "t.bas:1:12: expected a variable, found the number 2"},
      {"GET (0, 0)-(1, 1), a$\n", "t.bas:1:20: GET needs a numeric array to hold the block"},
      {"SUB s\nEND SUB\nGET (0, 0)-(1, 1), s\n", "t.bas:3:20: GET needs an array for the block: name or name(index)"},
      {"PUT STEP(0, 0), (a)\n", "t.bas:1:18: PUT needs an array for the block: name or name(index)"},
      {"PUT (0, 0), a, BLEND\n", "t.bas:1:16: PUT's action is PSET, PRESET, AND, OR or XOR"},
      {"GET (0, 0), a\n", "t.bas:1:11: expected '-', found ','"},
      {"LSET a = 1\n", "t.bas:1:1: type mismatch: LSET sets a string from a string"},
      {"LOCK #1, 1 TO\n", "t.bas:1:14: expected an expression, found the end of the line"},
      {"KEY 1\n", "t.bas:1:6: expected ',', found the end of the line"},
      {"KEY LIST\n", "t.bas:1:1: KEY LIST is not available: the runtime keeps no soft-key list to show"},
      {"KEY OFF: KEY ON\n", "t.bas:1:10: KEY ON is not available: the runtime draws no soft-key line"},
      {"POKE 1\n", "t.bas:1:7: expected ',', found the end of the line"},
      {"SEEK #1\n", "t.bas:1:8: expected ',', found the end of the line"},
      {"DEF SEG 4\n", "t.bas:1:9: expected the end of the statement, found the number 4"},
      {"PRINT VARPTR$(1 + 2)\n", "t.bas:1:15: expected a variable, found the number 1"},
  };
  for (const Case& c : cases) {
    std::string e = error_of(c.source);
    EXPECT_EQ(e.substr(0, e.find('\n')), c.expected) << c.source;
  }
}

// The source line is shown indented by two spaces and the caret sits under the column. For column
// 9, that is 2 + 8 = 10 spaces before the ^.
TEST(TranslatorErrors, ReportShowsTheLineAndACaret) {
  EXPECT_EQ(error_of("x = 1\nPRINT (2\n"),
            "t.bas:2:9: expected ')', found the end of the line\n  PRINT (2\n          ^\n");
}

TEST(TranslatorErrors, HostileInput) {
  // NUL bytes, a 100,000-character line, 10,000 nested blocks and parentheses.
  EXPECT_NE(error_of(std::string("PRINT 1\0\n", 9)).find("t.bas:1:8: NUL byte in the source"), std::string::npos);
  std::string long_line = "x = 1" + std::string(100000, ' ') + "+";
  // "x = 1" is 5 characters, followed by 100000 spaces, so the + lands at column 100006 and the
  // end of the line at column 100007.
  EXPECT_NE(error_of(long_line + "\n").find("t.bas:1:100007: expected an expression"), std::string::npos);
  std::string nested;
  // Ten thousand IFs with no END IF are rejected by the depth limit of 255 rather than by running
  // deeper, and parentheses hit the same limit.
  for (int i = 0; i < 10000; i++) nested += "IF a THEN\n";
  EXPECT_NE(error_of(nested).find("nested more than 255 levels deep"), std::string::npos);
  std::string parens = "x = " + std::string(10000, '(') + "1" + std::string(10000, ')') + "\n";
  EXPECT_NE(error_of(parens).find("nested more than 255 levels deep"), std::string::npos);
  // A long line is shown around the error, not whole.
  EXPECT_LT(error_of(long_line + "\n").size(), 600u);
}

TEST(TranslatorEmit, StatementsCarryTheirChecks) {
  // The program uses line numbers, so each statement_end carries the BASIC line number (10, 20,
  // ...) rather than the line of the file.
  std::string cpp = cpp_of(
      "10 x% = 1\n"
      "20 PRINT \"a\"; x%\n"
      "30 GOSUB 100\n"
      "40 END\n"
      "100 x% = x% + 1: RETURN\n");
  // Numbered statements, each followed by its check; temps released where made.
  EXPECT_NE(cpp.find("  x_int = 1;\n  statement_end(10);\n"), std::string::npos) << cpp;
  // PRINT makes string temporaries, so its check is statement_end_temps with the mark taken before
  // the statement; the temporaries are released at that point.
  EXPECT_NE(cpp.find("print_statement({literal(\"a\"), number_item(x_int)}, true);\n  statement_end_temps(mark, 20);"), std::string::npos) << cpp;
  // GOSUB pushes return code 1, jumps to the target, and puts a return_1 label right after the
  // jump; the RETURN dispatch's case 1 (checked below) comes back to that label.
  EXPECT_NE(cpp.find("return_point_push(1);\n  goto line_100;\nreturn_1:\n  statement_end(30);"), std::string::npos) << cpp;
  EXPECT_NE(cpp.find("x_int = add_integer(x_int, 1);\n  statement_end(100);"), std::string::npos) << cpp;
  EXPECT_NE(cpp.find("case 1: goto return_1;"), std::string::npos) << cpp;
}

TEST(TranslatorEmit, ProceduresHaveScopes) {
  // The FUNCTION reads and writes a DIM SHARED variable, declares a local with DIM and returns a
  // string, so one source exercises every kind of binding below.
  std::string cpp = cpp_of(
      "DIM SHARED total AS LONG\n"
      "FUNCTION Twice$ (s$)\n"
      "  DIM n AS INTEGER\n"
      "  total = total + 1\n"
      "  Twice$ = s$ + s$\n"
      "END FUNCTION\n"
      "PRINT Twice$(\"ab\")\n");
  EXPECT_NE(cpp.find("RtString* function_twice_str(RtString* s_str) {"), std::string::npos) << cpp;
  EXPECT_NE(cpp.find("scope_enter(scope);"), std::string::npos);
  // A local of the procedure is a reference into storage from var_integer, while the shared
  // variable is a reference to the module's copy.
  EXPECT_NE(cpp.find("int16_t& n_int = *var_integer();"), std::string::npos);
  EXPECT_NE(cpp.find("int32_t& total_lng = *module.total_lng;"), std::string::npos);
  EXPECT_NE(cpp.find("total_lng = add_long(total_lng, 1);"), std::string::npos);
  // The result is made a temporary before scope_leave, so it outlives the procedure's scope for
  // the caller's statement.
  EXPECT_NE(cpp.find("string_make_temp(result);"), std::string::npos);
  EXPECT_NE(cpp.find("scope_leave(scope"), std::string::npos);
}

TEST(TranslatorEmit, LoopsCheckEveryPass) {
  // DO ... LOOP UNTIL tests after the body and WHILE ... WEND tests before it; in both forms the
  // body's check runs on every pass and the condition is wrapped in if_line with its own line.
  std::string cpp = cpp_of("DO\nLOOP UNTIL INKEY$ <> \"\"\nWHILE a < 3\nWEND\n");
  EXPECT_NE(cpp.find("do {\n    statement_end(1);\n  } while (!if_line(2, string_cleanup(mark, int16_t(string_not_equal(INKEY(), literal(\"\"))))));"), std::string::npos) << cpp;
  // a has no suffix, so it is SINGLE and is compared with 3.0f.
  EXPECT_NE(cpp.find("while (if_line(3, truth(a < 3.0f))) {\n    statement_end(4);\n  }"), std::string::npos) << cpp;
}

// Programs written as numbered statements: a numbered line with only a remark (or nothing)
// is a statement with its check, GOTO checks before it jumps, a LOOP without a condition adds
// no check to its DO's, and TIMER with an accuracy is DOUBLE.
TEST(TranslatorEmit, NumberedStatementForms) {
  struct Case {
    const char* source;
    const char* emitted;
  };
  const Case cases[] = {
      {"10 REM start\n20 GOTO 10\n", "line_10:;\n  statement_end(10);\n  statement_end(20);\n  goto line_10;\n"},
      {"10\n20 x = 1\n", "  statement_end(10);\n  x = 1.0f;\n"},
      {"20 DO\n30 x = 1\n40 LOOP\n", "  for (;;) {\n    statement_end(20);\n    x = 1.0f;\n    statement_end(30);\n  }\n"},
      {"t# = TIMER(.001)\nu = TIMER\n", "t_dbl = TIMER(0.001, TIMER_ACCURACY);\n  statement_end(1);\n  u = float(TIMER(0, 0));"},
  };
  // The source is translated a second time only to print the emitted code when a case fails.
  for (const Case& c : cases) EXPECT_NE(cpp_of(c.source).find(c.emitted), std::string::npos) << c.source << cpp_of(c.source);
}

// GET and PUT with a point are the graphics forms (a whole array or an element, STEP and
// PUT's action by name); a file number in parentheses is still a file's GET.
TEST(TranslatorEmit, GraphicsBlocksAndFileRecords) {
  const struct {
    const char* source;
    const char* emitted;
  } cases[] = {
      {"DIM a%(9)\nGET STEP(1, 2)-(3, 4), a%\n", "GET_GRAPHICS(1.0f, 2.0f, 3.0f, 4.0f, GET_STEP_FIRST, a_int_array);"},
      {"GET (1, 2)-STEP(3, 4), a%(2)\n", "GET_GRAPHICS(1.0f, 2.0f, 3.0f, 4.0f, GET_STEP_SECOND, a_int_array, 2);"},
      {"DIM g(3, 3)\nPUT (5, 6), g(1, 2), PRESET\n", "PUT_GRAPHICS(5.0f, 6.0f, PUT_PRESET, 0, g_array, 1, 2);"},
      {"PUT STEP(0, 0), b\n", "PUT_GRAPHICS(0.0f, 0.0f, PUT_XOR, PUT_STEP, b_array);"},
      {"GET (1 + 0), 2, x%\n", "GET_BYTES(add_integer(1, 0), int64_t(2), 1, &x_int, sizeof(x_int));"},
  };
  for (const auto& c : cases) EXPECT_NE(cpp_of(c.source).find(c.emitted), std::string::npos) << c.source << cpp_of(c.source);
}

// The main module's RETURN dispatch knows code 0 (leave the module); the module names its
// variables for the tests that drive it, and its main() can be left out.
TEST(TranslatorEmit, ModuleDispatchAndVariablesByName) {
  // The program covers a DIM SHARED, an array, a CONST and implicit variables, all reached through
  // a GOSUB.
  std::string cpp = cpp_of(
      "DIM SHARED dawn AS DOUBLE\n"
      "DIM names(1 TO 3) AS STRING\n"
      "CONST limit = 2\n"
      "room = 1: Label$ = \"x\": GOSUB 100\n"
      "END\n"
      "100 RETURN\n");
  // Code 0 means no GOSUB is pending, so RETURN at that point ends the program.
  EXPECT_NE(cpp.find("switch (return_point_pop()) {\n    case 0: program_end();"), std::string::npos) << cpp;
  for (const char* entry : {"{\"dawn\", TYPE_DOUBLE, module.dawn_dbl},", "{\"names()\", TYPE_STRING, &module.",
                            "{\"room\", TYPE_SINGLE, module.room},", "{\"label$\", TYPE_STRING, module."})
    EXPECT_NE(cpp.find(entry), std::string::npos) << entry << "\n" << cpp;
  // CONST names are not variables and get no entry in the table.
  EXPECT_EQ(cpp.find("{\"limit\""), std::string::npos);
  EXPECT_NE(cpp.find("void program_forget() { module = ModuleVars{}; }"), std::string::npos);
  // The HOWL_MODULE_ONLY guard comes before main, so a build that defines it gets the module
  // without an entry point.
  EXPECT_LT(cpp.find("#ifndef HOWL_MODULE_ONLY"), cpp.find("int main("));
}

TEST(TranslatorEmit, RecordsArePackedStructs) {
  std::string cpp = cpp_of(
      "TYPE spot\nx AS INTEGER\nEND TYPE\n"
      "TYPE person\nname AS STRING * 6\nhome AS spot\nEND TYPE\n"
      "DIM p AS person, crowd(3) AS person\n"
      "p.home.x = 2: crowd(1).name = \"ann\": x.y = 1\n"
      "PUT #1, 2, p: GET #1, , crowd(1).home.x: PRINT p.name\n");
  // A STRING * 6 field is a six-char array and a record field nests the other struct. Packing
  // keeps the layout free of padding, which the byte-level PUT and GET below rely on.
  EXPECT_NE(cpp.find("struct __attribute__((packed)) record_person {\n  char field_name[6];\n  record_spot field_home;\n};"), std::string::npos) << cpp;
  EXPECT_NE(cpp.find("BasicArray crowd_array{false, int32_t(sizeof(record_person))};"), std::string::npos) << cpp;
  // P.HOME.X is one name to the lexer and a field of a field here; X.Y stays a variable.
  EXPECT_NE(cpp.find("p.field_home.field_x = 2;"), std::string::npos) << cpp;
  // x is not a record variable, so X.Y stays one variable name, written with an underscore and the
  // SINGLE suffix.
  EXPECT_NE(cpp.find("x_y_sng_v = 1.0f;"), std::string::npos) << cpp;
  EXPECT_NE(cpp.find("record_string_set(array_element<record_person>(crowd_array, 1).field_name, 6, literal(\"ann\"), false);"), std::string::npos) << cpp;
  // An explicit record number becomes int64_t with flag 1. In the GET below, the left-out record
  // number is 0 with flag 0.
  EXPECT_NE(cpp.find("PUT_BYTES(1, int64_t(2), 1, &p, sizeof(p));"), std::string::npos) << cpp;
  EXPECT_NE(cpp.find("GET_BYTES(1, 0, 0, &array_element<record_person>(crowd_array, 1).field_home.field_x, sizeof(array_element<record_person>(crowd_array, 1).field_home.field_x));"), std::string::npos) << cpp;
  EXPECT_NE(cpp.find("record_string(p.field_name, 6)"), std::string::npos) << cpp;
}

// Random and mutated sources end in a translation or an error: never a crash or a hang.
TEST(TranslatorFuzz, RandomAndMutatedSources) {
  // The seed is a valid program that touches arrays, IF/ELSE, GOSUB, SELECT CASE, DO, PRINT USING,
  // a SUB and a recursive FUNCTION, so its mutations reach deep into the translator.
  const std::string seed_program =
      "10 DIM a(10) AS INTEGER: FOR i = 1 TO 10: a(i) = i * i: NEXT\n"
      "20 IF a(3) > 5 THEN PRINT \"big\"; ELSE GOSUB 100\n"
      "30 SELECT CASE x$: CASE \"a\" TO \"c\": PRINT 1: CASE ELSE: PRINT 2: END SELECT\n"
      "40 DO WHILE n < 3: n = n + 1: LOOP\n"
      "50 PRINT USING \"##.#\"; 3.14: END\n"
      "100 RETURN\n"
      "SUB s (p AS STRING, BYVAL q#)\n  PRINT p; q#\nEND SUB\n"
      "FUNCTION f% (n%)\n  IF n% < 2 THEN f% = 1 ELSE f% = n% * f%(n% - 1)\nEND FUNCTION\n";
  const std::string alphabet = "0123456789 ()+-*/\\^=<>,;:.\"'$%&!#\nABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // The fixed seed makes every run produce the same 3000 sources, so any failure can be
  // reproduced.
  std::mt19937 rng(12345);
  int translated = 0;
  for (int round = 0; round < 3000; round++) {
    std::string text = seed_program;
    // Each round applies between 1 and 8 edits, since rng() % 8 yields 0 to 7.
    int edits = 1 + int(rng() % 8);
    for (int e = 0; e < edits; e++) {
      // The position can equal size(), so an insertion can also append at the end.
      size_t at = rng() % (text.size() + 1);
      switch (rng() % 4) {
        case 0: text.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
        // Removes 1 to 10 characters; erase stops at the end of the string when fewer remain.
        case 1: if (at < text.size()) text.erase(at, 1 + rng() % 10); break;
        // Writes any byte value, including NUL and bytes outside the alphabet.
        case 2: if (at < text.size()) text[at] = char(rng() % 256); break;
        // Copies a piece of up to 39 characters from elsewhere in the text, which tends to
        // duplicate labels, blocks and quotes.
        default: text.insert(at, text.substr(rng() % text.size(), rng() % 40)); break;
      }
    }
    // One round in ten ignores the mutations and uses 200 random characters from the alphabet
    // instead.
    if (round % 10 == 0) {  // a wholly random source
      text.clear();
      for (int i = 0; i < 200; i++) text += alphabet[rng() % alphabet.size()];
    }
    Translation t = translate("f.bas", text);
    if (t.ok) translated++;
    else EXPECT_EQ(t.error.rfind("f.bas:", 0), 0u) << t.error;
  }
  // At least one mutated source must still translate, so the test does not pass merely because
  // every input was rejected.
  EXPECT_GT(translated, 0);
}

}  // namespace
