// INPUT and LINE INPUT: typed key sequences against the line left on the page and the value
// stored, per target type; random key streams against an independent conversion of the
// accepted text; the whole call with keys from the key layer; the cursor on pixel pages.
#include <locale.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <thread>
#include <variant>

#include "display/display.h"
#include "frame/error_codes.h"
#include "input/line_input.h"
#include "input/line_input_internal.h"
#include "input_fixture.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "support/screen_text.h"

namespace {

using namespace std::chrono_literals;

// One variable of any type: the storage line input writes, 32 bytes like the largest slot.
struct Var {
  // The default only matters until make_vars or a test sets the real type; it is what makes a
  // fresh Var read as a 16-bit integer.
  int32_t type = TYPE_INTEGER;
  // The bytes start zeroed, so reading back a narrower type only ever sees the bytes line input
  // wrote. The alignment lets any numeric type be copied out of the start of the array.
  alignas(16) uint8_t bytes[32] = {};
  RtString* str = nullptr;
  // String types hand line input the descriptor itself, while every other type hands the raw byte
  // storage. So a string Var must have str set before begin() passes this pointer on.
  void* target() { return type_is_string(type) ? static_cast<void*>(str) : bytes; }
  template <typename T>
  T as() const {
    // memcpy copies the first sizeof(T) bytes into a local, which avoids reading the byte array
    // through a pointer of another type.
    T v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
  }
  long double extended() const {
    long double v = 0;
    // Only ten bytes are copied, the storage an extended value fills. The rest of v stays zero, so
    // bytes past the tenth never reach the comparison.
    std::memcpy(&v, bytes, 10);
    return v;
  }
  // Built from the pointer and the length, so the text keeps every byte, Esc included. It must
  // only be called on string Vars, because str is dereferenced unchecked.
  std::string text() const { return std::string(reinterpret_cast<char*>(str->text), size_t(str->len)); }
};

class LineInput : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    // The screen is started before the line input state is reset, and each test then works on the
    // resulting pages.
    screen_startup();
    line_input_reset();
    // Tests that refuse a call, or that shut down mid-call, check that this value is still 1
    // afterwards. Tests that need manual display mode set 0 themselves.
    display_mode.store(1);
  }
  void TearDown() override {
    for (Var& v : vars)
      if (v.str && !v.str->is_fixed) string_free(v.str);
    vars.clear();
    // Reset again after every test, so a call left open by one test does not carry into the next.
    line_input_reset();
    InputTest::TearDown();
  }

  static void print(const std::string& s) {
    // The mark and cleanup release the temporary string made for the text once it has been
    // printed.
    uint32_t mark = string_mark();
    print_text(string_from_bytes(s.data(), int32_t(s.size())), 0);
    string_cleanup(mark, 0);
  }

  // Variables of the given types; strings get a permanent descriptor, or with fixed_len a
  // fixed-length descriptor over `fixed_bytes`.
  void make_vars(std::initializer_list<int32_t> types, int32_t fixed_len = 0) {
    // assign replaces every Var with a zeroed default, so leftovers from an earlier stream or test
    // never reach the call.
    vars.assign(types.size(), Var{});
    size_t i = 0;
    for (int32_t t : types) {
      Var& v = vars[i++];
      v.type = t;
      if (type_is_string(t)) {
        // With fixed_len, every string variable in the list gets a descriptor over the same
        // fixed_bytes. Tests therefore use at most one fixed string.
        v.str = fixed_len > 0 ? string_new_fixed(fixed_bytes, fixed_len, 0) : string_new(0, 0);
      }
    }
  }

  // Prints the prompt "? " and starts the call over the variables.
  void begin() {
    // The prompt is printed first, so the typed line starts at page column 3, as the cursor checks
    // assume.
    print("? ");
    for (size_t i = 0; i < vars.size(); i++)
      input_item(int32_t(i + 1), vars[i].type, vars[i].target());
    // Inside a void helper, ASSERT only returns from begin(). A failed start therefore also stops
    // the test body through gtest's fatal-failure handling.
    ASSERT_TRUE(line_input_start(call, int32_t(vars.size())));
  }

  void type(const std::string& keys) {
    for (char k : keys) {
      // Keys go in one at a time, and the call's mark is cleaned after each one. Temporaries made
      // for a key are thus freed before the next key, as the key layer would do.
      line_input_key(call, uint8_t(k));
      string_cleanup(call.mark, 0);
    }
  }

  // The call persists across type() calls, so a test can check accepted and the variables between
  // batches of keys.
  LineInputCall call;
  std::vector<Var> vars;
  // Eight bytes, so make_vars may ask for a fixed length of up to 8.
  char fixed_bytes[8] = {};
};

// ---- Typed sequences per target type ------------------------------------------------------------

using Expected = std::variant<int64_t, uint64_t, long double, std::string>;

struct Case {
  const char* name;
  int32_t type;
  const char* keys;
  // A key is refused when the field with it would no longer be valid for the type, and the stored
  // value is that of the accepted text.
  const char* line;  // the line on the page and the accepted text
  Expected value;
};

constexpr int32_t U16 = TYPE_INTEGER | TYPE_UNSIGNED;
constexpr int32_t U64 = TYPE_INTEGER64 | TYPE_UNSIGNED;
constexpr int32_t STR = TYPE_STRING;

