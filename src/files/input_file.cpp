// INPUT #: one field of a sequential file into a string or a numeric variable.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "files/file_internal.h"
#include "frame/errors.h"
#include "frame/type_words.h"
#include "strings/strings.h"

namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// After a number: skip to the next comma or line end (consumed); a space followed by
// anything else ends the skipping there, and that byte starts the next field.
void skip_tail(SeqReader& in) {
  for (;;) {
    int c = in.peek();
    if (c < 0) return;
    in.get();
    if (c == ',') return;
    if (c == 13 || c == 10) return in.line_end(c);
    if (c == ' ') {
      int next = in.peek();
      if (next >= 0 && next != ' ' && next != ',' && next != 13 && next != 10) return;
    }
  }
}

void input_string(SeqReader& in, RtString* target) {
  int c = in.peek();
  while (c == ' ' || c == '\t') {
    in.get();
    c = in.peek();
  }
  if (c == -2) return raise_error(status_error(in.status));
  if (c == -1) {
    string_assign(target, string_from_bytes(nullptr, 0));
    return raise_error(ERR_INPUT_PAST_END);
  }
  static std::string field;
  field.clear();
  if (c == '"') {
    in.get();
    while ((c = in.get()) >= 0 && c != '"') field.push_back(char(c));
    while ((c = in.peek()) >= 0) {
      in.get();
      if (c == ',') break;
      if (c == 13 || c == 10) {
        in.line_end(c);
        break;
      }
    }
  } else {
    while ((c = in.peek()) >= 0) {
      in.get();
      if (c == ',') break;
      if (c == 13 || c == 10) {
        in.line_end(c);
        break;
      }
      field.push_back(char(c));
    }
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.pop_back();
  }
  if (c == -2) return raise_error(status_error(in.status));
  string_assign(target, string_literal_len(field.data(), int32_t(field.size())));
}

// A number field as read: sign, significant digits (leading zeros dropped) and the decimal
// exponent of the first of them, or an unsigned &H/&O value.
struct NumberField {
  bool negative = false;
  bool radix = false;      // &H or &O
  uint64_t radix_value = 0;
  std::string digits;      // significant digits
  int64_t exponent = 0;    // value = 0.d1d2... x 10^(exponent + 1)
  bool overflow = false;
};

void read_radix(SeqReader& in, NumberField& n, int base) {
  n.radix = true;
  int significant = 0;
  for (;;) {
    int c = in.peek();
    int d = is_digit(c) ? c - '0' : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                  : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0 || d >= base) return;
    in.get();
    if (significant == 0 && d == 0) continue;
    significant++;
    if ((base == 16 && significant > 16) || n.radix_value > (UINT64_MAX - uint64_t(d)) / uint64_t(base))
      n.overflow = true;
    else
      n.radix_value = n.radix_value * uint64_t(base) + uint64_t(d);
  }
}

void read_number(SeqReader& in, NumberField& n) {
  int c = in.peek();
  if (c == '&') {
    in.get();
    c = in.peek();
    if (c == 'h' || c == 'H' || c == 'o' || c == 'O') {
      in.get();
      read_radix(in, n, c == 'h' || c == 'H' ? 16 : 8);
    }
    return;
  }
  if (c == '+' || c == '-') {
    n.negative = c == '-';
    in.get();
  }
  int64_t integer_digits = 0, leading_fraction_zeros = 0;
  while (is_digit(c = in.peek())) {
    in.get();
    if (n.digits.empty() && c == '0') continue;
    n.digits.push_back(char(c));
    integer_digits++;
  }
  if (c == '.') {
    in.get();
    while (is_digit(c = in.peek())) {
      in.get();
      if (n.digits.empty() && c == '0') {
        leading_fraction_zeros++;
        continue;
      }
      n.digits.push_back(char(c));
    }
  }
  n.exponent = integer_digits > 0 ? integer_digits - 1 : -(leading_fraction_zeros + 1);
  if (c == 'd' || c == 'D' || c == 'e' || c == 'E') {
    in.get();
    bool minus = false;
    c = in.peek();
    if (c == '+' || c == '-') {
      minus = c == '-';
      in.get();
    }
    int64_t value = 0;
    int count = 0;
    while (is_digit(c = in.peek())) {
      in.get();
      if (count == 0 && c == '0') continue;
      if (++count > 18) n.overflow = true;
      else value = value * 10 + (c - '0');
    }
    n.exponent += minus ? -value : value;
  }
  if (n.digits.size() > 256) n.overflow = true;
}

// Above this decimal exponent a value has more than 20 integer digits: beyond any integer
// target, whatever its digits.
constexpr int64_t INTEGER_EXPONENT_LIMIT = 19;

// The digit string of the integer part (no leading zeros), and whether the dropped
// fraction rounds it up (to nearest, ties to even). The exponent is at most
// INTEGER_EXPONENT_LIMIT, so the work is bounded by the field's own digits.
std::string integer_part(const NumberField& n, bool* round_up) {
  *round_up = false;
  // Below 0.1 nothing rounds up to 1: the first digit of the fraction is a zero.
  if (n.digits.empty() || n.exponent < -1) return "";
  std::string whole;
  std::string_view fraction;
  if (n.exponent == -1) {
    fraction = n.digits;
  } else {
    size_t k = size_t(n.exponent + 1);
    whole = n.digits.substr(0, k);
    if (whole.size() < k) whole.append(k - whole.size(), '0');
    if (n.digits.size() > k) fraction = std::string_view(n.digits).substr(k);
  }
  if (!fraction.empty()) {
    if (fraction[0] > '5') *round_up = true;
    else if (fraction[0] == '5') {
      bool more = fraction.find_first_not_of('0', 1) != std::string_view::npos;
      int last = whole.empty() ? 0 : whole.back() - '0';
      *round_up = more || (last & 1);
    }
  }
  return whole;
}

