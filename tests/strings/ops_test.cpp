// String operations: results of the edge cases as tables, and which arguments are
// consumed, handed back or edited in place.
#include "frame/error_codes.h"
#include "string_fixture.h"

namespace {

struct CompareCase {
  const char* a;
  const char* b;
  int32_t eq, ne, lt, gt, le, ge;
};

const CompareCase compare_cases[] = {
    {"AB", "ABC", 0, -1, -1, 0, -1, 0},
    {"ABC", "AB", 0, -1, 0, -1, 0, -1},
    {"", "A", 0, -1, -1, 0, -1, 0},
    {"A", "a", 0, -1, -1, 0, -1, 0},
    {"ABC", "ABC ", 0, -1, -1, 0, -1, 0},
    {"ABC", "ABC", -1, 0, 0, 0, -1, -1},
    {"", "", -1, 0, 0, 0, -1, -1},
    {"\x80", "\x7f", 0, -1, 0, -1, 0, -1},  // bytes compare unsigned
    {"ABD", "ABC", 0, -1, 0, -1, 0, -1},
};

}  // namespace

TEST_F(StringTest, Comparisons) {
  for (const auto& c : compare_cases) {
    RtString* a = lit(c.a);
    RtString* b = lit(c.b);
    SCOPED_TRACE(std::string("'") + c.a + "' vs '" + c.b + "'");
    EXPECT_EQ(string_equal(a, b), c.eq);
    EXPECT_EQ(string_not_equal(a, b), c.ne);
    EXPECT_EQ(string_less(a, b), c.lt);
    EXPECT_EQ(string_greater(a, b), c.gt);
    EXPECT_EQ(string_less_equal(a, b), c.le);
    EXPECT_EQ(string_greater_equal(a, b), c.ge);
  }
  // Comparisons leave their temps to the cleanup.
  EXPECT_EQ(strings.temp_next, mark + 2 * std::size(compare_cases));
}

// Each row is an operation ('L' LEFT$, 'R' RIGHT$, 'M' MID$), its start or count, an optional
// length with a flag saying whether it was given, and the expected text from "HELLO".
TEST_F(StringTest, LeftRightMid) {
  struct Case {
    char op;
    int32_t a, b;
    bool given;
    const char* want;
  };
  // Positions are 1-based and the requested window is clipped to the text. For example, MID$ from
  // 0 for 3 covers positions 0 to 2, of which only 1 and 2 exist, giving "HE". INT32_MIN with
  // INT32_MAX ends at -1, giving "", and 2 with INT32_MAX must not overflow, giving "ELLO".
  const Case cases[] = {
      {'L', 0, 0, 0, ""},       {'L', -3, 0, 0, ""},      {'L', 9, 0, 0, "HELLO"},
      {'L', 2, 0, 0, "HE"},     {'R', 2, 0, 0, "LO"},     {'R', -1, 0, 0, ""},
      {'R', 50, 0, 0, "HELLO"}, {'M', 0, 3, 1, "HE"},     {'M', 4, 0, 0, "LO"},
      {'M', 6, 0, 0, ""},       {'M', 2, 100, 1, "ELLO"}, {'M', -5, 3, 1, ""},
      {'M', 1, 0, 1, ""},       {'M', 6, 1, 1, ""},       {'M', INT32_MIN, INT32_MAX, 1, ""},
      {'M', 2, INT32_MAX, 1, "ELLO"}, {'M', 0, 0, 0, "HELLO"}, {'M', 3, 2, 1, "LL"},
  };
  for (const auto& c : cases) {
    for (int form = 0; form < 3; form++) {  // read-only literal, permanent, reusable temp
      // Each case runs once on each of the three kinds of argument, so 18 rows make 54 runs, and
      // each kind must give the same text.
      RtString* s = form == 0 ? lit("HELLO") : form == 1 ? var("HELLO") : temp("HELLO");
      RtString* r = c.op == 'L'   ? string_left(s, c.a)
                    : c.op == 'R' ? string_right(s, c.a)
                                  : string_mid(s, c.a, c.b, c.given);
      SCOPED_TRACE(std::string(1, c.op) + " " + std::to_string(c.a) + "," + std::to_string(c.b) +
                   " form " + std::to_string(form));
      EXPECT_EQ(str(r), c.want);
      if (form == 1) {
        EXPECT_EQ(str(s), "HELLO");  // a variable is never changed
      } else if (form == 2) {
        EXPECT_EQ(r, s);  // a reusable temp is cut in place
      }
      // Releases the temps made in this run back to the fixture's mark, so runs do not pile up
      // temp-list slots.
      string_cleanup(mark, 0);
    }
  }
}