// For example, "-32769" on INTEGER: "-3276" is accepted, but the 9 would give -32769, below
// -32768, so the line stops at "-3276". Likewise "&HFFFF" keeps the 16-bit pattern, which reads
// back as -1.
const Case CASES[] = {
    // INTEGER
    {"4000 then 0", TYPE_INTEGER, "40000", "4000", int64_t(4000)},
    {"-32768", TYPE_INTEGER, "-32768", "-32768", int64_t(-32768)},
    {"-32769", TYPE_INTEGER, "-32769", "-3276", int64_t(-3276)},
    {"32768", TYPE_INTEGER, "32768", "3276", int64_t(3276)},
    {"&HFFFF is -1", TYPE_INTEGER, "&HFFFF", "&HFFFF", int64_t(-1)},
    {"&H10000", TYPE_INTEGER, "&H10000", "&H1000", int64_t(4096)},
    {"&H0FFFF too long", TYPE_INTEGER, "&H0FFFF", "&H0FFF", int64_t(0xFFF)},
    {"&O177777", TYPE_INTEGER, "&O1777777", "&O177777", int64_t(-1)},
    {"& forms alone", TYPE_INTEGER, "&", "&", int64_t(0)},
    {"&X refused", TYPE_INTEGER, "&X", "&", int64_t(0)},
    {"leading zero", TYPE_INTEGER, "007", "0", int64_t(0)},
    {"minus zero", TYPE_INTEGER, "-0", "-0", int64_t(0)},
    {"minus alone", TYPE_INTEGER, "-", "-", int64_t(0)},
    {"letters and spaces", TYPE_INTEGER, "1x 2", "12", int64_t(12)},
    {"comma beyond the list", TYPE_INTEGER, "1,2", "12", int64_t(12)},
    {"unsigned 65535, no minus", U16, "-65535", "65535", uint64_t(65535)},
    {"unsigned 65536", U16, "65536", "6553", uint64_t(6553)},
    {"byte -128", TYPE_BYTE, "-128", "-128", int64_t(-128)},
    {"byte 128", TYPE_BYTE, "128", "12", int64_t(12)},
    {"byte &HFF", TYPE_BYTE, "&HFFF", "&HFF", int64_t(-1)},
    {"long &HFFFFFFFF", TYPE_LONG, "&HFFFFFFFF", "&HFFFFFFFF", int64_t(-1)},
    {"long 2147483648", TYPE_LONG, "2147483648", "214748364", int64_t(214748364)},
    {"long &O37777777777", TYPE_LONG, "&O37777777777", "&O37777777777", int64_t(-1)},
    {"int64 max", TYPE_INTEGER64, "9223372036854775807", "9223372036854775807",
     int64_t(INT64_MAX)},
    {"int64 max + 1", TYPE_INTEGER64, "9223372036854775808", "922337203685477580",
     int64_t(922337203685477580)},
    {"int64 min", TYPE_INTEGER64, "-9223372036854775808", "-9223372036854775808",
     int64_t(INT64_MIN)},
    {"int64 &H 16 digits", TYPE_INTEGER64, "&HFFFFFFFFFFFFFFFFF", "&HFFFFFFFFFFFFFFFF",
     int64_t(-1)},
    {"uint64 max", U64, "18446744073709551615", "18446744073709551615", UINT64_MAX},
    {"uint64 max + 1", U64, "18446744073709551616", "1844674407370955161",
     uint64_t(1844674407370955161ull)},
    {"uint64 &O 22 digits from 1", U64, "&O1777777777777777777777", "&O1777777777777777777777",
     UINT64_MAX},
    {"uint64 &O 22 digits from 2", U64, "&O2000000000000000000000", "&O200000000000000000000",
     uint64_t(1) << 61},
    // SINGLE
    {"single 1.5E3", TYPE_SINGLE, "1.5E3", "1.5E3", 1500.0L},
    {"single 1D3: D refused", TYPE_SINGLE, "1D3", "13", 13.0L},
    {"single nine digits", TYPE_SINGLE, "1.23456789", "1.2345678", (long double)1.2345678f},
    {"single 3.402823E38", TYPE_SINGLE, "3.402823E38", "3.402823E38",
     (long double)3.402823E38f},
    {"single 3.402824E38", TYPE_SINGLE, "3.402824E38", "3.402824E3", (long double)3.402824E3f},
    {"single rounds to infinity", TYPE_SINGLE, "3.4028236E38", "3.4028236E3",
     (long double)3.4028236E3f},
    {"single 3.4028235E38 is the largest", TYPE_SINGLE, "3.4028235E38", "3.4028235E38",
     (long double)std::numeric_limits<float>::max()},
    {"single 3.05E38 in range", TYPE_SINGLE, "3.05E38", "3.05E38", (long double)3.05E38f},
    {"single 3.041E38 in range", TYPE_SINGLE, "3.041E38", "3.041E38", (long double)3.041E38f},
    {"single 1E40", TYPE_SINGLE, "1E40", "1E4", 1E4L},
    {"single 39 integer digits to infinity", TYPE_SINGLE,
     "340282360000000000000000000000000000000", "34028236000000000000000000000000000000",
     3.4028236E37L},
    {"single exponent after a zero fraction digit", TYPE_SINGLE, "1.0E5", "1.0E5", 1E5L},
    {"single smallest", TYPE_SINGLE, "1.5E-45", "1.5E-45", (long double)1.5E-45f},
    {"single below smallest", TYPE_SINGLE, "1E-45", "1E-4", (long double)1E-4f},
    {"single 44 zeros", TYPE_SINGLE,
     "0." "0000000000" "0000000000" "0000000000" "0000000000" "0000" "1",
     "0." "0000000000" "0000000000" "0000000000" "0000000000" "000" "1", (long double)1E-44f},
    {"single exponent placement", TYPE_SINGLE, "E.E5E", ".5E", 0.5L},
    {"single zero fraction no exponent", TYPE_SINGLE, "0.0E", "0.0", 0.0L},
    {"single exponent zero", TYPE_SINGLE, "2E05", "2E0", 2.0L},
    {"single exponent sign", TYPE_SINGLE, "25e-1", "25e-1", 2.5L},
    {"single trailing point", TYPE_SINGLE, "-7.", "-7.", -7.0L},
    {"single &H", TYPE_SINGLE, "&HFFFFFFFF", "&HFFFFFFFF", (long double)float(4294967295.0)},
    // DOUBLE
    {"double 1D3", TYPE_DOUBLE, "1D3", "1D3", 1000.0L},
    {"double 17 digits", TYPE_DOUBLE, "1.2345678901234567", "1.234567890123456",
     (long double)1.234567890123456},
    {"double rounds to infinity", TYPE_DOUBLE, "1.797693134862316E308", "1.797693134862316E30",
     (long double)1.797693134862316E30},
    {"double 1.08E308 in range", TYPE_DOUBLE, "1.08E308", "1.08E308", (long double)1.08E308},
    {"double 1E309", TYPE_DOUBLE, "1E309", "1E30", (long double)1E30},
    {"double &H all ones", TYPE_DOUBLE, "&HFFFFFFFFFFFFFFFF", "&HFFFFFFFFFFFFFFFF",
     (long double)18446744073709551615.0},
    // extended float
    {"extended 1E400", TYPE_EXTENDED, "1E400", "1E400", 1E400L},
    {"extended infinity", TYPE_EXTENDED, "1E5000", "1E500", 1E500L},
    {"extended 0.1", TYPE_EXTENDED, "0.1d0", "0.1d0", 0.1L},
    // strings
    {"string keeps what is typed", STR, "x y-1", "x y-1", std::string("x y-1")},
    {"quoted field with a comma", STR, "\"x,y\"", "\"x,y\"", std::string("x,y")},
    {"byte after the closing quote", STR, "\"x\"z", "\"x\"", std::string("x")},
    {"quote inside a field", STR, "a\"b", "a\"b", std::string("a\"b")},
    {"Esc is a byte", STR, "a\x1b", "a\x1b", std::string("a\x1b")},
    {"ignored control keys", STR, "a\x0a\x0b\x1c\x1d\x1e\x1f" "b", "ab", std::string("ab")},
    {"line input keeps commas and quotes", STR | TYPE_LINE_INPUT, "\"a\",b,\"", "\"a\",b,\"",
     std::string("\"a\",b,\"")},
    // Backspace and Tab
    {"backspace on an empty line", TYPE_INTEGER, "\b", "", int64_t(0)},
    {"backspace after 12", TYPE_INTEGER, "12\b", "1", int64_t(1)},
    {"backspace whole field", TYPE_DOUBLE, "1.5\b\b\b", "", 0.0L},
    {"tab after 2 bytes", STR, "ab\t", "ab      ", std::string("ab      ")},
    {"tab after 8 bytes", STR, "abcdefgh\t!", "abcdefgh        !", std::string("abcdefgh        !")},
    {"tab into a number", TYPE_INTEGER, "12\t3", "123", int64_t(123)},
};

