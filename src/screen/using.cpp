// PRINT USING: the format scanner (literals, numeric and string fields), the numeric
// layouts (fixed point and exponent, with rounding once and re-layout, "%" overflow,
// commas, "*" fill, "$" and signs), and the entries for each kind of value.
#include "screen/using.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "screen/text_internal.h"
#include "strings/strings.h"

namespace {

// Capacity of the digit buffer; format_using_float drops any digits beyond it.
constexpr int32_t MAX_DIGITS = 1024;

// The number being formatted: digits x 10^exponent, and the letter its exponent layout
// shows (D for DOUBLE, F for the extended float, E otherwise).
struct NumberState {
  // ASCII digits, most significant first and unterminated; digits "12345" with exponent -2 stand
  // for 123.45.
  char digits[MAX_DIGITS + 1];
  int32_t digit_count;
  int32_t exponent;
  bool negative;
  char exponent_letter;
};

// before counts integer positions, including those of "**", "$$" and commas; stage is 0 at the
// start, 1 after a leading '+', 2 in the integer part, 3 after the point and 4 after the carets.
struct Field {
  bool leading_plus, dollar, star_fill;
  int32_t before;
  bool commas, point;
  int32_t after;
  bool trailing_plus, trailing_minus;
  int32_t exponent_digits;
  int32_t stage;
};

// Scans a numeric field from p; returns the end position.
int32_t scan_numeric(const uint8_t* f, int32_t n, int32_t p, Field* fd) {
  *fd = Field{};
  int32_t q = p;
  auto at = [&](int32_t i, const char* s) {
    for (int32_t k = 0; s[k]; ++k)
      if (i + k >= n || f[i + k] != uint8_t(s[k])) return false;
    return true;
  };
  while (q < n) {
    uint8_t c = f[q];
    int32_t st = fd->stage;
    // A trailing sign needs a digit or point before it, and it ends the field.
    if (st >= 2 && (c == '+' || c == '-')) {
      (c == '+' ? fd->trailing_plus : fd->trailing_minus) = true;
      return q + 1;
    }
    // Five carets give three exponent digits and four give two; fewer carets are not taken.
    if ((st == 2 || st == 3) && c == '^') {
      if (at(q, "^^^^^")) {
        fd->exponent_digits = 3, fd->stage = 4, q += 5;
        continue;
      }
      if (at(q, "^^^^")) {
        fd->exponent_digits = 2, fd->stage = 4, q += 4;
        continue;
      }
    }
    // Tested before the integer '#' so that digits after the point count toward after.
    if (st == 3 && c == '#') {
      ++fd->after, ++q;
      continue;
    }
    // A comma is a position only after a '#': "#,##" has before 4.
    if (st == 2 && c == ',') {
      fd->commas = true, ++fd->before, ++q;
      continue;
    }
    if (st <= 2 && c == '#') {
      ++fd->before, fd->stage = 2, ++q;
      continue;
    }
    if (st <= 2 && c == '.') {
      fd->point = true, fd->stage = 3, ++q;
      continue;
    }
    if (st <= 1) {
      // "**" brings two positions and "$$" one plus the sign, so "$$##.##" has before 3.
      if (at(q, "**$")) {
        fd->star_fill = fd->dollar = true, fd->before = 2, fd->stage = 2, q += 3;
        continue;
      }
      if (at(q, "**")) {
        fd->star_fill = true, fd->before = 2, fd->stage = 2, q += 2;
        continue;
      }
      if (at(q, "$$")) {
        fd->dollar = true, fd->before = 1, fd->stage = 2, q += 2;
        continue;
      }
    }
    if (st == 0 && c == '+') {
      fd->leading_plus = true, fd->stage = 1, ++q;
      continue;
    }
    break;
  }
  return q;
}

// Reads digits in order; "0" once they are used up.
struct DigitReader {
  const NumberState& num;
  int32_t used = 0;
  // used keeps counting past the digits, so needs_rounding never fires on padding.
  char next() { return used < num.digit_count ? num.digits[used++] : (used++, '0'); }
};

// Adds one at the last used digit; a carry out of the first digit puts a "1" in front.
void round_up(NumberState& num, int32_t used) {
  // Nines turn to zeros leftwards from the last digit read: "125" with used 2 becomes "135", while
  // "995" becomes "1005", the carry adding an integer digit while the exponent stays.
  int32_t i = std::min(used, num.digit_count) - 1;
  for (; i >= 0; --i) {
    if (num.digits[i] < '9') {
      ++num.digits[i];
      return;
    }
    num.digits[i] = '0';
  }
  // A full buffer drops its last digit and raises the exponent, which keeps the scale.
  if (num.digit_count == MAX_DIGITS) {  // keep within the buffer: drop the last digit
    --num.digit_count;
    ++num.exponent;
  }
  std::memmove(num.digits + 1, num.digits, size_t(num.digit_count));
  num.digits[0] = '1';
  ++num.digit_count;
}

// True when the first digit not yet used calls for rounding up.
bool needs_rounding(const NumberState& num, int32_t used) {
  return used < num.digit_count && num.digits[used] >= '5';
}

// With no integer positions, a lone integer digit '0' is removed and the exponent left unchanged:
// long double 0.5 arrives as "05…" and leaves as "5…".
void drop_lone_zero(NumberState& num, int32_t before) {
  if (before == 0 && num.digit_count + num.exponent == 1 && num.digit_count > 0 &&
      num.digits[0] == '0') {
    std::memmove(num.digits, num.digits + 1, size_t(num.digit_count - 1));
    --num.digit_count;
  }
}

void trailing_signs(const NumberState& num, const Field& f, std::string& out) {
  if (f.trailing_plus) out += num.negative ? '-' : '+';
  if (f.trailing_minus) out += num.negative ? '-' : ' ';
}

void layout_fixed(NumberState& num, const Field& fd, std::string& out) {
  bool rounded = false;
  // At most two passes: the layout rounds once and lays out again, since a carry can change the
  // width, the overflow and the commas.
  for (;;) {
    std::string t;
    int32_t before = fd.before;
    bool sign_pos = false;
    // A negative value with no explicit sign spends one integer position on a '-' placed just
    // before the '$' and the digits.
    if (num.negative && !fd.leading_plus && !fd.trailing_plus && !fd.trailing_minus)
      sign_pos = true, --before;
    int32_t width = before;
    // One position in four is a comma, so 8 positions hold 6 digits.
    if (fd.commas) before -= before / 4;
    drop_lone_zero(num, before);
    int32_t int_digits = num.digit_count + num.exponent;
    bool overflow = false;
    // Too many integer digits widen the field to fit them and their commas, behind a '%'; 1234567
    // with commas takes 9.
    if (before < int_digits) {
      before = int_digits;
      overflow = true;
      width = fd.commas ? before + (before - 1) / 3 : before;
    } else if (!fd.commas) {
      width = before;
    }
    int32_t int_width = int_digits > 0 ? int_digits + (fd.commas ? (int_digits - 1) / 3 : 0) : 0;
    // Zeros after the point are not held in digits: digits "5" with exponent -3 (0.005) give
    // int_digits -2, so ".###" prints .005.
    int32_t zeros_after = int_digits < 0 ? -int_digits : 0;
    int32_t fill = width - int_width;
    bool zero = false;
    // With no integer digit and room left, one position shows '0': 0.5 in "##.##" gives " 0.50".
    if (int_width == 0 && fill >= 1) --fill, zero = true;
    if (overflow) t += '%';
    if (fd.leading_plus) t += num.negative ? '-' : '+';
    if (fill > 0) t.append(size_t(fill), fd.star_fill ? '*' : ' ');
    if (sign_pos) t += '-';
    if (fd.dollar) t += '$';
    if (zero) t += '0';
    DigitReader d{num};
    for (int32_t k = 0; k < int_width; ++k)
      t += (fd.commas && (int_width - k) % 4 == 0) ? ',' : d.next();
    if (fd.point) t += '.';
    for (int32_t k = 0; k < fd.after; ++k) t += k < zeros_after ? '0' : d.next();
    if (!rounded && needs_rounding(num, d.used)) {
      round_up(num, d.used);
      rounded = true;
      continue;
    }
    out += t;
    trailing_signs(num, fd, out);
    return;
  }
}

void layout_exponent(NumberState& num, const Field& fd, std::string& out) {
  bool rounded = false;
  for (;;) {
    std::string t;
    int32_t before = fd.before, after = fd.after;
    bool point = fd.point, sign_pos = false, sign_zero = false, overflow = false;
    // The sign position normally comes from the integer part; with none there it comes from the
    // fraction, and with no fraction left the point goes and one integer digit is used.
    if (!fd.leading_plus && !fd.trailing_plus && !fd.trailing_minus) {
      sign_pos = true;
      --before;
      if (before == -1) {
        before = 0;
        --after;
        if (after <= 0) point = false, before = 1, after = 0;
      }
    }
    drop_lone_zero(num, before);
    // A positive value whose sign position would leave no integer digit gets that position back
    // for a digit, unless that makes exactly one digit before a fraction; then the position prints
    // '0' and the digits follow the point, so a SINGLE 0.5 in ".##^^^^" becomes 0.5E+00.
    if (sign_pos && !num.negative && before <= 0) {
      ++before;
      sign_pos = false;
      if (before == 1 && after > 0) before = 0, sign_pos = true, sign_zero = true;
    }
    if (before == 0 && after == 0) overflow = true, before = 1;
    // power is the exponent of the first digit, and printed shifts it by the digits before the
    // point: 12345 in "##.##^^^^" has before 1 and power 4, and gives " 1.23E+04".
    int64_t power = int64_t(num.digit_count) + num.exponent - 1;
    int64_t printed = power - (before - 1);
    char exp_text[32];
    int exp_len = std::snprintf(exp_text, sizeof exp_text, "%0*lld", int(fd.exponent_digits),
                                static_cast<long long>(printed < 0 ? -printed : printed));
    // An exponent wider than its carets still prints in full, behind a '%'.
    if (exp_len > fd.exponent_digits) overflow = true;
    if (overflow) t += '%';
    if (fd.leading_plus) t += num.negative ? '-' : '+';
    if (fd.dollar) t += '$';
    if (sign_pos) t += num.negative ? '-' : sign_zero ? '0' : ' ';
    DigitReader d{num};
    for (int32_t k = 0; k < before; ++k) t += d.next();
    if (point) t += '.';
    for (int32_t k = 0; k < after; ++k) t += d.next();
    // A carry here raises power, so the re-layout recomputes the exponent.
    if (!rounded && needs_rounding(num, d.used)) {
      round_up(num, d.used);
      rounded = true;
      continue;
    }
    out += t;
    out += num.exponent_letter;
    out += printed < 0 ? '-' : '+';
    out.append(exp_text, size_t(exp_len));
    trailing_signs(num, fd, out);
    return;
  }
}

void append_to(RtString* result, const std::string& text) {
  if (text.empty() || !result) return;
  // The joined copy replaces result; empty text or a null result leaves it alone.
  RtString* joined = string_new(uint32_t(result->len + int32_t(text.size())), 1);
  if (result->len > 0) std::memcpy(joined->text, result->text, size_t(result->len));
  std::memcpy(joined->text + result->len, text.data(), text.size());
  string_assign(result, joined);
}

// A string field at p: its width in format characters, 0 when there is none.
int32_t string_field(const uint8_t* f, int32_t n, int32_t p, int32_t* take) {
  // '&' takes the whole string (take -1), '!' one character, and backslashes around n spaces take
  // n + 2; an unclosed backslash is not a field, and take is then left unset.
  if (f[p] == '&') return *take = -1, 1;
  if (f[p] == '!') return *take = 1, 1;
  if (f[p] == '\\') {
    int32_t q = p + 1;
    while (q < n && f[q] == ' ') ++q;
    if (q < n && f[q] == '\\') return *take = q - p + 1, q - p + 1;
  }
  return 0;
}

void append_string_field(int32_t take, const RtString* s, std::string& out) {
  const char* text = s ? reinterpret_cast<const char*>(s->text) : "";
  int32_t len = s ? s->len : 0;
  // A null string counts as empty; fixed widths cut the text or pad it with spaces, so '!' on an
  // empty string prints a space.
  if (take < 0) {
    out.append(text, size_t(len));
  } else if (take == 1 && len == 0) {
    out += ' ';
  } else {
    int32_t k = std::min(take, len);
    out.append(text, size_t(k));
    out.append(size_t(take - k), ' ');
  }
}

// The engine: formats one value from position start: the number `num`, or the string
// `sval` when num is null.
int32_t format_value(RtString* format, int32_t start, RtString* result, const RtString* sval,
                     NumberState* num) {
  bool numeric = num != nullptr;
  const uint8_t* f = format ? format->text : nullptr;
  int32_t n = format ? format->len : 0;
  if (n <= 0) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  if (start < 0 || start >= n) start = 0;
  std::string out;
  bool used = false;
  int32_t p = start;
  for (;;) {
    Field fd;
    int32_t q = scan_numeric(f, n, p, &fd);
    int32_t take = 0;
    int32_t width = 0;
    // A field needs a digit position, so a lone '+' or '.' prints as literal text; otherwise a
    // string field is tried.
    bool num_field = fd.stage >= 2 && (fd.before > 0 || fd.after > 0);
    if (!num_field) width = string_field(f, n, p, &take);
    if (num_field || width) {
      // A second field ends this value: the text so far is appended and the field's position is
      // returned for the next value.
      if (used) {
        append_to(result, out);
        return p;
      }
      // A field of the other kind appends the text so far and raises a type mismatch.
      if (num_field != numeric) {
        append_to(result, out);
        raise_error(ERR_TYPE_MISMATCH);
        return 0;
      }
      if (num_field) {
        if (fd.exponent_digits) layout_exponent(*num, fd, out);
        else layout_fixed(*num, fd, out);
        p = q;
      } else {
        append_string_field(take, sval, out);
        p += width;
      }
      used = true;
    } else {
      // '_' prints the following character as it stands; a final '_' prints itself.
      if (f[p] == '_' && p + 1 < n) ++p;
      out += char(f[p]);
      ++p;
    }
    if (p < n) continue;
    // Returning 0 makes the next value start at the beginning of the format.
    if (used) {
      append_to(result, out);
      return 0;
    }
    // Finding no field from position 0 means the format has none; a later start wraps to 0 once,
    // keeping the literals already seen.
    if (start == 0) {
      append_to(result, out);
      raise_error(ERR_ILLEGAL_FUNCTION_CALL);
      return 0;
    }
    start = p = 0;
  }
}

// Digits from the printf "% .255E" text: sign, digit, ".", 255 digits, letter, exponent.
bool digits_from_e(const char* s, NumberState& num) {
  // The text must hold a sign or space, one digit, the point, exactly 255 more digits and the
  // exponent letter, so infinities and NaNs fail; 1.5 gives "15000…" with exponent -255.
  if (s[0] != ' ' && s[0] != '-') return false;
  if (!std::isdigit(uint8_t(s[1])) || s[2] != '.') return false;
  num.negative = s[0] == '-';
  num.digits[0] = s[1];
  int32_t k = 1;
  const char* p = s + 3;
  while (std::isdigit(uint8_t(*p)) && k < MAX_DIGITS) num.digits[k++] = *p++;
  if (k != 256 || (*p != 'E' && *p != 'e')) return false;
  num.digit_count = k;
  num.exponent = int32_t(std::strtol(p + 1, nullptr, 10)) - 255;
  return true;
}

}  // namespace

