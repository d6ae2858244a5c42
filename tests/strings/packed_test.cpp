// Numbers packed into strings and unpacked again.
#include <cmath>

#include "frame/error_codes.h"
#include "string_fixture.h"
#include "strings/packed.h"

namespace {
// Builds a string from byte values, so zeros and bytes above 127 can be written directly.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s += char(b);
  return s;
}
}  // namespace

// Bytes come out least significant first: -2 as 16 bits is 0xFFFE, giving FE FF, and 0x01020304
// gives 04 03 02 01.
TEST_F(StringTest, PackingGivesTheLittleEndianBytes) {
  EXPECT_EQ(str(pack_int16(-2)), bytes({254, 255}));
  EXPECT_EQ(unpack_uint16(lit("\xfe\xff")), 65534);
  EXPECT_EQ(unpack_int16(lit("\xfe\xff")), -2);
  // The value is cut to its low 8 bits: 300 - 256 = 44.
  EXPECT_EQ(str(pack_uint8(300)), bytes({44}));
  EXPECT_EQ(str(pack_int32(0x01020304)), bytes({4, 3, 2, 1}));
  EXPECT_EQ(str(pack_int64(-1)), std::string(8, '\xff'));
  // IEEE 754 single 1.0 is 0x3F800000 and double -2.0 is 0xC000000000000000, stored little-endian.
  EXPECT_EQ(str(pack_single(1.0f)), bytes({0, 0, 0x80, 0x3f}));
  EXPECT_EQ(str(pack_double(-2.0)), bytes({0, 0, 0, 0, 0, 0, 0, 0xc0}));
  EXPECT_EQ(unpack_int32(lit("\x04\x03\x02\x01" "extra")), 0x01020304);  // extra bytes ignored
}

TEST_F(StringTest, RoundTripsOfEveryType) {
  EXPECT_EQ(unpack_int8(pack_int8(-100)), -100);
  EXPECT_EQ(unpack_uint8(pack_uint8(200)), 200);
  EXPECT_EQ(unpack_uint32(pack_uint32(4000000000u)), 4000000000u);
  EXPECT_EQ(unpack_int64(pack_int64(INT64_MIN)), INT64_MIN);
  EXPECT_EQ(unpack_uint64(pack_uint64(UINT64_MAX)), UINT64_MAX);
  EXPECT_EQ(unpack_single(pack_single(-3.25f)), -3.25f);
  EXPECT_EQ(unpack_double(pack_double(1e300)), 1e300);
  // An extended value is packed into 32 bytes. Only the first 10 carry the value, the other 22 are
  // zero, and unpacking gives back the exact long double.
  long double x = 1.0L / 3.0L;
  RtString* packed = pack_extended(x);
  ASSERT_EQ(packed->len, 32);
  EXPECT_EQ(str(packed).substr(10), std::string(22, '\0'));
  EXPECT_EQ(unpack_extended(packed), x);
}

// The packed length is the width rounded up to whole bytes: 12 bits take 2 and 63 take 8. Only the
// low `width` bits are kept, so 0xFF in 3 bits reads back as 7.
TEST_F(StringTest, BitFields) {
  EXPECT_EQ(str(pack_bits(0xFFF, 12)), bytes({255, 15}));
  // Read as signed, the top bit of the field is the sign: 0xFFF in 12 bits is -1, while 0x0FF in 9
  // bits has bit 8 clear and stays 255.
  EXPECT_EQ(unpack_bits_signed(lit("\xff\x0f"), 12), -1);
  EXPECT_EQ(unpack_bits_unsigned(lit("\xff\x0f"), 12), 4095u);
  EXPECT_EQ(unpack_bits_signed(pack_bits(7, 3), 3), -1);
  EXPECT_EQ(unpack_bits_unsigned(pack_bits(0xFF, 3), 3), 7u);
  EXPECT_EQ(pack_bits(1, 1)->len, 1);
  EXPECT_EQ(pack_bits(~0ull, 63)->len, 8);
  EXPECT_EQ(unpack_bits_signed(pack_bits(~0ull, 63), 63), -1);
  EXPECT_EQ(unpack_bits_unsigned(pack_bits(~0ull, 63), 63), (1ull << 63) - 1);
  EXPECT_EQ(unpack_bits_signed(pack_bits(0x0FF, 9), 9), 255);
  // Widths of 0, 64 and -1 give an empty string and the illegal-function-call error.
  for (int32_t bad : {0, 64, -1}) {
    clear_errors();
    EXPECT_EQ(pack_bits(1, bad)->len, 0);
    EXPECT_EQ(pending_error.load(), ERR_ILLEGAL_FUNCTION_CALL);
  }
}