// gtest prints a case by its name instead of dumping the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TypedCases : public LineInput, public ::testing::WithParamInterface<Case> {};

TEST_P(TypedCases, LineAndValue) {
  const Case& c = GetParam();
  // Screen mode 12 gives a pixel page whose rows the text reader can still read back.
  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  make_vars({c.type});
  begin();
  type(c.keys);
  EXPECT_EQ(call.accepted, c.line);
  std::string shown = "? " + std::string(c.line);
  while (!shown.empty() && shown.back() == ' ') shown.pop_back();
  EXPECT_EQ(screen_text_row(1, write_page), shown);
  // Columns count from 1 and "? " fills columns 1 and 2. The cursor therefore sits at 3 plus the
  // length, so "4000" leaves it at column 7.
  EXPECT_EQ(write_page->cursor_col, 3 + int(std::strlen(c.line)));
  const Var& v = vars[0];
  // The width of the type picks how many stored bytes are read back for the comparison.
  int32_t bits = type_size_bits(c.type);
  if (auto* s = std::get_if<std::string>(&c.value)) {
    EXPECT_EQ(v.text(), *s);
  } else if (auto* u = std::get_if<uint64_t>(&c.value)) {
    // A 16-bit unsigned target is read from two bytes only, while an unsigned 64-bit one is read
    // from all eight.
    EXPECT_EQ(bits == 16 ? uint64_t(v.as<uint16_t>()) : v.as<uint64_t>(), *u);
  } else if (auto* i = std::get_if<int64_t>(&c.value)) {
    // Signed values are read at their own width, so the sign comes from that width: &HFF on BYTE
    // reads as -1.
    int64_t got = bits == 8    ? v.as<int8_t>()
                  : bits == 16 ? v.as<int16_t>()
                  : bits == 32 ? v.as<int32_t>()
                               : v.as<int64_t>();
    EXPECT_EQ(got, *i);
  } else {
    long double want = std::get<long double>(c.value);
    // The wanted value is rounded to the target's own precision before the exact comparison. For
    // example, nine typed digits of a SINGLE are compared as the float 1.2345678f.
    if (bits == 32) EXPECT_EQ(v.as<float>(), float(want));
    else if (bits == 64) EXPECT_EQ(v.as<double>(), double(want));
    else EXPECT_EQ(v.extended(), want);
  }
}