// Digit strings compared as numbers (no leading zeros): -1, 0, 1.
int compare_digits(const std::string& a, const char* b) {
  size_t lb = std::strlen(b);
  if (a.size() != lb) return a.size() < lb ? -1 : 1;
  int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void store_integer(void* target, int bits, uint64_t magnitude, bool negative) {
  uint64_t v = negative ? uint64_t(0) - magnitude : magnitude;
  if (bits <= 8) *static_cast<uint8_t*>(target) = uint8_t(v);
  else if (bits <= 16) *static_cast<uint16_t*>(target) = uint16_t(v);
  else if (bits <= 32) *static_cast<uint32_t*>(target) = uint32_t(v);
  else *static_cast<uint64_t*>(target) = v;
}

void input_number(SeqReader& in, void* target, int32_t type) {
  int c = in.peek();
  while (c == ' ') {
    in.get();
    c = in.peek();
  }
  if (c == -2) return raise_error(status_error(in.status));
  if (c == -1) return raise_error(ERR_INPUT_PAST_END);
  NumberField n;
  read_number(in, n);
  skip_tail(in);
  if (in.status != FILE_OK) return raise_error(status_error(in.status));
  if (n.overflow) return raise_error(ERR_OVERFLOW);

  if (type_is_float(type)) {
    long double value = 0;
    if (n.radix) {
      value = (long double)n.radix_value;
    } else if (!n.digits.empty()) {
      std::string d = n.digits.substr(0, 17);
      if (n.exponent > 308) return raise_error(ERR_OVERFLOW);
      if (n.exponent == 308 && compare_digits(d + std::string(17 - d.size(), '0'), "17976931348623157") > 0)
        return raise_error(ERR_OVERFLOW);
      if (n.exponent >= -324) {
        std::string text = d.substr(0, 1) + "." + d.substr(1) + "e" + std::to_string(n.exponent);
        value = std::strtold(text.c_str(), nullptr);
        if (type_size_bits(type) == 64) value = (long double)(double)value;
      }
    }
    if (n.negative) value = -value;
    int bits = type_size_bits(type);
    if (bits == 32) {
      if (std::fabs(value) > 3.402823466E+38L) return raise_error(ERR_OVERFLOW);
      *static_cast<float*>(target) = float(value);
    } else if (bits == 64) {
      double v = double(value);
      if (std::isinf(v)) return raise_error(ERR_OVERFLOW);
      *static_cast<double*>(target) = v;
    } else {
      *static_cast<long double*>(target) = value;
    }
    return;
  }

  int bits = type_size_bits(type);
  bool is_unsigned = type_is_unsigned(type);
  uint64_t magnitude = 0;
  bool negative = false;
  if (n.radix) {
    magnitude = n.radix_value;
  } else if (!n.digits.empty()) {
    negative = n.negative;
    if (n.exponent > INTEGER_EXPONENT_LIMIT) return raise_error(ERR_OVERFLOW);
    bool round_up;
    std::string whole = integer_part(n, &round_up);
    // Beyond 2^64 nothing fits; within it the exact value is computed in 128 bits.
    if (whole.size() > 20 || compare_digits(whole, "18446744073709551615") > 0) return raise_error(ERR_OVERFLOW);
    unsigned __int128 v = 0;
    for (char d : whole) v = v * 10 + unsigned(d - '0');
    if (round_up) v++;
    if (v > UINT64_MAX) return raise_error(ERR_OVERFLOW);
    magnitude = uint64_t(v);
  }
  if (magnitude == 0) negative = false;
  bool fits;
  if (bits >= 64) {
    fits = is_unsigned ? !negative
                       : magnitude <= (negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1);
  } else if (is_unsigned) {
    fits = !negative && magnitude <= (uint64_t(1) << bits) - 1;
  } else {
    uint64_t limit = uint64_t(1) << (bits - 1);
    fits = magnitude <= (negative ? limit : limit - 1);
  }
  if (!fits) return raise_error(ERR_OVERFLOW);
  store_integer(target, bits, magnitude, negative);
}

}  // namespace

void INPUT_FILE(int32_t n, void* target, int32_t type) {
  if (error_pending()) return;
  int32_t r = file_number_checked(n);
  if (r < 0) return;
  const RtFile& f = file_table[r];
  if (f.file_mode != OPEN_INPUT) return raise_error(ERR_BAD_FILE_MODE);
  if (!f.can_read) return raise_error(ERR_PATH_FILE_ACCESS);
  if (!target) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  if (!type_is_string(type)) {
    // A bit-field's type word gives no bit position, so it cannot be written correctly.
    int bits = type_size_bits(type);
    bool known = type_is_float(type) ? bits == 32 || bits == 64 || bits == 256
                                     : bits == 8 || bits == 16 || bits == 32 || bits == 64;
    if (!known || (type & TYPE_BIT_FIELD)) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  }
  SeqReader in(r);
  if (type_is_string(type)) return input_string(in, static_cast<RtString*>(target));
  input_number(in, target, type);
}
