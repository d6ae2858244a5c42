// Numbers packed into strings: the native little-endian bytes of every numeric type, bit
// fields of 1 to 63 bits, the extended float's 32-byte form, and the conversions to and
// from the old binary floating format (sign beside the mantissa, exponent in the top byte).
#include "strings/packed.h"

#include <cstring>

#include "frame/error_codes.h"
#include "frame/errors.h"

namespace {

RtString* pack(const void* bytes, int32_t n) {
  if (error_pending()) return string_literal_len(nullptr, 0);
  return string_from_bytes(bytes, n);
}

// Copies the first n bytes of s into out; error 5 when s is shorter.
bool unpack(RtString* s, void* out, int32_t n) {
  if (error_pending()) return false;
  if (s->len < n) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return false;
  }
  std::memcpy(out, s->text, size_t(n));
  return true;
}

template <typename T>
RtString* pack_value(T v) {
  return pack(&v, int32_t(sizeof v));
}

template <typename T>
T unpack_value(RtString* s) {
  T v{};
  return unpack(s, &v, int32_t(sizeof v)) ? v : T{};
}

uint64_t low_bits(uint64_t v, int32_t bits) { return v & ((uint64_t(1) << bits) - 1); }

bool bits_valid(int32_t bits) {
  if (bits >= 1 && bits <= 63) return true;
  raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  return false;
}

uint64_t read_bits(RtString* s, int32_t bits, bool* ok) {
  *ok = false;
  if (error_pending() || !bits_valid(bits)) return 0;
  uint64_t v = 0;
  if (!unpack(s, &v, (bits + 7) / 8)) return 0;
  *ok = true;
  return low_bits(v, bits);
}

}  // namespace

RtString* pack_int8(int64_t value) { return pack_value(int8_t(value)); }
RtString* pack_uint8(uint64_t value) { return pack_value(uint8_t(value)); }
RtString* pack_int16(int64_t value) { return pack_value(int16_t(value)); }
RtString* pack_uint16(uint64_t value) { return pack_value(uint16_t(value)); }
RtString* pack_int32(int64_t value) { return pack_value(int32_t(value)); }
RtString* pack_uint32(uint64_t value) { return pack_value(uint32_t(value)); }
RtString* pack_int64(int64_t value) { return pack_value(value); }
RtString* pack_uint64(uint64_t value) { return pack_value(value); }
RtString* pack_single(float value) { return pack_value(value); }
RtString* pack_double(double value) { return pack_value(value); }

RtString* pack_extended(long double value) {
  uint8_t bytes[32] = {};
  std::memcpy(bytes, &value, 10);
  return pack(bytes, 32);
}

RtString* pack_bits(uint64_t value, int32_t bits) {
  if (error_pending()) return string_literal_len(nullptr, 0);
  if (!bits_valid(bits)) return string_literal_len(nullptr, 0);
  uint64_t v = low_bits(value, bits);
  return pack(&v, (bits + 7) / 8);
}

int8_t unpack_int8(RtString* s) { return unpack_value<int8_t>(s); }
uint8_t unpack_uint8(RtString* s) { return unpack_value<uint8_t>(s); }
int16_t unpack_int16(RtString* s) { return unpack_value<int16_t>(s); }
uint16_t unpack_uint16(RtString* s) { return unpack_value<uint16_t>(s); }
int32_t unpack_int32(RtString* s) { return unpack_value<int32_t>(s); }
uint32_t unpack_uint32(RtString* s) { return unpack_value<uint32_t>(s); }
int64_t unpack_int64(RtString* s) { return unpack_value<int64_t>(s); }
uint64_t unpack_uint64(RtString* s) { return unpack_value<uint64_t>(s); }
float unpack_single(RtString* s) { return unpack_value<float>(s); }
double unpack_double(RtString* s) { return unpack_value<double>(s); }

long double unpack_extended(RtString* s) {
  uint8_t bytes[32];
  if (!unpack(s, bytes, 32)) return 0;
  long double v = 0;
  std::memcpy(&v, bytes, 10);
  return v;
}

int64_t unpack_bits_signed(RtString* s, int32_t bits) {
  bool ok;
  uint64_t v = read_bits(s, bits, &ok);
  if (!ok) return 0;
  uint64_t sign = uint64_t(1) << (bits - 1);
  return int64_t((v ^ sign) - sign);
}

uint64_t unpack_bits_unsigned(RtString* s, int32_t bits) {
  bool ok;
  return read_bits(s, bits, &ok);
}

// ---- the old binary floating format ----
// Single: mantissa bits 0-22, sign bit 23, exponent bits 24-31 (bias 129, 0 = zero).
// Double: mantissa bits 0-54, sign bit 55, exponent bits 56-63.

RtString* pack_single_mbf(float value) {
  if (error_pending()) return string_literal_len(nullptr, 0);
  uint32_t ieee;
  std::memcpy(&ieee, &value, 4);
  uint32_t sign = ieee >> 31, exponent = (ieee >> 23) & 0xFF, mantissa = ieee & 0x7FFFFF;
  if (exponent >= 254) {  // beyond the format's range, infinities and NaN
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return string_literal_len(nullptr, 0);
  }
  if (exponent == 0 && mantissa == 0) sign = 0;  // both zeros give 0, 0, 0, 2
  uint32_t mbf = ((exponent + 2) << 24) | (sign << 23) | mantissa;
  return pack_value(mbf);
}

float unpack_single_mbf(RtString* s) {
  uint32_t mbf = unpack_value<uint32_t>(s);
  uint32_t exponent = mbf >> 24;
  if (exponent <= 2) return 0;  // zero, or below the normal range of the IEEE single
  uint32_t ieee = ((mbf >> 23 & 1) << 31) | ((exponent - 2) << 23) | (mbf & 0x7FFFFF);
  float v;
  std::memcpy(&v, &ieee, 4);
  return v;
}

RtString* pack_double_mbf(double value) {
  if (error_pending()) return string_literal_len(nullptr, 0);
  uint64_t ieee;
  std::memcpy(&ieee, &value, 8);
  if (ieee == 0) return pack_value(uint64_t(0));
  uint64_t sign = ieee >> 63, exponent = (ieee >> 52) & 0x7FF, mantissa = ieee & 0xFFFFFFFFFFFFF;
  // The format holds exponents 1..255, that is IEEE exponents 895..1149.
  if (exponent < 895 || exponent > 1149) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return string_literal_len(nullptr, 0);
  }
  uint64_t mbf = ((exponent - 894) << 56) | (sign << 55) | (mantissa << 3);
  return pack_value(mbf);
}

double unpack_double_mbf(RtString* s) {
  uint64_t mbf = unpack_value<uint64_t>(s);
  if (error_pending()) return 0;
  uint64_t exponent = mbf >> 56;
  if (exponent == 0) return 0;
  if (mbf & 7) {  // mantissa bits the IEEE double cannot hold
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  uint64_t ieee = ((mbf >> 55 & 1) << 63) | ((exponent + 894) << 52) | ((mbf >> 3) & 0xFFFFFFFFFFFFF);
  double v;
  std::memcpy(&v, &ieee, 8);
  return v;
}