INSTANTIATE_TEST_SUITE_P(, TypedCases, ::testing::ValuesIn(CASES), [](const auto& info) {
  std::string n;
  // Test names may hold only letters, digits and underscores. Every other byte becomes '_', so
  // "&HFFFF is -1" turns into "_HFFFF_is__1".
  for (char ch : std::string(info.param.name)) n += std::isalnum(uint8_t(ch)) ? ch : '_';
  return n;
});

TEST_F(LineInput, FieldsGoToTheirVariablesInOrder) {
  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  make_vars({TYPE_INTEGER, TYPE_INTEGER});
  begin();
  type("1,2,");  // the second comma is beyond the list
  EXPECT_EQ(call.accepted, "1,2");
  EXPECT_EQ(vars[0].as<int16_t>(), 1);
  EXPECT_EQ(vars[1].as<int16_t>(), 2);
  type("\b\b");  // the field and its comma gone: the second variable keeps the empty value
  EXPECT_EQ(call.accepted, "1");
  // Removing a field puts its variable back to the empty value, rather than leaving the value it
  // last held.
  EXPECT_EQ(vars[1].as<int16_t>(), 0);
  EXPECT_EQ(screen_text_row(1, write_page), "? 1");
}

TEST_F(LineInput, ListsLongerThanTheStartTables) {
  // Every slot starts at 9, so a slot that never received its field would show up as 9 and not as
  // a plausible 0.
  std::vector<int16_t> v(40, 9);
  // Forty items are declared directly, without the fixture's Var list.
  for (int n = 1; n <= 40; n++) input_item(n, TYPE_INTEGER, &v[size_t(n - 1)]);
  print("? ");
  ASSERT_TRUE(line_input_start(call, 40));
  std::string line;
  for (int n = 1; n <= 40; n++) line += std::to_string(n) + ",";
  type(line);  // the 40th comma is beyond the list
  // Drops the trailing comma that was refused, leaving the text the call should have accepted.
  line.pop_back();
  EXPECT_EQ(call.accepted, line);
  for (int n = 1; n <= 40; n++) EXPECT_EQ(v[size_t(n - 1)], n);
  line_input_end(call, 1);
}

TEST_F(LineInput, QuotedFieldThenTheNextField) {
  make_vars({STR, STR});
  begin();
  // The z after the closing quote is refused. The comma then starts the second field, and the
  // quotes are stripped from the first value.
  type("\"x,y\"z,w");
  EXPECT_EQ(call.accepted, "\"x,y\",w");
  EXPECT_EQ(vars[0].text(), "x,y");
  EXPECT_EQ(vars[1].text(), "w");
}

TEST_F(LineInput, TargetsAreResetAndFixedStringsPadded) {
  make_vars({STR}, 3);
  // The fixed storage holds "old" before the call starts, so the test can see that starting the
  // call overwrites it.
  std::memcpy(fixed_bytes, "old", 3);
  begin();
  // Starting the call resets the fixed string to spaces across its whole length.
  EXPECT_EQ(vars[0].text(), "   ");
  type("abcd");  // longer than the fixed length: refused
  EXPECT_EQ(call.accepted, "abc");
  type("\b");
  // After the backspace the fixed string holds the shorter text, padded back to its three bytes
  // with a space.
  EXPECT_EQ(vars[0].text(), "ab ");
}

// Selects for LC_NUMERIC a locale whose decimal point is a comma: an installed one, or one
// made for the test with localedef in a scratch directory (found through LOCPATH; *made
// names the directory to remove afterwards).
bool select_comma_locale(std::string* made) {
  auto comma = [](const char* name) {
    // A locale only counts when it both loads and really has a comma as its decimal point.
    return setlocale(LC_NUMERIC, name) && localeconv()->decimal_point[0] == ',';
  };
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
    if (comma(name)) return true;
  // mkdtemp replaces the X's with a unique name and creates the directory in place in dir.
  char dir[] = "/tmp/line_input_locale.XXXXXX";
  if (!mkdtemp(dir)) return false;
  std::string d = dir;
  *made = d;
  std::FILE* f = std::fopen((d + "/comma.src").c_str(), "w");
  if (!f) return false;
  // The source defines only the numeric category, with a comma as the decimal point.
  std::fputs("LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n", f);
  std::fclose(f);
  // The -c option makes localedef write its output despite warnings. The exit status of system is
  // ignored, because the final setlocale check decides whether the locale works.
  std::string cmd = "localedef -c -i " + d + "/comma.src -f ANSI_X3.4-1968 " + d +
                    "/xx_COMMA >/dev/null 2>&1";
  (void)std::system(cmd.c_str());
  // LOCPATH makes setlocale look for xx_COMMA in the scratch directory.
  setenv("LOCPATH", dir, 1);
  return comma("xx_COMMA");
}

