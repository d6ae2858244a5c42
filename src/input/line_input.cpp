// INPUT and LINE INPUT: the key loop with its take-back and redraw, the splitting of the
// line into fields, and the validation and storing of one field for every variable type.
//
// Numbers are converted in the "C" locale whatever LC_NUMERIC the user has, and a stored
// float is the correctly rounded value of the typed text (strtof_l, strtod_l, strtold_l).
#include "input/line_input.h"

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "display/display.h"
#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/events.h"
#include "frame/flags.h"
#include "frame/tables.h"
#include "input/keyboard.h"
#include "input/line_input_internal.h"
#include "input/timing.h"
#include "platform/platform_threads.h"
#include "screen/draw.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "strings/strings.h"

namespace {

// ---- The variable list ------------------------------------------------------------------------

constexpr int32_t LIST_START = 16;
int32_t start_types[LIST_START + 1];
void* start_targets[LIST_START + 1];
int32_t list_capacity = LIST_START;  // highest usable entry number
bool list_on_heap = false;

// ---- Field validation -------------------------------------------------------------------------

// "&", "&H..." or "&O...": 1 valid (value in *value, digit count in *digits, radix in *radix),
// 0 not this form (the field does not start with "&"), -1 invalid.
int amp_form(std::string_view f, uint64_t* value, int* digits, int* radix) {
  if (f.empty() || f[0] != '&') return 0;
  *value = 0;
  *digits = 0;
  *radix = 16;
  if (f.size() == 1) return 1;
  if (f[1] == 'H') *radix = 16;
  else if (f[1] == 'O') *radix = 8;
  else return -1;
  std::string_view d = f.substr(2);
  if (*radix == 16 && d.size() > 16) return -1;
  if (*radix == 8 && (d.size() > 22 || (d.size() == 22 && d[0] > '1'))) return -1;
  uint64_t v = 0;
  for (char c : d) {
    int x;
    if (c >= '0' && c <= '9') x = c - '0';
    else if (*radix == 16 && c >= 'A' && c <= 'F') x = c - 'A' + 10;
    else if (*radix == 16 && c >= 'a' && c <= 'f') x = c - 'a' + 10;
    else return -1;
    if (x >= *radix) return -1;
    v = v * uint64_t(*radix) + uint64_t(x);
  }
  *value = v;
  *digits = int(d.size());
  return 1;
}

void store_int(void* target, int32_t bits, uint64_t value) {
  // Little-endian: the low bytes of the value are the variable's bytes.
  std::memcpy(target, &value, size_t(bits / 8));
}

// Integers of 8, 16, 32 and 64 bits, signed or unsigned.
bool store_integer(std::string_view f, int32_t type, void* target) {
  int32_t bits = type_size_bits(type);
  bool is_unsigned = type_is_unsigned(type);
  uint64_t max = bits == 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
  uint64_t value;
  int digits, radix;
  int amp = amp_form(f, &value, &digits, &radix);
  if (amp < 0) return false;
  if (amp > 0) {
    // As many digits as max has: 2/4/8/16 hexadecimal, 3/6/11/22 octal.
    int most = radix == 16 ? bits / 4 : (bits + 2) / 3;
    if (value > max || digits > most) return false;
    store_int(target, bits, value);
    return true;
  }
  size_t i = 0;
  bool negative = false;
  if (!is_unsigned && !f.empty() && f[0] == '-') negative = true, i = 1;
  if (i < f.size() && f[i] == '0' && f.size() > i + 1) return false;  // no leading zero
  uint64_t limit = is_unsigned ? max : negative ? max / 2 + 1 : max / 2;
  uint64_t magnitude = 0;
  for (; i < f.size(); i++) {
    char c = f[i];
    if (c < '0' || c > '9') return false;
    unsigned d = unsigned(c - '0');
    if (magnitude > (limit - d) / 10) return false;  // magnitude * 10 + d > limit
    magnitude = magnitude * 10 + d;
  }
  store_int(target, bits, negative ? uint64_t(0) - magnitude : magnitude);
  return true;
}

// Limits of the decimal forms of SINGLE (index 0) and DOUBLE (index 1).
struct FloatLimits {
  int fraction_zeros;  // most leading zeros of the fraction
  int top;             // largest magnitude
  int bottom;          // smallest magnitude
  const char* bottom_digits;  // at the smallest magnitude, the digits may not be smaller
  int precision;       // most significant digits when a fraction is present
};
constexpr FloatLimits FLOAT_LIMITS[2] = {{43, 39, -44, "1401298", 8},
                                         {322, 309, -323, "4940656", 16}};

locale_t c_locale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return c;
}

