// Numbers as text (STR$): integers with a leading space or minus sign; SINGLE with up to
// 7 and DOUBLE with up to 16 significant digits, in fixed form when the exponent allows,
// otherwise as a mantissa with an "E" (SINGLE) or "D" (DOUBLE) exponent.
#include "strings/number_text.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/errors.h"

namespace {

RtString* text_result(const char* text, int len) {
  if (error_pending()) return string_literal_len(nullptr, 0);
  return string_from_bytes(text, len);
}

// Formats x with "% .<digits>E" and pads the exponent to three digits: sign at 0, digits
// at 1 and 3.., "E" at digits + 3, exponent sign after it, three exponent digits.
void scientific(double x, int digits, char* out) {
  int n = std::snprintf(out, 40, "% .*E", digits, x);
  int e_at = digits + 3;
  if (n == e_at + 4) {  // two exponent digits
    out[e_at + 4] = out[e_at + 3];
    out[e_at + 3] = out[e_at + 2];
    out[e_at + 2] = '0';
    out[e_at + 5] = 0;
  }
}

// Significant digits: digits counted from the last mantissa position down, dropping
// trailing zeros until the first other digit.
int significant(const char* w, int last) {
  int d = last - 1;  // digits at 1 and 3..last
  for (int pos = last; pos >= 1; pos--) {
    if (pos == 2) continue;
    if (w[pos] != '0') break;
    d--;
  }
  return d;
}

int exponent_of(const char* w, int e_at) {
  int e = std::atoi(w + e_at + 2);
  return w[e_at + 1] == '-' ? -e : e;
}

int fixed_form(double x, int decimals, char* out) {
  int n = std::snprintf(out, 64, "% .*f", decimals, x);
  if (out[1] == '0' && n > 1) {
    std::memmove(out + 1, out + 2, size_t(n - 1));
    n--;
  }
  return n;
}

int exponent_form(const char* w, int d, int e, char letter, char* out) {
  int n = 0;
  out[n++] = w[0];
  out[n++] = w[1];
  if (d > 1) {
    out[n++] = '.';
    std::memcpy(out + n, w + 3, size_t(d - 1));
    n += d - 1;
  }
  n += std::snprintf(out + n, 16, "%c%c%0*d", letter, e < 0 ? '-' : '+', std::abs(e) > 99 ? 3 : 2,
                     std::abs(e));
  return n;
}

// Infinities and not-a-number values have no digits to count.
int special_text(double x, char* out) {
  return std::snprintf(out, 8, "%s", std::isnan(x) ? (std::signbit(x) ? "-NAN" : " NAN")
                                                   : (x < 0 ? "-INF" : " INF"));
}

}  // namespace

int number_text_single_buf(float value, char* out) {
  double x = value;
  if (!std::isfinite(x)) return special_text(x, out);
  char w[40];
  scientific(x, 6, w);  // 14 characters: digits 1, 3-8; "E" at 9
  int d = significant(w, 8);
  if (d == 0) return std::snprintf(out, 4, " 0");
  int e = exponent_of(w, 9);
  if (e <= 6 && e - d >= -8) {
    int decimals = d - e - 1;
    if (decimals < 0) decimals = 0;
    if (decimals > 7) decimals = 7;
    return fixed_form(x, decimals, out);
  }
  return exponent_form(w, d, e, 'E', out);
}

int number_text_double_buf(double x, char* out) {
  if (!std::isfinite(x)) return special_text(x, out);
  char w[40];
  scientific(x, 15, w);  // 23 characters: digits 1, 3-17; "E" at 18
  if (w[17] == '9') {
    // Re-round to 15 digits (which may carry into the exponent) and pad with a zero.
    char r[40];
    scientific(x, 14, r);  // 22 characters: digits 1, 3-16; "E" at 17
    std::memcpy(w, r, 17);
    w[17] = '0';
    std::memcpy(w + 18, r + 17, 5);
    w[23] = 0;
  }
  w[18] = 'D';
  int d = significant(w, 17);
  if (d == 0) return std::snprintf(out, 4, " 0");
  int e = exponent_of(w, 18);
  if (e <= 15 && e - d >= -17) {
    int decimals = d - e - 1;
    if (decimals < 0) decimals = 0;
    if (decimals > 16) decimals = 16;
    return fixed_form(x, decimals, out);
  }
  return exponent_form(w, d, e, 'D', out);
}

RtString* number_text_int(int32_t value) {
  char t[16];
  return text_result(t, std::snprintf(t, sizeof t, "% " PRId32, value));
}

RtString* number_text_int64(int64_t value) {
  char t[24];
  return text_result(t, std::snprintf(t, sizeof t, "% " PRId64, value));
}

RtString* number_text_uint(uint32_t value) {
  char t[16];
  return text_result(t, std::snprintf(t, sizeof t, " %" PRIu32, value));
}

RtString* number_text_uint64(uint64_t value) {
  char t[24];
  return text_result(t, std::snprintf(t, sizeof t, " %" PRIu64, value));
}

RtString* number_text_single(float value) {
  char t[64];
  return text_result(t, number_text_single_buf(value, t));
}

RtString* number_text_double(double value) {
  char t[64];
  return text_result(t, number_text_double_buf(value, t));
}

RtString* number_text_extended(long double value) {
  return number_text_double(double(value));
}