TEST_F(LineInput, NumbersIgnoreTheUsersDecimalComma) {
  // The returned name is copied into a string, because the buffer setlocale returns can be
  // overwritten by later calls.
  std::string old = setlocale(LC_NUMERIC, nullptr);
  std::string made;
  bool comma = select_comma_locale(&made);
  make_vars({TYPE_DOUBLE, TYPE_SINGLE, TYPE_EXTENDED});
  begin();
  // The keys are typed while the comma locale is active. The point is still taken as the decimal
  // point, and each comma still separates fields.
  type("1.5,2.25e1,-0.125");
  // Locale, environment and scratch directory are all restored before a possible skip, so a
  // skipped run leaves nothing behind.
  setlocale(LC_NUMERIC, old.c_str());
  unsetenv("LOCPATH");
  if (!made.empty()) std::filesystem::remove_all(made);
  if (!comma) GTEST_SKIP() << "no locale with a decimal comma could be selected";
  EXPECT_EQ(vars[0].as<double>(), 1.5);
  EXPECT_EQ(vars[1].as<float>(), 22.5f);
  EXPECT_EQ(vars[2].extended(), -0.125L);
}

TEST_F(LineInput, LineStopsAt255Bytes) {
  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  make_vars({STR});
  begin();
  // That is 256 bytes, one more than the line holds, so the z is refused.
  type(std::string(254, 'x') + "yz");
  EXPECT_EQ(call.accepted, std::string(254, 'x') + "y");
  EXPECT_EQ(vars[0].text(), call.accepted);
  // "? " and 255 bytes: three full rows and 17 characters on the fourth.
  EXPECT_EQ(screen_text_row(4, write_page), std::string(16, 'x') + "y");
  type("\b\b");  // the redraw of a wrapped line
  EXPECT_EQ(screen_text_row(4, write_page), std::string(15, 'x'));
  // The variable follows the shortened line, losing two bytes just as the page did.
  EXPECT_EQ(vars[0].text(), std::string(253, 'x'));
}

TEST_F(LineInput, ListErrorsAndBitFieldsAreRefused) {
  struct Bad {
    int32_t count;
    int32_t type;
    bool null_target;
  } bad[] = {{0, TYPE_INTEGER, false},           {1, TYPE_INTEGER | TYPE_BIT_FIELD, false},
             {1, 12, false},                      {1, TYPE_FLOAT | 16, false},
             {1, TYPE_INTEGER, true}};
  for (const Bad& b : bad) {
    int16_t v = 7;
    input_item(1, b.type, b.null_target ? nullptr : &v);
    line_input(b.count, 1);
    // exchange clears the error, so each entry is judged on its own error.
    EXPECT_EQ(pending_error.exchange(0), ERR_ILLEGAL_FUNCTION_CALL) << b.type;
    // The target keeps its 7, so nothing was written before the list was refused.
    EXPECT_EQ(v, 7);
    EXPECT_EQ(display_mode.load(), 1);
  }
}

// ---- Random key streams -------------------------------------------------------------------------

// The reference: the value of an accepted field, converted without the runtime's code.
struct Reference {
  bool ok = true;
  long double f = 0;
  // The stored bit pattern, masked to the type's width, so it compares directly with the target's
  // bytes.
  uint64_t bits = 0;  // integers: the stored bytes
};

uint64_t from_radix(const std::string& digits, int base, bool* ok) {
  uint64_t v = 0;
  // Empty digits, as in "&H" or "&O" typed alone, give 0 and leave ok untouched.
  if (digits.empty()) return 0;
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
  *ok = *ok && r.ec == std::errc() && r.ptr == digits.data() + digits.size();
  return v;
}

Reference reference_integer(const std::string& f, int32_t type) {
  Reference r;
  int32_t bits = type_size_bits(type);
  // The shift is avoided at 64 bits, where shifting by the full width is undefined. At 16 bits the
  // mask is 0xFFFF.
  uint64_t mask = bits == 64 ? ~0ull : (1ull << bits) - 1;
  if (f.rfind("&", 0) == 0) {
    // A lone "&" gives 0. After the ampersand, H selects base 16 and anything else base 8.
    r.bits = f.size() < 2 ? 0 : from_radix(f.substr(2), f[1] == 'H' ? 16 : 8, &r.ok);
    // An &-form is valid when its pattern fits the width. For example, &HFFFF in 16 bits is the
    // pattern 0xFFFF, which a signed target stores as -1.
    r.ok = r.ok && (r.bits & ~mask) == 0;
    return r;
  }
  // An empty field or a lone minus stores 0, the same as the call's empty value.
  if (f.empty() || f == "-") return r;
  if (type_is_unsigned(type)) {
    uint64_t u = 0;
    auto res = std::from_chars(f.data(), f.data() + f.size(), u);
    // Parsing into an unsigned type does not take a minus sign, so a field such as "-1" fails
    // here.
    r.ok = res.ec == std::errc() && res.ptr == f.data() + f.size() && u <= mask;
    r.bits = u;
  } else {
    int64_t s = 0;
    auto res = std::from_chars(f.data(), f.data() + f.size(), s);
    int64_t lo = bits == 64 ? INT64_MIN : -(int64_t(1) << (bits - 1));
    int64_t hi = bits == 64 ? INT64_MAX : (int64_t(1) << (bits - 1)) - 1;
    r.ok = res.ec == std::errc() && res.ptr == f.data() + f.size() && s >= lo && s <= hi;
    // Negative values become their two's complement at the type's width: -1 on a 16-bit target
    // gives 0xFFFF.
    r.bits = uint64_t(s) & mask;
  }
  return r;
}