// SINGLE (32), DOUBLE (64) and the extended float (256).
bool store_float(std::string_view f, int32_t type, void* target) {
  int32_t bits = type_size_bits(type);
  std::memset(target, 0, bits == 256 ? 32 : size_t(bits / 8));
  auto store_extended = [&](long double v) {
    std::memcpy(target, &v, 10);  // the 80 bits of the value; the rest stays zero
  };
  uint64_t value;
  int digits, radix;
  int amp = amp_form(f, &value, &digits, &radix);
  if (amp < 0) return false;
  if (amp > 0) {
    // An integer of at most 64 bits converts exactly rounded in one step.
    if (bits == 32) {
      float x = float(value);
      std::memcpy(target, &x, 4);
    } else if (bits == 64) {
      double x = double(value);
      std::memcpy(target, &x, 8);
    } else {
      store_extended((long double)value);
    }
    return true;
  }

  // Decimal: [-] integer part [. fraction] [exponent letter [sign] digits]
  size_t i = 0, n = f.size();
  if (i < n && f[i] == '-') i++;
  size_t number_start = i;
  int int_digits = 0;     // integer digits, not counting a lone "0"
  int frac_digits = 0, frac_zeros = 0;
  bool seen_nonzero = false, has_point = false;
  std::string digit_string;  // every digit from the first non-zero one on
  if (i < n && f[i] == '0') {
    i++;
    if (i < n && f[i] != '.') return false;  // "0" only alone or before "."
  } else {
    while (i < n && f[i] >= '0' && f[i] <= '9') {
      int_digits++;
      digit_string += f[i];
      seen_nonzero = true;
      i++;
    }
  }
  std::string_view fraction;
  if (i < n && f[i] == '.') {
    has_point = true;
    size_t start = ++i;
    while (i < n && f[i] >= '0' && f[i] <= '9') {
      if (f[i] != '0') seen_nonzero = true;
      if (seen_nonzero) digit_string += f[i];
      else frac_zeros++;
      frac_digits++;
      i++;
    }
    fraction = f.substr(start, i - start);
  }
  int64_t exponent = 0;
  if (i < n && (f[i] == 'E' || f[i] == 'e' || f[i] == 'D' || f[i] == 'd')) {
    if ((f[i] == 'D' || f[i] == 'd') && bits == 32) return false;
    if (i == number_start) return false;                      // at the start of the number
    if (has_point && fraction.empty()) return false;          // directly after the "."
    if (!seen_nonzero) return false;                          // before any non-zero digit
    i++;
    bool exp_negative = false;
    if (i < n && (f[i] == '-' || f[i] == '+')) exp_negative = f[i] == '-', i++;
    size_t exp_start = i;
    while (i < n && f[i] >= '0' && f[i] <= '9') {
      if (f[i] == '0' && i == exp_start && i + 1 < n) return false;  // no leading zero
      if (exponent < 100000) exponent = exponent * 10 + (f[i] - '0');
      i++;
    }
    if (exp_negative) exponent = -exponent;
  }
  if (i != n) return false;

  if (bits != 256) {
    const FloatLimits& lim = FLOAT_LIMITS[bits == 64];
    if (frac_zeros > lim.fraction_zeros) return false;
    if (seen_nonzero) {
      int64_t magnitude = (int_digits > 0 ? int_digits : -frac_zeros) + exponent;
      if (magnitude > lim.top || magnitude < lim.bottom) return false;
      if (magnitude == lim.bottom) {
        std::string first = digit_string.substr(0, 7);
        first.resize(7, '0');
        if (first < lim.bottom_digits) return false;
      }
    }
    bool fraction_counts = !(fraction.size() == 1 && fraction[0] == '0');
    if (has_point && !fraction.empty() && fraction_counts &&
        int(digit_string.size()) > lim.precision)
      return false;
  }

  // The number as the converter reads it: partial endings dropped, D read as E.
  std::string text(f.substr(0, i));
  while (!text.empty() && (text.back() == '-' || text.back() == '+' || text.back() == '.' ||
                           text.back() == 'E' || text.back() == 'e' || text.back() == 'D' ||
                           text.back() == 'd'))
    text.pop_back();
  if (!seen_nonzero) {
    // "", "-", "0" and "-0" are zero; any other zero with a minus and a digit ("-0.",
    // "-.0", "-0.00") is what the converter reads: minus zero.
    bool negative_zero = f.size() > 1 && f[0] == '-' && f != "-0" &&
                         f.find_first_of("0123456789") != std::string_view::npos;
    if (!negative_zero) return true;
    if (bits == 32) {
      float x = -0.0f;
      std::memcpy(target, &x, 4);
    } else if (bits == 64) {
      double x = -0.0;
      std::memcpy(target, &x, 8);
    } else {
      store_extended(-0.0L);
    }
    return true;
  }
  for (char& c : text)
    if (c == 'D' || c == 'd') c = 'E';
  if (bits == 32) {
    float x = strtof_l(text.c_str(), nullptr, c_locale());
    if (!std::isfinite(x)) return false;
    if (x != 0) std::memcpy(target, &x, 4);
  } else if (bits == 64) {
    double x = strtod_l(text.c_str(), nullptr, c_locale());
    if (!std::isfinite(x)) return false;
    if (x != 0) std::memcpy(target, &x, 8);
  } else {
    long double x = strtold_l(text.c_str(), nullptr, c_locale());
    if (!std::isfinite(x)) return false;
    if (x != 0) store_extended(x);
  }
  return true;
}

