// Numbers as text: the STR$ form of every numeric type, each returned as a new temp string.
// Integers: a space (or "-") then the digits. SINGLE: up to 7 significant digits, DOUBLE up
// to 16 with "D" exponents; the extended float goes through DOUBLE.
#pragma once
#include <cstdint>
#include "strings/strings.h"

RtString* number_text_int(int32_t value);      // signed 8/16/32-bit
RtString* number_text_int64(int64_t value);
RtString* number_text_uint(uint32_t value);    // unsigned 8/16/32-bit
RtString* number_text_uint64(uint64_t value);
RtString* number_text_single(float value);
RtString* number_text_double(double value);
RtString* number_text_extended(long double value);

// The same texts written into a caller's buffer (at least 32 bytes), without a string;
// returns the length. For runtime code that needs a number's text outside the pools.
int number_text_single_buf(float value, char* out);
int number_text_double_buf(double value, char* out);
