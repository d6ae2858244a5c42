// The DATA table and its read position.
#include "strings/data.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <string>

#include "frame/error_codes.h"
#include "frame/errors.h"

namespace {

const RtDataItem* table = nullptr;
int32_t table_count = 0;
int32_t next_item = 0;

// The next item, or null with ERR_OUT_OF_DATA raised.
const RtDataItem* take_item() {
  if (next_item >= table_count) {
    raise_error(ERR_OUT_OF_DATA);
    return nullptr;
  }
  return &table[next_item++];
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// &H / &O literals: the value as the narrowest of INTEGER, LONG, 64-bit that holds its
// digits, so &HFFFF is -1 as in program text. False when the text is not such a literal.
bool parse_radix(const std::string& text, double* value) {
  if (text.size() < 2 || text[0] != '&') return false;
  char kind = static_cast<char>(text[1] & ~0x20);
  int base = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
  size_t start = base ? 2 : 1;
  if (!base) base = 8;  // "&17" is octal too
  if (start >= text.size()) return false;
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data() + start, text.data() + text.size(), v, base);
  if (end != text.data() + text.size()) return false;
  if (ec == std::errc::result_out_of_range) {
    raise_error(ERR_OVERFLOW);
    *value = 0;
    return true;
  }
  if (v <= 0xFFFF) *value = static_cast<int16_t>(v);
  else if (v <= 0xFFFFFFFF) *value = static_cast<int32_t>(v);
  else *value = static_cast<double>(static_cast<int64_t>(v));
  return true;
}

// Decimal: [+|-] digits [. digits] [(E|D) [+|-] digits], at least one digit before the
// exponent. False when the text is anything else.
bool parse_decimal(std::string text, double* value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  size_t digits = 0;
  size_t body = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') i++, digits++;
  if (i < text.size() && text[i] == '.') {
    i++;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') i++, digits++;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t letter = i;
    text[i++] = 'e';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) i++;
    size_t exp_digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') i++, exp_digits++;
    if (i != text.size()) return false;
    if (exp_digits == 0) text.resize(letter), i = letter;  // "1E" and "1E+" read as 1
  }
  if (i != text.size()) return false;
  double v = 0;
  auto [end, ec] = std::from_chars(text.data() + body, text.data() + text.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // Underflow is 0; overflow is an error.
    bool huge = false;
    for (size_t k = body; k < text.size() && text[k] != 'e'; k++)
      if (text[k] >= '1' && text[k] <= '9') huge = true;
    size_t e = text.find('e');
    if (huge && e != std::string::npos && text[e + 1] == '-') huge = false;
    if (huge) raise_error(ERR_OVERFLOW);
    v = 0;
  } else if (end != text.data() + text.size()) {
    return false;
  }
  *value = negative ? -v : v;
  return true;
}

}  // namespace

void data_install(const RtDataItem* items, int32_t count) {
  table = items;
  table_count = count < 0 ? 0 : count;
  next_item = 0;
}

void RESTORE(int32_t item_index) {
  if (error_pending()) return;
  if (item_index < 0) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  next_item = item_index;
}

RtString* READ_string() {
  if (error_pending()) return string_from_bytes("", 0);
  const RtDataItem* item = take_item();
  if (!item) return string_from_bytes("", 0);
  return string_from_bytes(item->text, item->length);
}

double READ_number() {
  if (error_pending()) return 0;
  const RtDataItem* item = take_item();
  if (!item) return 0;
  std::string text(item->text, static_cast<size_t>(item->length));
  size_t first = 0, last = text.size();
  while (first < last && is_blank(text[first])) first++;
  while (last > first && is_blank(text[last - 1])) last--;
  text = text.substr(first, last - first);
  if (text.empty()) return 0;
  double value = 0;
  if (parse_radix(text, &value) || parse_decimal(text, &value)) return value;
  raise_error(ERR_TYPE_MISMATCH);
  return 0;
}

int32_t data_position() { return next_item; }

void data_reset() {
  table = nullptr;
  table_count = 0;
  next_item = 0;
}