int32_t format_using(RtString* format, RtString* value, int32_t pos, RtString* result) {
  if (error_pending()) return 0;
  return format_value(format, pos, result, value, nullptr);
}

int32_t format_using_int64(RtString* format, int64_t value, int32_t pos, RtString* result) {
  if (error_pending()) return 0;
  char buf[32];
  // The ' ' flag puts a space or '-' first, so the digits start at buf + 1: -42 gives "42",
  // negative.
  std::snprintf(buf, sizeof buf, "% lld", static_cast<long long>(value));
  NumberState num;
  num.exponent_letter = 'E';
  num.negative = buf[0] == '-';
  num.digit_count = int32_t(std::strlen(buf + 1));
  std::memcpy(num.digits, buf + 1, size_t(num.digit_count));
  num.exponent = 0;
  return format_value(format, pos, result, nullptr, &num);
}

int32_t format_using_uint64(RtString* format, uint64_t value, int32_t pos, RtString* result) {
  if (error_pending()) return 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(value));
  NumberState num;
  num.exponent_letter = 'E';
  num.negative = false;
  num.digit_count = int32_t(std::strlen(buf));
  std::memcpy(num.digits, buf, size_t(num.digit_count));
  num.exponent = 0;
  return format_value(format, pos, result, nullptr, &num);
}