TEST_F(StringTest, ShortStringsAreError5) {
  struct Case {
    const char* what;
    double (*unpack)(RtString*);
    int need;
  };
  // Each unpacker is wrapped to return double, so one table covers float, integer and extended
  // results. `need` is the minimum length; the loop passes one byte less.
  const Case cases[] = {
      {"single", [](RtString* s) { return double(unpack_single(s)); }, 4},
      {"double", [](RtString* s) { return unpack_double(s); }, 8},
      {"int16", [](RtString* s) { return double(unpack_int16(s)); }, 2},
      {"extended", [](RtString* s) { return double(unpack_extended(s)); }, 32},
      {"bits12", [](RtString* s) { return double(unpack_bits_signed(s, 12)); }, 2},
      {"single mbf", [](RtString* s) { return double(unpack_single_mbf(s)); }, 4},
      {"double mbf", [](RtString* s) { return unpack_double_mbf(s); }, 8},
  };
  for (const auto& c : cases) {
    clear_errors();
    // A too-short string gives 0 and raises the error rather than reading past the text.
    EXPECT_EQ(c.unpack(temp(std::string(size_t(c.need - 1), '\x41'))), 0.0) << c.what;
    EXPECT_EQ(pending_error.load(), ERR_ILLEGAL_FUNCTION_CALL) << c.what;
  }
}

TEST_F(StringTest, BinaryFloatingFormat) {
  // 1.0: MBF exponent 129, mantissa 0, sign clear.
  EXPECT_EQ(str(pack_single_mbf(1.0f)), bytes({0, 0, 0, 0x81}));
  // -0.5 has exponent byte 0x80, and its sign is the top bit of the third byte.
  EXPECT_EQ(str(pack_single_mbf(-0.5f)), bytes({0, 0, 0x80, 0x80}));
  EXPECT_EQ(str(pack_single_mbf(0.0f)), bytes({0, 0, 0, 2}));
  EXPECT_EQ(unpack_single_mbf(temp(bytes({0, 0, 0, 0x81}))), 1.0f);
  // An exponent byte of 0 reads as zero whatever the mantissa bytes hold.
  EXPECT_EQ(unpack_single_mbf(temp(bytes({1, 2, 3, 0}))), 0.0f);
  for (float f : {1.0f, -0.5f, 3.14159f, 1e30f, -1e-30f, 0.0f})
    EXPECT_EQ(unpack_single_mbf(pack_single_mbf(f)), f) << f;
  EXPECT_EQ(str(pack_double_mbf(1.0)), bytes({0, 0, 0, 0, 0, 0, 0, 0x81}));
  EXPECT_EQ(str(pack_double_mbf(0.0)), std::string(8, '\0'));
  for (double d : {1.0, -0.5, 3.141592653589793, 1e30, -1e-30, 0.0})
    EXPECT_EQ(unpack_double_mbf(pack_double_mbf(d)), d) << d;
  struct Bad {
    double x;
    bool single;
  };
  // Values beyond the MBF range on either side, 1e39, 1e-39, infinity, and 3e38 as a single, give
  // an empty string and an error instead of a clamped value.
  for (Bad b : {Bad{1e39, false}, Bad{1e-39, false}, Bad{INFINITY, false}, Bad{3e38, true},
                Bad{double(INFINITY), true}}) {
    clear_errors();
    EXPECT_EQ((b.single ? pack_single_mbf(float(b.x)) : pack_double_mbf(b.x))->len, 0) << b.x;
    EXPECT_EQ(pending_error.load(), ERR_ILLEGAL_FUNCTION_CALL) << b.x;
  }
  clear_errors();
  EXPECT_EQ(unpack_double_mbf(temp(bytes({1, 0, 0, 0, 0, 0, 0, 0x81}))), 0.0);  // low bits lost
  EXPECT_EQ(pending_error.load(), ERR_ILLEGAL_FUNCTION_CALL);
}
