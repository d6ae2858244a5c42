// Serial device names: "COMn:" followed by a comma-separated list of settings.
#include <cstring>
#include <string>
#include <vector>

#include "files/file_internal.h"

namespace {

// Only upper-case ASCII letters count, because every byte is upper-cased before these tests.
bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }
bool is_letter(uint8_t c) { return c >= 'A' && c <= 'Z'; }

// One item: letters, then digits ("1.5" is taken as it stands for the stop bits).
struct Item {
  std::string word;
  // digits holds the digits after the letters, or the text "1.5".
  std::string digits;
  bool empty() const { return word.empty() && digits.empty(); }
};

// A decimal number up to `limit`; false when it is longer or larger.
bool number_value(const std::string& digits, uint64_t limit, uint64_t* value) {
  // The limit is tested after each digit, so even a long run of digits cannot overflow. "300" with
  // a limit of 65535 gives 300, and empty digits give 0.
  uint64_t v = 0;
  for (char c : digits) {
    v = v * 10 + uint64_t(c - '0');
    if (v > limit) return false;
  }
  *value = v;
  return true;
}

}  // namespace

int32_t serial_name_parse(const uint8_t* name, int32_t length, RtFile* f) {
  // A return of 0 means this is not a serial name, FILE_BAD_DEVICE_NAME means a malformed one, and
  // 1 means f was filled.
  if (length <= 3) return 0;
  auto upper = [](uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; };
  if (upper(name[0]) != 'C' || upper(name[1]) != 'O' || upper(name[2]) != 'M') return 0;
  int32_t i = 3;
  // A leading zero digit means this is not a serial name, so "COM0:" and "COM01:" both return 0.
  if (i >= length || !is_digit(name[i]) || name[i] == '0') return 0;
  uint64_t port = 0;
  while (i < length && is_digit(name[i])) {
    // Digits stop adding once the port reaches 1000, so long digit runs cannot overflow. Such
    // ports still fail the 1 to 255 test.
    if (port < 1000) port = port * 10 + uint64_t(name[i] - '0');
    i++;
  }
  // Without a colon after the digits, this is not a serial name. Only after the colon is a bad
  // port an error.
  if (i >= length || name[i] != ':') return 0;
  if (port < 1 || port > 255) return FILE_BAD_DEVICE_NAME;
  i++;

  // Split the rest into items; any byte other than letters, digits and commas is bad, and
  // so is a letter after a digit within an item.
  std::vector<Item> items(1);
  // Parsing starts with one empty item, and each comma opens a new one. "COM1:,,8" gives empty,
  // empty, "8".
  for (; i < length; i++) {
    uint8_t c = upper(name[i]);
    Item& item = items.back();
    if (c == ',') {
      items.emplace_back();
    } else if (is_letter(c)) {
      if (!item.digits.empty()) return FILE_BAD_DEVICE_NAME;
      item.word += char(c);
    } else if (is_digit(c)) {
      item.digits += char(c);
    } else if (c == '.' && items.size() == 4 && item.word.empty() && item.digits == "1" &&
               i + 1 < length && name[i + 1] == '5') {
      // "1.5" is taken only in the fourth item, which is being filled while items.size() is 4, and
      // only after a lone "1". The i++ skips the '5'.
      item.digits = "1.5";
      i++;
    } else {
      return FILE_BAD_DEVICE_NAME;
    }
  }

  int64_t baud = 300;
  int parity = 1, data_bits = 7, stop_bits = 0;
  // The first four items are, in order, the baud, parity, data bits and stop bits. An empty item
  // keeps its default: 300, parity index 1 ("E"), 7, or the derived stop bits.
  for (size_t k = 0; k < items.size() && k < 4; k++) {
    const Item& item = items[k];
    if (item.empty()) continue;
    if (k == 0) {
      uint64_t v;
      if (!item.word.empty() || !number_value(item.digits, INT32_MAX, &v) || v == 0)
        return FILE_BAD_DEVICE_NAME;
      baud = int64_t(v);
    } else if (k == 1) {
      static const char* const parities[] = {"N", "E", "O", "S", "M", "PE"};
      // parity becomes the index of the matching word, so "N" is 0 and "PE" is 5.
      parity = -1;
      for (int p = 0; p < 6; p++)
        if (item.digits.empty() && item.word == parities[p]) parity = p;
      if (parity < 0) return FILE_BAD_DEVICE_NAME;
    } else if (k == 2) {
      if (!item.word.empty() || item.digits.size() != 1 || item.digits[0] < '5' ||
          item.digits[0] > '8')
        return FILE_BAD_DEVICE_NAME;
      data_bits = item.digits[0] - '0';
    } else {
      if (!item.word.empty()) return FILE_BAD_DEVICE_NAME;
      // Stop bits are kept in tenths.
      if (item.digits == "1") stop_bits = 10;
      else if (item.digits == "1.5") stop_bits = 15;
      else if (item.digits == "2") stop_bits = 20;
      else return FILE_BAD_DEVICE_NAME;
    }
  }
  // At 110 baud or less, unset stop bits are 15 with 5 data bits and 20 otherwise. Above 110 they
  // are 10. "COM1:110,N,5" gives 15.
  if (stop_bits == 0) stop_bits = baud <= 110 ? (data_bits == 5 ? 15 : 20) : 10;

  int64_t cd = 0, cs = 1000, ds = 1000, op = -1;
  bool text = false, lf = false, rs = false;
  std::vector<std::string> seen;
  for (size_t k = 4; k < items.size(); k++) {
    const Item& item = items[k];
    if (item.empty()) continue;
    // Repeats are caught by their word before the word is checked.
    for (const std::string& s : seen)
      if (s == item.word) return FILE_BAD_DEVICE_NAME;  // each option once
    seen.push_back(item.word);
    const std::string& w = item.word;
    bool has_number = !item.digits.empty();
    uint64_t v = 0;
    if (w == "RS" || w == "BIN" || w == "ASC" || w == "LF") {
      if (has_number) return FILE_BAD_DEVICE_NAME;
      if (w == "RS") rs = true;
      else if (w == "BIN") text = false;
      else if (w == "ASC") text = true;
      else lf = true;
    } else if (w == "TB" || w == "RB") {
      if (has_number && !number_value(item.digits, UINT32_MAX, &v)) return FILE_BAD_DEVICE_NAME;
    } else if (w == "CD" || w == "CS" || w == "DS" || w == "OP") {
      if (has_number && !number_value(item.digits, 65535, &v)) return FILE_BAD_DEVICE_NAME;
      // An option without a number restores its default: CD 0, CS and DS 1000, OP 10000.
      if (w == "CD") cd = has_number ? int64_t(v) : 0;
      else if (w == "CS") cs = has_number ? int64_t(v) : 1000;
      else if (w == "DS") ds = has_number ? int64_t(v) : 1000;
      else op = has_number ? int64_t(v) : 10000;
    } else {
      return FILE_BAD_DEVICE_NAME;
    }
  }
  if (op < 0) {
    // The defaults give max(0, 10000) = 10000. "CD30000" gives 300000, which is capped to 65535.
    op = cd * 10 > ds * 10 ? cd * 10 : ds * 10;
    if (op > 65535) op = 65535;
  }

  // f is written only after every item has passed, so a rejected name leaves f untouched.
  f->com_port = uint8_t(port);
  f->baud = int32_t(baud);
  f->parity = int8_t(parity);
  f->data_bits = int8_t(data_bits);
  f->stop_bits = int8_t(stop_bits);
  f->text_mode = text ? 1 : 0;
  // LF takes effect only together with ASC.
  f->add_lf = text && lf ? 1 : 0;
  f->rts_off = rs ? 1 : 0;
  f->cd_timeout = int32_t(cd);
  f->cs_timeout = int32_t(cs);
  f->ds_timeout = int32_t(ds);
  f->open_timeout = int32_t(op);
  return 1;
}