int32_t format_using_double(RtString* format, double value, int32_t pos, RtString* result) {
  if (error_pending()) return 0;
  char buf[320];
  std::snprintf(buf, sizeof buf, "% .255E", value);
  NumberState num;
  num.exponent_letter = 'D';
  if (!digits_from_e(buf, num)) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  return format_value(format, pos, result, nullptr, &num);
}

int32_t format_using_single(RtString* format, float value, int32_t pos, RtString* result) {
  if (error_pending()) return 0;
  char buf[320];
  // The value is widened to double, so the 256 digits are those of the widened value.
  std::snprintf(buf, sizeof buf, "% .255E", double(value));
  NumberState num;
  num.exponent_letter = 'E';
  if (!digits_from_e(buf, num)) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  return format_value(format, pos, result, nullptr, &num);
}

int32_t format_using_float(RtString* format, long double value, int32_t pos, RtString* result) {
  if (error_pending()) return 0;
  if (!std::isfinite(value)) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  // A first call only measures the length; the value then prints in fixed notation with all its
  // integer digits and 255 after the point.
  int len = std::snprintf(nullptr, 0, "% .255Lf", value);
  if (len < 3) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  std::vector<char> buf(size_t(len) + 1);
  std::snprintf(buf.data(), buf.size(), "% .255Lf", value);
  NumberState num;
  num.exponent_letter = 'F';
  num.negative = buf[0] == '-';
  // All digits before the point and the 255 after it; beyond the buffer the least
  // significant ones are dropped and the exponent raised instead.
  int32_t k = 0, dropped = 0;
  // Index 1 skips the sign; below 1 the list starts with the '0' before the point, so 0.5 gives
  // "05…", 256 digits, exponent -255.
  for (size_t i = 1; i < size_t(len); ++i) {
    if (buf[i] == '.') continue;
    if (k < MAX_DIGITS) num.digits[k++] = buf[i];
    else ++dropped;
  }
  num.digit_count = k;
  num.exponent = -255 + dropped;
  return format_value(format, pos, result, nullptr, &num);
}

