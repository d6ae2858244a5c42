// PRINT USING: formats values through a format string (numeric fields, string fields,
// literal text) and appends the text to a result string.
#pragma once
#include <cstdint>
#include <initializer_list>

struct RtString;  // strings/strings.h (operations take descriptor pointers)

// Each entry formats one value starting at position pos (0-based) of the format, appends
// to result, and returns the position where the next value's formatting starts (0 when
// the format has been used up, or on error). Returns 0 at once while an error is pending.
int32_t format_using_int64(RtString* format, int64_t value, int32_t pos, RtString* result);
int32_t format_using_uint64(RtString* format, uint64_t value, int32_t pos, RtString* result);
int32_t format_using_single(RtString* format, float value, int32_t pos, RtString* result);
int32_t format_using_double(RtString* format, double value, int32_t pos, RtString* result);
int32_t format_using_float(RtString* format, long double value, int32_t pos,
                           RtString* result);
int32_t format_using(RtString* format, RtString* value, int32_t pos,
                     RtString* result);

// ---- The statement: PRINT USING format; v1; v2 ... ---------------------------------------
// One value of a PRINT USING statement.
struct UsingValue {
  enum Kind : uint8_t { int64, uint64, single, double_, extended, string } kind;
  union {
    int64_t i;
    uint64_t u;
    float f;
    double d;
    long double e;
    RtString* s;
  };
  UsingValue(int64_t v) : kind(int64), i(v) {}
  UsingValue(int32_t v) : kind(int64), i(v) {}
  UsingValue(int16_t v) : kind(int64), i(v) {}
  UsingValue(uint64_t v) : kind(uint64), u(v) {}
  UsingValue(float v) : kind(single), f(v) {}
  UsingValue(double v) : kind(double_), d(v) {}
  UsingValue(long double v) : kind(extended), e(v) {}
  UsingValue(RtString* v) : kind(string), s(v) {}
};
// Formats one value through the entry of its type; returns the new format position.
int32_t format_using_value(RtString* format, const UsingValue& v, int32_t pos,
                           RtString* result);
// Formats every value in order into a new string the caller frees (values after an error
// are skipped). The format is copied first; temp arguments are left to the cleanup.
RtString* format_using_values(RtString* format, std::initializer_list<UsingValue> values);
// Formats every value in order into one result (values after an error are skipped) and
// prints it: with a line end when line_end is set and no error is pending, else without.
// The format is copied for the statement; temp arguments are left to the cleanup.
void print_using_statement(RtString* format, std::initializer_list<UsingValue> values,
                           bool line_end);