bool store_string(std::string_view f, RtString* target) {
  if (target->is_fixed && int64_t(f.size()) > target->len) return false;
  string_assign(target, string_from_bytes(f.data(), int32_t(f.size())));
  return true;
}

// Validates one field for entry n and stores it; false when the field is invalid.
bool store_field(int32_t n, std::string_view f) {
  int32_t type = input_types[n];
  void* target = input_targets[n];
  if (type_is_string(type)) return store_string(f, static_cast<RtString*>(target));
  if (type_is_float(type)) return store_float(f, type, target);
  return store_integer(f, type, target);
}

bool type_word_valid(int32_t type) {
  if (type & TYPE_BIT_FIELD) return false;
  if (type_is_string(type)) return true;
  int32_t bits = type_size_bits(type);
  if (type_is_float(type)) return bits == 32 || bits == 64 || bits == 256;
  return bits == 8 || bits == 16 || bits == 32 || bits == 64;
}

// Start step 9: a string becomes empty (a fixed-length one all spaces), a number 0.
void reset_target(int32_t n) {
  int32_t type = input_types[n];
  if (type_is_string(type)) {
    string_assign(static_cast<RtString*>(input_targets[n]), empty_string);
    return;
  }
  int32_t bits = type_size_bits(type);
  std::memset(input_targets[n], 0, bits == 256 ? 32 : size_t(bits / 8));
}

// ---- The line ---------------------------------------------------------------------------------

// Splits the typed line into fields and validates and stores the last one. False when the
// line is invalid (a comma beyond the last variable, a byte after a closing quote, or a last
// field its variable refuses).
bool settle_fields(LineInputCall& c) {
  if (c.line_mode) return store_field(1, c.typed);
  enum Quote { none, open, closed } quote = none;
  int32_t field = 1;
  std::string text;
  bool at_start = true;
  for (char b : c.typed) {
    if (b == ',' && quote != open) {
      quote = none;
      if (++field > c.count) return false;
      text.clear();
      at_start = true;
      continue;
    }
    if (quote == closed) return false;
    if (b == '"' && at_start && quote == none) {
      quote = open;
      at_start = false;
      continue;
    }
    if (b == '"' && quote == open) {
      quote = closed;
      continue;
    }
    at_start = false;
    text += b;
  }
  return store_field(field, text);
}

void set_cursor(RtImage* im, int16_t col, int16_t row) {
  image_store(im->cursor_col, col);
  image_store(im->cursor_row, row);
}

void print_bytes_of(const std::string& s) {
  uint32_t mark = string_mark();
  print_text(string_from_bytes(s.data(), int32_t(s.size())), 0);
  string_cleanup(mark, 0);
}

