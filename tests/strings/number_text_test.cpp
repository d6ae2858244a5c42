// Numbers as text: integer, SINGLE and DOUBLE forms.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "string_fixture.h"
#include "strings/number_text.h"

// Non-negative numbers get a leading space where negatives carry their minus sign.
TEST_F(StringTest, IntegerTexts) {
  EXPECT_EQ(str(number_text_int(0)), " 0");
  EXPECT_EQ(str(number_text_int(-5)), "-5");
  EXPECT_EQ(str(number_text_int(32767)), " 32767");
  EXPECT_EQ(str(number_text_int(INT32_MIN)), "-2147483648");
  EXPECT_EQ(str(number_text_uint(255)), " 255");
  EXPECT_EQ(str(number_text_uint(UINT32_MAX)), " 4294967295");
  EXPECT_EQ(str(number_text_int64(INT64_MIN)), "-9223372036854775808");
  EXPECT_EQ(str(number_text_int64(42)), " 42");
  EXPECT_EQ(str(number_text_uint64(UINT64_MAX)), " 18446744073709551615");
  // The entry at the fixture's mark is still flagged as a temporary after these conversions.
  EXPECT_EQ(strings.temps[mark]->is_temp, 1);
}

// SINGLE shows up to seven significant digits with no leading zero before the point. 12345678
// rounds to 1.234568E+07, 1e-7 is still fixed while 1e-8 switches to E, and the smallest denormal
// prints with seven digits.
TEST_F(StringTest, SingleTexts) {
  struct Case {
    float x;
    const char* want;
  };
  const Case cases[] = {
      {0.0f, " 0"},          {-0.0f, " 0"},        {0.5f, " .5"},
      {-0.25f, "-.25"},      {1234567.0f, " 1234567"}, {12345678.0f, " 1.234568E+07"},
      {0.1f, " .1"},         {1e-7f, " .0000001"}, {1e-8f, " 1E-08"},
      {3e38f, " 3E+38"},     {100.0f, " 100"},     {-1.5f, "-1.5"},
      {1.0f / 3.0f, " .3333333"}, {2.5e-12f, " 2.5E-12"}, {-1e10f, "-1E+10"},
      {9999999.0f, " 9999999"}, {123.456f, " 123.456"}, {1e-45f, " 1.401298E-45"},
  };
  for (const auto& c : cases) EXPECT_EQ(str(number_text_single(c.x)), c.want) << c.x;
}

// DOUBLE shows up to sixteen digits with a D exponent. 1e15 is fixed while 1e16 is not, and
// nextafter(1, 0) rounds up to " 1".
TEST_F(StringTest, DoubleTexts) {
  struct Case {
    double x;
    const char* want;
  };
  const Case cases[] = {
      {0.0, " 0"},
      {1e15, " 1000000000000000"},
      {1e16, " 1D+16"},
      {1e-16, " .0000000000000001"},
      {1e-17, " 1D-17"},
      {1.5e-300, " 1.5D-300"},
      {0.1, " .1"},
      {9.95, " 9.95"},
      {1e23, " 1D+23"},
      {std::nextafter(1.0, 0.0), " 1"},
      {-2.5, "-2.5"},
      {1.0 / 3.0, " .3333333333333333"},
      {123456789012345.6, " 123456789012345.6"},
      {1.7976931348623157e308, " 1.797693134862316D+308"},
      {-1234.5e-200, "-1.2345D-197"},
  };
  for (const auto& c : cases) EXPECT_EQ(str(number_text_double(c.x)), c.want) << c.x;
  EXPECT_EQ(str(number_text_extended(0.75L)), " .75");
  EXPECT_EQ(str(number_text_extended(1e16L)), " 1D+16");
}

// Infinities and NaN keep the sign position: a space, or a minus for negative infinity.
TEST_F(StringTest, NonFiniteTexts) {
  EXPECT_EQ(str(number_text_single(INFINITY)), " INF");
  EXPECT_EQ(str(number_text_double(-INFINITY)), "-INF");
  EXPECT_EQ(str(number_text_double(NAN)), " NAN");
}