template <typename T>
T reference_decimal(std::string s, bool* ok) {
  while (!s.empty() && std::strchr("-+.EeDd", s.back())) s.pop_back();
  for (char& c : s)
    if (c == 'D' || c == 'd' || c == 'e') c = 'E';
  if (s.empty() || s == "-") return 0;
  T v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // Too small a magnitude is out of range for the reader; its rounded value is 0.
  bool underflow = r.ec == std::errc::result_out_of_range && s.find("E-") != std::string::npos;
  if (underflow) return 0;
  *ok = r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
  return v;
}

Reference reference_float(const std::string& f, int32_t type) {
  Reference r;
  int32_t bits = type_size_bits(type);
  if (f.rfind("&", 0) == 0) {
    uint64_t u = f.size() < 2 ? 0 : from_radix(f.substr(2), f[1] == 'H' ? 16 : 8, &r.ok);
    // The pattern is rounded to the target's precision: &HFFFFFFFF on SINGLE becomes the float
    // 4294967296.
    r.f = bits == 32 ? (long double)float(u) : bits == 64 ? (long double)double(u) : (long double)u;
    return r;
  }
  if (bits == 32) r.f = reference_decimal<float>(f, &r.ok);
  else if (bits == 64) r.f = reference_decimal<double>(f, &r.ok);
  else r.f = reference_decimal<long double>(f, &r.ok);
  return r;
}

// The fields of an INPUT line by the quoting rules (the line is known to be valid).
std::vector<std::string> reference_fields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool open = false, start = true;
  for (char c : line) {
    // A comma outside quotes ends the current field and starts the next one.
    if (c == ',' && !open) fields.emplace_back(), start = true;
    else if (c == '"' && (start || open)) open = !open, start = false;
    else fields.back() += c, start = false;
  }
  return fields;
}

struct StreamType {
  const char* name;
  std::vector<int32_t> types;
  const char* alphabet;
};

void PrintTo(const StreamType& s, std::ostream* os) { *os << s.name; }

class RandomStreams : public LineInput, public ::testing::WithParamInterface<StreamType> {};

TEST_P(RandomStreams, VariableAndPageFollowTheAcceptedText) {
  const StreamType& st = GetParam();
  // A fixed seed per stream type makes any failure reproducible, while each type still gets a
  // different stream.
  std::mt19937 rng(12345 + uint32_t(st.types[0]));
  std::string alphabet = st.alphabet;
  // The two backspaces give deletion double weight next to the tab.
  alphabet += "\b\b\t";
  for (int stream = 0; stream < 2000; stream++) {
    // Clearing the page makes each stream start at row 1, as the page check expects.
    CLS(0, 0, 0);
    vars.assign(st.types.size(), Var{});
    for (size_t i = 0; i < st.types.size(); i++) {
      vars[i].type = st.types[i];
      if (type_is_string(st.types[i])) vars[i].str = string_new(0, 0);
    }
    begin();
    // Each stream types 1 to 40 keys.
    int keys = int(rng() % 40) + 1;
    for (int k = 0; k < keys; k++) {
      std::string before = call.accepted;
      char key = alphabet[rng() % alphabet.size()];
      type(std::string(1, key));
      const std::string& now = call.accepted;
      // The line only ever grows by the key, loses its last byte, or stays.
      if (key == '\b') {
        ASSERT_EQ(now, before.substr(0, before.empty() ? 0 : before.size() - 1));
      } else if (key != '\t') {
        ASSERT_TRUE(now == before || now == before + key) << before << key;
      }
      // The page shows the prompt and the accepted text, nothing after it.
      // (the characters of the first four rows of the text page's cells)
      std::string shown;
      for (int i = 0; i < 4 * write_page->width; i++) shown += char(write_page->pixels[2 * i]);
      std::string want = "? " + now;
      // Everything after the accepted text must be blank, up to the end of the fourth row.
      want.resize(shown.size(), ' ');
      ASSERT_EQ(shown, want);
      std::vector<std::string> fields =
          st.types[0] & TYPE_LINE_INPUT ? std::vector<std::string>{now} : reference_fields(now);
      ASSERT_LE(fields.size(), vars.size()) << now;
      for (size_t i = 0; i < vars.size(); i++) {
        // Variables beyond the typed fields must hold the empty value.
        std::string f = i < fields.size() ? fields[i] : "";
        const Var& v = vars[i];
        int32_t t = v.type;
        if (type_is_string(t)) {
          ASSERT_EQ(v.text(), f);
        } else if (type_is_float(t)) {
          Reference r = reference_float(f, t);
          // The call must never accept text that the reference cannot convert.
          ASSERT_TRUE(r.ok) << "accepted " << now;
          int32_t bits = type_size_bits(t);
          if (bits == 32) ASSERT_EQ(v.as<float>(), float(r.f)) << now;
          else if (bits == 64) ASSERT_EQ(v.as<double>(), double(r.f)) << now;
          else ASSERT_EQ(v.extended(), r.f) << now;
        } else {
          Reference r = reference_integer(f, t);
          ASSERT_TRUE(r.ok) << "accepted " << now;
          uint64_t got = 0;
          // Only the type's own bytes are copied, so got compares with the masked reference
          // pattern.
          std::memcpy(&got, v.bytes, size_t(type_size_bits(t) / 8));
          ASSERT_EQ(got, r.bits) << now;
        }
      }
    }
    for (Var& v : vars)
      if (v.str) string_free(v.str);
    vars.clear();
    // Every stream ends its call before the next stream starts over fresh variables.
    line_input_end(call, 1);
  }
}