// Redraws the typed line over the snapshot: built on the work page, then copied whole onto
// the write page, so the display never shows the line half drawn.
void redraw(LineInputCall& c) {
  if (write_page->is_console) return;  // nothing typed is shown on a console
  int32_t shown = write_page_slot;
  PCOPY(c.snapshot, c.work);
  set_write_page(-c.work);
  RtImage* work = write_page;
  set_cursor(work, c.saved_col, c.saved_row);
  image_store(work->cursor_held, c.saved_held);
  print_bytes_of(c.typed);
  set_write_page(shown);
  PCOPY(c.work, -shown);
  set_cursor(write_page, work->cursor_col, work->cursor_row);
  image_store(write_page->cursor_held, work->cursor_held);
}

// Validation passes until the line is valid; each invalid pass takes the last byte back.
void settle(LineInputCall& c) {
  for (;;) {
    if (error_pending()) return;
    if (settle_fields(c)) {
      c.accepted = c.typed;
      return;
    }
    if (c.typed.empty()) return;
    c.typed.pop_back();
    redraw(c);
  }
}

void take_back(LineInputCall& c) {
  if (c.typed.empty()) return;
  c.typed.pop_back();
  redraw(c);
  settle(c);
}

void type_byte(LineInputCall& c, uint8_t key) {
  if (c.accepted.size() >= 255) return;
  c.accepted += char(key);
  if (!write_page->is_console) print_bytes_of(std::string(1, char(key)));
  c.typed = c.accepted;
  settle(c);
}

}  // namespace

int32_t* input_types = start_types;
void** input_targets = start_targets;

void input_list_reserve(int32_t count) {
  if (count <= list_capacity) return;
  int64_t capacity = list_capacity;
  while (capacity < count) capacity *= 2;
  if (capacity > INT32_MAX - 1) critical_error(CRITICAL_INPUT_LIST);
  // The first tables are static: their entries are copied into the first heap tables.
  int32_t* types = table_resize(list_on_heap ? input_types : nullptr, size_t(capacity + 1), CRITICAL_INPUT_LIST);
  void** targets = table_resize(list_on_heap ? input_targets : nullptr, size_t(capacity + 1), CRITICAL_INPUT_LIST);
  if (!list_on_heap) {
    std::memcpy(types, input_types, sizeof(int32_t) * size_t(list_capacity + 1));
    std::memcpy(targets, input_targets, sizeof(void*) * size_t(list_capacity + 1));
  }
  input_types = types;
  input_targets = targets;
  list_capacity = int32_t(capacity);
  list_on_heap = true;
}

void input_item(int32_t n, int32_t type, void* target) {
  if (n < 1) return;
  input_list_reserve(n);
  if (n > list_capacity) return;
  input_types[n] = type;
  input_targets[n] = target;
}

void line_input_reset() {
  if (list_on_heap) {
    std::free(input_types);
    std::free(input_targets);
  }
  input_types = start_types;
  input_targets = start_targets;
  list_capacity = LIST_START;
  list_on_heap = false;
  std::memset(start_types, 0, sizeof start_types);
  std::memset(start_targets, 0, sizeof start_targets);
}

bool line_input_start(LineInputCall& c, int32_t count) {
  if (error_pending()) return false;
  if (count < 1 || count > list_capacity || !write_page) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return false;
  }
  for (int32_t n = 1; n <= count; n++) {
    if (!input_targets[n] || !type_word_valid(input_types[n])) {
      raise_error(ERR_ILLEGAL_FUNCTION_CALL);
      return false;
    }
  }
  c = LineInputCall{};
  c.count = count;
  c.saved_mode = display_mode.exchange(1, std::memory_order_acq_rel);
  display_wake();
  c.saved_read = read_page_slot;
  set_read_page(write_page_slot);
  c.snapshot = image_copy(0, 0);
  if (c.snapshot == -1) critical_error(CRITICAL_INPUT_SNAPSHOT);
  c.work = image_copy(0, 0);
  if (c.work == -1) critical_error(CRITICAL_INPUT_WORK_PAGE);
  if (error_pending()) return false;
  RtImage* im = write_page;
  c.saved_col = im->cursor_col;
  c.saved_row = im->cursor_row;
  c.saved_held = im->cursor_held;
  c.mark = string_mark();
  c.line_mode = type_is_string(input_types[1]) && (input_types[1] & TYPE_LINE_INPUT);
  c.saved_visible = im->cursor_visible;
  image_store(im->cursor_visible, uint8_t(1));
  for (int32_t n = 1; n <= count; n++) reset_target(n);
  settle(c);
  return !error_pending();
}

