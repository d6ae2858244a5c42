// Numbers packed into strings (MKI$/CVI and relatives): little-endian native bytes, the
// extended float in 32 bytes, bit fields of 1 to 63 bits, and the conversions to and from
// the old binary floating format (MKSMBF$/CVSMBF, MKDMBF$/CVDMBF).
// Packing returns a new temp string. Unpacking reads from the first byte (extra bytes are
// ignored); a string shorter than the type needs raises error 5 and gives 0. Unpacking
// leaves its argument to the statement's cleanup.
#pragma once
#include <cstdint>
#include "strings/strings.h"

// Integers: the value is cut to the type's width.
RtString* pack_int8(int64_t value);
RtString* pack_uint8(uint64_t value);
RtString* pack_int16(int64_t value);    // MKI$
RtString* pack_uint16(uint64_t value);
RtString* pack_int32(int64_t value);    // MKL$
RtString* pack_uint32(uint64_t value);
RtString* pack_int64(int64_t value);
RtString* pack_uint64(uint64_t value);
RtString* pack_single(float value);     // MKS$
RtString* pack_double(double value);    // MKD$
RtString* pack_extended(long double value);  // 10 bytes of the value, then 22 zero bytes
// n-bit field (1..63, signed and unsigned alike): the low n bits in (n + 7) / 8 bytes.
RtString* pack_bits(uint64_t value, int32_t bits);

int8_t unpack_int8(RtString* s);
uint8_t unpack_uint8(RtString* s);
int16_t unpack_int16(RtString* s);      // CVI
uint16_t unpack_uint16(RtString* s);
int32_t unpack_int32(RtString* s);      // CVL
uint32_t unpack_uint32(RtString* s);
int64_t unpack_int64(RtString* s);
uint64_t unpack_uint64(RtString* s);
float unpack_single(RtString* s);       // CVS
double unpack_double(RtString* s);      // CVD
long double unpack_extended(RtString* s);
int64_t unpack_bits_signed(RtString* s, int32_t bits);
uint64_t unpack_bits_unsigned(RtString* s, int32_t bits);

// The old binary floating format.
RtString* pack_single_mbf(float value);   // MKSMBF$
RtString* pack_double_mbf(double value);  // MKDMBF$
float unpack_single_mbf(RtString* s);     // CVSMBF
double unpack_double_mbf(RtString* s);    // CVDMBF