// When the result would equal the whole argument, the functions return the argument's own
// descriptor and make no new temp.
TEST_F(StringTest, WholeStringResultsHandBackTheArgument) {
  RtString* l = lit("HELLO");
  EXPECT_EQ(string_left(l, 5), l);
  EXPECT_EQ(string_right(l, 7), l);
  EXPECT_EQ(string_mid(l, 1, 5, 1), l);
  EXPECT_EQ(string_upper(l), l);   // nothing to convert
  EXPECT_EQ(string_ltrim(l), l);
  EXPECT_EQ(string_rtrim(l), l);
  // The literal still occupies its temp slot, so none of the six calls consumed it.
  EXPECT_EQ(strings.temps[l->temp_index], l);
}

// LTRIM$ needs a shorter result than its read-only literal, so it makes a new temp at the next
// slot and frees the literal's slot. UCASE$ then reuses that temp instead of making a third.
TEST_F(StringTest, NewResultsConsumeTheirTempArguments) {
  RtString* l = lit("  Mixed  ");
  uint32_t at = l->temp_index;
  RtString* r = string_upper(string_ltrim(l));
  EXPECT_EQ(str(r), "MIXED  ");
  EXPECT_EQ(strings.temps[at], STRING_HOLE);  // the literal was freed by LTRIM$
  EXPECT_EQ(r->temp_index, at + 1);            // UCASE$ worked in place on LTRIM$'s result
  EXPECT_EQ(strings.temp_next, at + 2);
  // A permanent variable is never consumed: UCASE$ gives a new temp and the variable keeps "abc".
  RtString* v = var("abc");
  RtString* u = string_upper(v);
  EXPECT_EQ(str(u), "ABC");
  EXPECT_EQ(str(v), "abc");
}

// One concatenated temp passes through RTRIM$, LTRIM$ and UCASE$ and comes back as the same
// descriptor each time.
TEST_F(StringTest, ChainsOnATempWorkOnOneBuffer) {
  RtString* t = string_concat(lit("  padded"), lit(" text  "));
  uint8_t* bytes = t->text;
  RtString* r = string_upper(string_ltrim(string_rtrim(t)));
  EXPECT_EQ(r, t);
  EXPECT_EQ(str(r), "PADDED TEXT");
  // LTRIM$ on a temp moves the text pointer past the two leading spaces instead of moving the
  // bytes.
  EXPECT_EQ(r->text, bytes + 2);
  EXPECT_EQ(str(string_lower(r)), "padded text");
  // Text made only of spaces trims to empty, whether it is a temp or a variable.
  EXPECT_EQ(str(string_ltrim(temp("    "))), "");
  EXPECT_EQ(str(string_rtrim(var("    "))), "");
}