bool line_input_key(LineInputCall& c, uint8_t key) {
  if (error_pending()) return true;
  switch (key) {
    case 7: print_bytes_of(std::string(1, char(7))); settle(c); return false;
    case 10: case 11: case 12: case 28: case 29: case 30: case 31: settle(c); return false;
    case 9:
      c.tab_pending = 8 - int32_t(c.accepted.size() % 8);
      settle(c);
      while (c.tab_pending > 0 && !error_pending()) {
        c.tab_pending--;
        type_byte(c, ' ');
      }
      return false;
    case 13: return true;
    case 8: take_back(c); return false;
    default: type_byte(c, key); return false;
  }
}

void line_input_cursor(LineInputCall& c, int64_t now_ms, bool hide) {
  RtImage* im = write_page;
  if (!im || im->is_text) return;
  bool want = false;
  if (!hide) {
    uint32_t font = im->font;
    int32_t fw = font < FONT_COUNT ? font_metrics[font].width : 8;
    int32_t fh = font < FONT_COUNT ? font_metrics[font].height : 16;
    if (fw == 0) fw = 1;
    bool bar = font > 31 || im->mode == 256 || im->mode == 32;
    want = !bar || (now_ms & 512) == 0;
    if (want && !c.cursor_shown) {
      c.cursor_x = (im->cursor_col - 1) * fw;
      c.cursor_y = (im->cursor_row - 1) * fh;
      c.cursor_w = bar ? 1 : fw;
      c.cursor_h = fh;
    }
  }
  if (want == c.cursor_shown) return;
  rect_xor(im, c.cursor_x, c.cursor_y, c.cursor_w, c.cursor_h, im->fore_color);
  c.cursor_shown = want;
}

void line_input_end(LineInputCall& c, uint8_t newline) {
  if (newline == 1 && !write_page->is_console) {
    uint32_t mark = string_mark();
    print_text(string_from_bytes(nullptr, 0), 1);
    string_cleanup(mark, 0);
  }
  image_store(write_page->cursor_visible, c.saved_visible);
  image_free(c.snapshot, IMAGE_GIVEN);
  image_free(c.work, IMAGE_GIVEN);
  if (c.saved_mode != 1) display_manual();
  set_read_page(c.saved_read);
}

void line_input(int32_t count, uint8_t newline) {
  LineInputCall c;
  if (!line_input_start(c, count)) return;
  uint32_t seen = key_arrivals();
  bool buffered = true;  // keys typed ahead are taken at once
  for (;;) {
    // Wait for a one-byte key: empty polls and two-byte keys are skipped. A key reaching
    // the key layer, or the shutdown, ends the wait between polls at once, so the polls
    // only need to follow the blinking cursor: one at each change of its phase (and one at
    // least every 250 ms, a safety net).
    uint8_t key = 0;
    if (write_page && write_page->is_console) {
      flush_held_output();
      key = uint8_t(console_key_wait());  // the end of standard input ends the program
    } else {
      for (;;) {
        int64_t now = ms_tick();
        line_input_cursor(c, now, false);
        if (!buffered) flush_held_output();  // held file writes go out before the wait
        if (!buffered) wait_key_arrival(seen, int(std::min<int64_t>(250, 512 - now % 512)));
        seen = key_arrivals();
        RtString* k = INKEY();
        int32_t len = k->len;
        buffered = len > 0;
        if (len == 1) key = k->text[0];
        string_cleanup(c.mark, 0);
        if (shutting_down.load(std::memory_order_acquire)) return;
        if (len == 1) break;
      }
    }
    line_input_cursor(c, 0, true);
    if (line_input_key(c, key)) break;
  }
  line_input_end(c, newline);
}

int16_t randomize_seed_input() {
  if (error_pending()) return 0;
  uint32_t mark = string_mark();
  print_text(string_literal("Random-number seed (-32768 to 32767)? "), 0);
  string_cleanup(mark, 0);
  int16_t seed = 0;
  input_item(1, TYPE_INTEGER, &seed);
  line_input(1, 1);
  return seed;
}