// The digits are repeated to weigh them over signs, letters, spaces and commas.
const char* const INT_KEYS = "0123456789012345678901234567890123456789--&&HOAFfx ,";
const char* const FLOAT_KEYS = "012345678901234567890123456789012345678901234567890123456789"
                               "--..EEeDd+&HO, x";
const StreamType STREAMS[] = {
    {"byte", {TYPE_BYTE}, INT_KEYS},
    {"unsigned_byte", {TYPE_BYTE | TYPE_UNSIGNED}, INT_KEYS},
    {"integer", {TYPE_INTEGER}, INT_KEYS},
    {"unsigned_integer", {U16}, INT_KEYS},
    {"long", {TYPE_LONG}, INT_KEYS},
    {"unsigned_long", {TYPE_LONG | TYPE_UNSIGNED}, INT_KEYS},
    {"integer64", {TYPE_INTEGER64}, INT_KEYS},
    {"unsigned_integer64", {U64}, INT_KEYS},
    {"single", {TYPE_SINGLE}, FLOAT_KEYS},
    {"double", {TYPE_DOUBLE}, FLOAT_KEYS},
    {"extended", {TYPE_EXTENDED}, FLOAT_KEYS},
    {"string", {STR}, "ab \"\",,x\x1b"},
    {"line_input", {STR | TYPE_LINE_INPUT}, "ab \"\",,x"},
    {"three_fields", {TYPE_INTEGER, STR, TYPE_DOUBLE}, "0123456789-.E\"\",,,x "},
};