int32_t format_using_value(RtString* format, const UsingValue& v, int32_t pos,
                           RtString* result) {
  switch (v.kind) {
    case UsingValue::int64: return format_using_int64(format, v.i, pos, result);
    case UsingValue::uint64: return format_using_uint64(format, v.u, pos, result);
    case UsingValue::single: return format_using_single(format, v.f, pos, result);
    case UsingValue::double_: return format_using_double(format, v.d, pos, result);
    case UsingValue::extended: return format_using_float(format, v.e, pos, result);
    case UsingValue::string: return format_using(format, v.s, pos, result);
  }
  // An unknown kind formats nothing and keeps the position.
  return pos;
}

RtString* format_using_values(RtString* format, std::initializer_list<UsingValue> values) {
  RtString* fmt = string_new(0, 0);
  string_assign(fmt, format);
  RtString* result = string_new(0, 0);
  int32_t pos = 0;
  // Each value starts where the one before stopped, so a one-field format is used again from its
  // start for every value.
  for (const UsingValue& v : values) {
    if (error_pending()) break;
    pos = format_using_value(fmt, v, pos, result);
  }
  string_free(fmt);
  return result;
}

void print_using_statement(RtString* format, std::initializer_list<UsingValue> values,
                           bool line_end) {
  if (error_pending()) return;
  RtString* result = format_using_values(format, values);
  print_bytes(result->text, result->len, line_end && !error_pending());
  string_free(result);
}
