// The type word of a variable: what INPUT, INPUT # and memory blocks are told about the
// storage they write into.
//   bits 0-8   size in bits: 8, 16, 32, 64 for integers; 32 SINGLE, 64 DOUBLE, 256 extended
//   bit 9      with TYPE_STRING on the first entry of a line input: LINE INPUT
//   bit 24     bit-field variable
//   bit 28     unsigned
//   bit 29     floating point
//   bit 30     string
#pragma once
#include <cstdint>

constexpr int32_t TYPE_SIZE_MASK = 0x1FF;
constexpr int32_t TYPE_LINE_INPUT = 1 << 9;
constexpr int32_t TYPE_BIT_FIELD = 1 << 24;
constexpr int32_t TYPE_UNSIGNED = 1 << 28;
constexpr int32_t TYPE_FLOAT = 1 << 29;
constexpr int32_t TYPE_STRING = 1 << 30;

// The words of the usual types.
constexpr int32_t TYPE_BYTE = 8;
constexpr int32_t TYPE_INTEGER = 16;
constexpr int32_t TYPE_LONG = 32;
constexpr int32_t TYPE_INTEGER64 = 64;
constexpr int32_t TYPE_SINGLE = TYPE_FLOAT | 32;
constexpr int32_t TYPE_DOUBLE = TYPE_FLOAT | 64;
constexpr int32_t TYPE_EXTENDED = TYPE_FLOAT | 256;

inline int32_t type_size_bits(int32_t type) { return type & TYPE_SIZE_MASK; }
inline bool type_is_string(int32_t type) { return (type & TYPE_STRING) != 0; }
inline bool type_is_float(int32_t type) { return (type & TYPE_FLOAT) != 0; }
inline bool type_is_unsigned(int32_t type) { return (type & TYPE_UNSIGNED) != 0; }