INSTANTIATE_TEST_SUITE_P(, RandomStreams, ::testing::ValuesIn(STREAMS),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The whole call -----------------------------------------------------------------------------

TEST_F(LineInput, KeysFromTheKeyLayerUntilEnter) {
  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  display_mode.store(0);  // manual display, no display thread: restored at once
  int16_t a = 5;
  double b = 5;
  print("? ");
  input_item(1, TYPE_INTEGER, &a);
  input_item(2, TYPE_DOUBLE, &b);
  // Left arrow and F1 change nothing, and the x is refused in the DOUBLE field. Key 13 is Enter
  // and ends the call, which leaves "42,.5".
  for (int32_t k : {int32_t('4'), KEY_LEFT, KEY_F1, int32_t('2'), int32_t(','), int32_t('x'),
                    int32_t('.'), int32_t('5'), 13})
    key_down(k);
  // Keys are queued before the call starts, so it reads them all without waiting.
  line_input(2, 1);
  EXPECT_EQ(a, 42);
  EXPECT_EQ(b, 0.5);
  EXPECT_EQ(screen_text_row(1, write_page), "? 42,.5");
  EXPECT_EQ(write_page->cursor_row, 2);  // newline
  EXPECT_EQ(write_page->cursor_col, 1);
  EXPECT_EQ(display_mode.load(), 0);
  // The call leaves the read page the same as the write page.
  EXPECT_EQ(read_page, write_page);
}

TEST_F(LineInput, ManualModeIsHandedBackThroughTheDisplayThread) {
  display_mode.store(0);
  // Marks a display thread as running, so the call hands manual display mode back through it.
  display_thread_started.store(1);
  std::atomic<bool> served{false};
  std::thread display([&] {
    while (display_mode.load() != -1) std::this_thread::sleep_for(100us);
    std::this_thread::sleep_for(5ms);
    served = true;
    display_mode.store(0);
  });
  int16_t a = 0;
  input_item(1, TYPE_INTEGER, &a);
  key_down('7');
  key_down(13);
  line_input(1, 0);
  // served proves the call waited for that hand-back before it returned.
  EXPECT_TRUE(served.load());
  EXPECT_EQ(display_mode.load(), 0);
  EXPECT_EQ(a, 7);
  display.join();
  display_thread_started.store(0);
}

TEST_F(LineInput, ShutdownReturnsAtOnce) {
  display_mode.store(0);
  int16_t a = 0;
  input_item(1, TYPE_INTEGER, &a);
  key_down('9');
  // No Enter is queued, so the call is still waiting for keys when shutting_down is set.
  std::thread closer([] {
    std::this_thread::sleep_for(30ms);
    shutting_down.store(1);
  });
  line_input(1, 1);
  closer.join();
  // The 9 typed before the shutdown is already stored.
  EXPECT_EQ(a, 9);
  EXPECT_EQ(display_mode.load(), 1) << "no closing steps";
}

TEST_F(LineInput, RandomizeAsksForAnIntegerSeed) {
  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  // The final 0 is refused, because -40000 is below -32768, so the seed is -4000.
  for (int32_t k : {int32_t('-'), int32_t('4'), int32_t('0'), int32_t('0'), int32_t('0'),
                    int32_t('0'), 13})
    key_down(k);
  EXPECT_EQ(randomize_seed_input(), -4000);
  EXPECT_EQ(screen_text_row(1, write_page), "Random-number seed (-32768 to 32767)? -4000");
  EXPECT_EQ(write_page->cursor_row, 2);
}

// ---- The cursor on pixel pages ------------------------------------------------------------------

std::vector<uint32_t> page_pixels() {
  RtImage* im = write_page;
  std::vector<uint32_t> out(size_t(im->width) * im->height);
  for (size_t i = 0; i < out.size(); i++)
    out[i] = im->bytes_per_pixel == 1 ? im->pixels[i] : reinterpret_cast<uint32_t*>(im->pixels)[i];
  return out;
}

// The pixels that differ from `before`, as rectangle bounds; and each is before ^ fore.
struct Diff {
  // The bounds start inverted, so the first differing pixel sets all four. x1 stays -1 when no
  // pixel differs.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, count = 0;
  bool xor_fore = true;
};
Diff diff(const std::vector<uint32_t>& before) {
  Diff d;
  RtImage* im = write_page;
  std::vector<uint32_t> now = page_pixels();
  for (int y = 0; y < im->height; y++)
    for (int x = 0; x < im->width; x++) {
      size_t i = size_t(y) * im->width + x;
      if (now[i] == before[i]) continue;
      d.count++;
      d.x0 = std::min(d.x0, x), d.y0 = std::min(d.y0, y);
      d.x1 = std::max(d.x1, x), d.y1 = std::max(d.y1, y);
      // On one-byte pages the foreground is masked to the page's colour range before the XOR
      // check.
      uint32_t fore = im->bytes_per_pixel == 1 ? (im->fore_color & im->color_mask) : im->fore_color;
      if (now[i] != (before[i] ^ fore)) d.xor_fore = false;
    }
  return d;
}

TEST_F(LineInput, CursorIsASolidBlockOnAMode12Page) {
  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  make_vars({STR});
  begin();
  type("ab");
  std::vector<uint32_t> before = page_pixels();
  line_input_cursor(call, 0, false);
  Diff d = diff(before);
  // Column 5 (after "? ab"), row 1: 8 x 16 pixels inverted against colour 15.
  EXPECT_EQ(d.count, 8 * 16);
  // Column 5 starts at pixel 4 × 8 = 32 and ends at 39.
  EXPECT_EQ(d.x0, 32);
  EXPECT_EQ(d.y0, 0);
  EXPECT_EQ(d.x1, 39);
  EXPECT_EQ(d.y1, 15);
  EXPECT_TRUE(d.xor_fore);
  // On this page the block is still drawn at 512 ms, while the 32-bit page hides its bar at that
  // time.
  line_input_cursor(call, 512, false);  // no blinking
  EXPECT_EQ(diff(before).count, 8 * 16);
  line_input_cursor(call, 512, true);
  EXPECT_EQ(diff(before).count, 0) << "removed exactly";
  // A key removes it before the line changes; the next wait draws it at the new column.
  line_input_cursor(call, 0, false);
  // The cursor is drawn and then removed, so the page is clean before the next key changes the
  // line.
  line_input_cursor(call, 0, true);
  type("c");
  before = page_pixels();
  line_input_cursor(call, 0, false);
  // After "? abc" the cursor is at column 6, which starts at pixel 40.
  EXPECT_EQ(diff(before).x0, 40);
}

TEST_F(LineInput, CursorIsABlinkingBarOnA32BitPage) {
  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  // A 640 × 480 page with 32 bits per pixel, made the drawing destination, so the cursor draws as
  // a bar.
  int32_t image = image_create(640, 480, 32, IMAGE_MODE_GIVEN);
  select_dest(image);
  COLOR(0xFFFFFF00u, 0xFF000080u, 0, COLOR_FOREGROUND | COLOR_BACKGROUND);
  CLS(0, 0, 0);
  make_vars({STR});
  begin();
  type("x");
  std::vector<uint32_t> before = page_pixels();
  struct Step {
    int64_t ms;
    int pixels;
  } steps[] = {{0, 16}, {300, 16}, {512, 0}, {1000, 0}, {1024, 16}, {1535, 16}, {1536, 0}};
  for (const Step& s : steps) {
    line_input_cursor(call, s.ms, false);
    Diff d = diff(before);
    EXPECT_EQ(d.count, s.pixels) << s.ms;
    if (s.pixels) {
      EXPECT_EQ(d.x0, 24);  // column 4, one pixel wide, one character high
      EXPECT_EQ(d.x1, 24);
      EXPECT_EQ(d.y0, 0);
      EXPECT_EQ(d.y1, 15);
      EXPECT_TRUE(d.xor_fore);
    }
  }
  line_input_cursor(call, 0, true);
  // Removing the bar leaves every pixel as it was.
  EXPECT_EQ(diff(before).count, 0);
  line_input_end(call, 0);
  // The page is made the destination again before the image is freed.
  select_dest(0);
  image_free(image, IMAGE_GIVEN);
}

}  // namespace