// Runs every byte value 0 to 255 through both conversions. Only 'a'..'z' and 'A'..'Z' move by 32,
// and bytes of 128 and up stay as they are.
TEST_F(StringTest, CaseChangeTouchesOnlyAsciiLetters) {
  std::string all;
  for (int c = 0; c < 256; c++) all += char(c);
  std::string up = str(string_upper(temp(all)));
  std::string down = str(string_lower(temp(all)));
  for (int c = 0; c < 256; c++) {
    EXPECT_EQ(uint8_t(up[c]), c >= 'a' && c <= 'z' ? c - 32 : c);
    EXPECT_EQ(uint8_t(down[c]), c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
}

TEST_F(StringTest, ConcatenationOfEmptyHandsBackTheOther) {
  RtString* a = lit("A");
  RtString* e = lit("");
  EXPECT_EQ(string_concat(a, e), a);
  EXPECT_EQ(string_concat(e, a), a);
  EXPECT_EQ(strings.temp_next, mark + 2);  // neither was freed
  RtString* v = var("X");
  // A variable joined with a temp: the temp "YZ" at mark + 2 is freed and the result takes the
  // next slot, mark + 3.
  RtString* r = string_concat(v, temp("YZ"));
  EXPECT_EQ(str(r), "XYZ");
  EXPECT_EQ(strings.temps[mark + 2], STRING_HOLE);  // the temp "YZ" was consumed
  EXPECT_EQ(r->temp_index, mark + 3);
  RtString* t = temp("ab");
  // The same temp as both operands must be read twice before it is released, giving "abab".
  EXPECT_EQ(str(string_concat(t, t)), "abab");
}

TEST_F(StringTest, MidStatement) {
  struct Case {
    const char* target;
    int32_t start, length;
    bool given;
    const char* replacement;
    const char* want;
  };
  // Replacement characters line up with target positions from start onward, and positions outside
  // the target use up characters without writing. Start 0 drops 'X' and writes "YZ" over 1 and 2.
  // Start -1 with "ab" reaches no real position, so the target is unchanged. Writing stops at the
  // target's end, at the given length or at the replacement's end, whichever comes first, and the
  // target's length never changes.
  const Case cases[] = {
      {"HELLO", 0, 3, 1, "XYZ", "YZLLO"},  {"HELLO", 2, 0, 0, "ab", "HabLO"},
      {"HELLO", 4, 0, 0, "WXYZ", "HELWX"}, {"HELLO", 6, 0, 0, "Z", "HELLO"},
      {"HELLO", 1, 2, 1, "WXYZ", "WXLLO"}, {"HELLO", 1, 9, 1, "ab", "abLLO"},
      {"HELLO", -1, 9, 1, "ab", "HELLO"},  {"HELLO", 2, -1, 1, "ab", "HELLO"},
      {"HELLO", INT32_MIN, INT32_MAX, 1, "ab", "HELLO"}, {"", 1, 0, 0, "ab", ""},
  };
  for (const auto& c : cases) {
    RtString* v = var(c.target);
    string_mid_assign(v, c.start, c.length, lit(c.replacement), c.given);
    EXPECT_EQ(str(v), c.want) << c.target << " " << c.start << " " << c.replacement;
  }
  RtString* self = var("ABCDE");
  string_mid_assign(self, 2, 0, self, 0);  // overlapping move within one string
  EXPECT_EQ(str(self), "AABCD");
  // MID$ on the shared empty string writes nothing and leaves its length at 0.
  string_mid_assign(empty_string, 1, 0, lit("X"), 0);
  EXPECT_EQ(empty_string->len, 0);
  string_cleanup(mark, 0);
}

TEST_F(StringTest, Instr) {
  struct Case {
    int32_t start;
    bool given;
    const char* text;
    const char* pattern;
    int32_t want;
  };
  // An empty pattern gives the start (1 when none is given) while it lies inside the text, and 0
  // past the end or on empty text. "AAAB" / "AAB" finds 2 after a failed try at 1. A start of
  // INT32_MAX gives 0, and a 0xFF byte matches like any other.
  const Case cases[] = {
      {0, 0, "HELLO", "", 1},  {3, 1, "HELLO", "", 3},   {9, 1, "HELLO", "", 0},
      {0, 0, "", "", 0},       {0, 0, "HELLO", "LO", 4}, {0, 1, "HELLO", "L", 3},
      {0, 1, "HELLO", "", 0},  {4, 1, "HELLO", "L", 4},  {5, 1, "HELLO", "L", 0},
      {0, 0, "HELLO", "LOX", 0}, {0, 0, "AAAB", "AAB", 2}, {-7, 1, "HELLO", "H", 1},
      {INT32_MAX, 1, "HELLO", "O", 0}, {0, 0, "A\xff" "B", "\xff", 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(string_instr(c.start, lit(c.text), lit(c.pattern), c.given), c.want)
        << c.start << " '" << c.text << "' '" << c.pattern << "'";
}

TEST_F(StringTest, SpaceStringChr) {
  EXPECT_EQ(str(string_space(3)), "   ");
  EXPECT_EQ(str(string_space(-4)), "");
  EXPECT_EQ(str(string_fill(2, '*')), "**");
  EXPECT_EQ(str(string_fill(-1, '*')), "");
  EXPECT_EQ(str(string_chr(65)), "A");
  // CHR$(0) is a one-byte string holding NUL, so lengths count bytes and do not stop at a zero.
  EXPECT_EQ(str(string_chr(0)), std::string(1, '\0'));
  EXPECT_EQ(str(string_chr(255)), "\xff");
  EXPECT_EQ(string_len(lit("four")), 4);
}

TEST_F(StringTest, ChrAndAscErrors) {
  struct Case {
    int which;  // 0 CHR$, 1 ASC, 2 ASC at
    int32_t code;
    const char* s;
    int32_t want;
    int32_t error;
  };
  // Column 'which' picks the call. CHR$ outside 0..255, ASC of "", and ASC at a position outside
  // 1..length all raise error 5. ASC reads the first byte as unsigned, so 0xE9 gives 233.
  const Case cases[] = {
      {0, 256, "", 0, 5},     {0, -1, "", 0, 5},      {1, 0, "", 0, 5},
      {1, 0, "\xe9x", 233, 0}, {2, 2, "AB", 66, 0},   {2, 0, "AB", 0, 5},
      {2, 3, "AB", 0, 5},     {2, 1, "", 0, 5},
  };
  for (const auto& c : cases) {
    // Cleared before each case because a pending error makes later string operations do nothing,
    // which would hide the next row's result.
    clear_errors();
    // Stays 0 for CHR$ rows, whose result is checked by its empty length instead.
    int32_t got = 0;
    if (c.which == 0) {
      RtString* r = string_chr(c.code);
      EXPECT_EQ(r->len, 0);
    } else if (c.which == 1) {
      got = string_asc(lit(c.s));
    } else {
      got = string_asc_at(lit(c.s), c.code);
    }
    EXPECT_EQ(got, c.want) << c.which << " " << c.code;
    EXPECT_EQ(pending_error.load(), c.error) << c.which << " " << c.code;
  }
}

// While an error is pending, functions give 0 or an empty result and the assignment statements
// leave their target unchanged.
TEST_F(StringTest, OperationsDoNothingWhileAnErrorIsPending) {
  RtString* v = var("HELLO");
  raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  EXPECT_EQ(string_len(v), 0);
  EXPECT_EQ(string_left(v, 2)->len, 0);
  EXPECT_EQ(string_concat(v, v)->len, 0);
  EXPECT_EQ(string_instr(0, v, lit("L"), 0), 0);
  string_assign(v, lit("other"));
  string_mid_assign(v, 1, 0, lit("J"), 0);
  string_lset(v, lit("X"));
  clear_errors();
  EXPECT_EQ(str(v), "HELLO");
}

// LSET pads with spaces on the right and RSET on the left. A value longer than the field keeps its
// leftmost 5 bytes for both.
TEST_F(StringTest, LsetAndRset) {
  struct Case {
    bool right;
    const char* value;
    const char* want;
  };
  const Case cases[] = {
      {false, "AB", "AB   "}, {false, "ABCDEFG", "ABCDE"}, {false, "", "     "},
      {true, "AB", "   AB"},  {true, "ABCDEFG", "ABCDE"},  {true, "VWXYZ", "VWXYZ"},
  };
  for (const auto& c : cases) {
    char buffer[6] = "-----";
    // A 5-byte fixed string laid over the stack buffer; the sixth byte only holds the literal's
    // NUL.
    RtString* f = string_new_fixed(buffer, 5, 0);
    (c.right ? string_rset : string_lset)(f, lit(c.value));
    EXPECT_EQ(std::string(buffer, 5), c.want) << c.right << " " << c.value;
    EXPECT_EQ(f->len, 5);
    // Releases the descriptor; the buffer itself belongs to the stack frame.
    string_free(f);
  }
}
