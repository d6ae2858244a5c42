// PRINT USING: the listed format examples, string fields, errors, the reuse of the format,
// a check of fixed-point fields against exact decimal rounding, and the statement protocol.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "frame/error_codes.h"
#include "screen/text.h"
#include "screen/using.h"
#include "screen_fixture.h"
#include "support/screen_text.h"

namespace {

class Using : public ScreenTest {
 protected:
  // Formats the values through the entries as a PRINT USING statement does; returns the
  // text and the error that stopped it (0 = none).
  std::pair<std::string, int> run(const std::string& format, std::vector<UsingValue> values) {
    RtString* fmt = str(format);
    RtString* result = string_new(0, 0);
    int32_t pos = 0;
    for (const UsingValue& v : values) {
      if (error_pending()) break;
      pos = format_using_value(fmt, v, pos, result);
    }
    std::string out(reinterpret_cast<char*>(result->text), size_t(result->len));
    string_free(result);
    return {out, take_error()};
  }
};

struct UsingCase {
  const char* format;
  std::vector<float> values;
  const char* want;
};

TEST_F(Using, ListedExamples) {
  const UsingCase cases[] = {
      {" ###:##.###", {9, 59.998f}, "   9:59.998"},
      {" ###:##.###", {10, 0}, "  10: 0.000"},
      {" ###:##.###", {0, 5.5f}, "   0: 5.500"},
      {"##.##", {3.14159f}, " 3.14"},
      {"##.##", {-3.14159f}, "-3.14"},
      {"##.##", {0.125f}, " 0.13"},
      {"##", {123}, "%123"},
      {"#.#", {9.96f}, "%10.0"},
      {"#.#", {1.96f}, "2.0"},
      {"#,###.##", {1234.5f}, "1,234.50"},
      {"##,###", {1234567}, "%1,234,567"},
      {"**#.##", {3.5f}, "**3.50"},
      {"**$#.##", {3.5f}, "**$3.50"},
      {"$$#.##", {3.5f}, " $3.50"},
      {"+##.#", {3.25f}, "+ 3.3"},
      {"+##.#", {-3.25f}, "- 3.3"},
      {"##.#-", {-3.25f}, " 3.3-"},
      {"##.#-", {3.25f}, " 3.3 "},
      {"##.##^^^^", {1234.5f}, " 1.23E+03"},
      {"##.##^^^^", {-1234.5f}, "-1.23E+03"},
      {"##.##^^^^^", {1234.5f}, " 1.23E+003"},
      {"#.##^^^^", {1234.5f}, "0.12E+04"},
      {".##", {0.5f}, ".50"},
      {".##", {1.5f}, "%1.50"},
      {"#", {-0.4f}, "-"},
      {"[##]", {1, 2}, "[ 1][ 2]"},
      {"x=## y=##", {1}, "x= 1 y="},
      // More of the same rules.
      {".##", {0.006f}, ".01"},
      {"##.##^^^^", {9.999e10f}, " 1.00E+11"},
      {"#^^^^", {5}, "5E+00"},
      {"_###", {7}, "# 7"},
      {"#####,.##", {1234.5f}, " 1,234.50"},
  };
  for (const UsingCase& c : cases) {
    std::vector<UsingValue> v;
    for (float f : c.values) v.emplace_back(f);
    auto [out, err] = run(c.format, v);
    EXPECT_EQ(err, 0) << c.format;
    EXPECT_EQ(out, c.want) << "format \"" << c.format << "\" with " << c.values[0];
  }
}

TEST_F(Using, OtherValueKinds) {
  EXPECT_EQ(run("####", {int64_t(-42)}).first, " -42");
  EXPECT_EQ(run("##,###,###,###,###,###,###", {uint64_t(18446744073709551615ull)}).first,
            "18,446,744,073,709,551,615");
  EXPECT_EQ(run("###.##", {0.1}).first, "  0.10");
  EXPECT_EQ(run("##.##^^^^", {1234.5}).first, " 1.23D+03");
  EXPECT_EQ(run("##.##^^^^", {1234.5L}).first, " 1.23F+03");
  EXPECT_EQ(run("##.##^^^^", {1234.5f}).first, " 1.23E+03");  // the letter is restored
  EXPECT_EQ(run("###.#", {2.25L}).first, "  2.3");
  EXPECT_EQ(run("#", {int64_t(0)}).first, "0");
}

TEST_F(Using, StringFields) {
  RtString* hello = str("hello");
  RtString* empty = str("");
  EXPECT_EQ(run("!", {hello}).first, "h");
  EXPECT_EQ(run("&", {hello}).first, "hello");
  EXPECT_EQ(run("\\  \\", {hello}).first, "hell");
  EXPECT_EQ(run("\\      \\|", {hello}).first, "hello   |");
  EXPECT_EQ(run("!", {empty}).first, " ");
  EXPECT_EQ(run("<&>", {hello, hello}).first, "<hello><hello>");
  EXPECT_EQ(run("_&=&", {hello}).first, "&=hello");
  EXPECT_EQ(run("\\ x", {hello}).second, 5);  // an open "\" is literal: no field at all
}

TEST_F(Using, Errors) {
  auto [text, err] = run("value: ##", {str("x")});
  EXPECT_EQ(err, 13);
  EXPECT_EQ(text, "value: ");  // literal text before the field stays
  EXPECT_EQ(run("&", {1.0f}).second, 13);
  auto [none, err5] = run("no fields", {1.0f});
  EXPECT_EQ(err5, 5);
  EXPECT_EQ(none, "no fields");
  EXPECT_EQ(run("", {1.0f}), std::make_pair(std::string(), 5));
  EXPECT_EQ(run("##", {std::nanf("")}).second, 5);
  EXPECT_EQ(run("##", {INFINITY}).second, 5);
  EXPECT_EQ(run("##", {std::numeric_limits<long double>::infinity()}).second, 5);
  // Values after an error are skipped.
  EXPECT_EQ(run("## ", {str("x"), 1.0f}).first, "");
}

TEST_F(Using, HugeFieldsStayInsideTheDigitBuffer) {
  std::string many(1000, '#');
  auto [out, err] = run(many + "." + many, {1.5f});
  EXPECT_EQ(err, 0);
  ASSERT_EQ(out.size(), 2001u);
  EXPECT_EQ(out.substr(997, 7), "  1.500");
  auto [big, err2] = run("#.#", {1e4000L});
  EXPECT_EQ(err2, 0);
  EXPECT_EQ(big[0], '%');
  EXPECT_GT(big.size(), 4000u);  // every integer digit is shown
  EXPECT_EQ(run(many + "^^^^", {-3.0}).first, "%-3" + std::string(998, '0') + "D-998");
}

// Fixed-point fields against an exact decimal rounding (half up) of random binary values.
TEST_F(Using, FixedPointMatchesExactRounding) {
  std::mt19937 rng(12345);
  for (int i = 0; i < 3000; ++i) {
    uint32_t m = rng() & 0xFFFFFF;
    int k = int(rng() % 31);                  // value = m / 2^k, below 2^24
    int after = int(rng() % 4);
    bool neg = rng() & 1;
    float v = std::ldexp(float(m), -k) * (neg ? -1.0f : 1.0f);
    // round(|v| * 10^after) half up, exactly: (m * 10^after + 2^(k-1)) >> k.
    unsigned __int128 x = m;
    for (int a = 0; a < after; ++a) x *= 10;
    using u128 = unsigned __int128;
    u128 r = k > 0 ? (x + (u128(1) << (k - 1))) >> k : x;
    unsigned __int128 scale = 1;
    for (int a = 0; a < after; ++a) scale *= 10;
    std::string ip = std::to_string(uint64_t(r / scale));
    std::string fp = std::to_string(uint64_t(r % scale));
    if (after > 0) fp = std::string(size_t(after) - fp.size(), '0') + fp;
    std::string want = (neg ? "-" : "") + ip + (after > 0 ? "." + fp : "");
    std::string format = std::string(10, '#') + (after > 0 ? "." + std::string(size_t(after), '#') : "");
    want = std::string(format.size() - want.size(), ' ') + want;
    auto [out, err] = run(format, {v});
    ASSERT_EQ(err, 0);
    ASSERT_EQ(out, want) << "value " << v << " format " << format;
  }
}

TEST_F(Using, StatementPrintsTheResult) {
  screen12();
  RtString* fmt = str(" ###:##.###");
  print_using_statement(fmt, {9.0f, 59.998f}, true);
  EXPECT_EQ(screen_text_row(1), "   9:59.998");
  EXPECT_EQ(write_page->cursor_row, 2);
  // After an error the gathered text is printed without a line end; the error stays.
  print_using_statement(str("n=## s=##"), {1.0f, str("x")}, true);
  EXPECT_EQ(pending_error.load(), ERR_TYPE_MISMATCH);
  take_error();
  EXPECT_EQ(screen_text_row(2), "n= 1 s=");
  EXPECT_EQ(write_page->cursor_row, 2);
}

}  // namespace
