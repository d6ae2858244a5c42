// The key table: for every key code, the PC scan code of its key and the code it types
// with no modifier, Shift, Ctrl, Alt and on the keypad with NumLock. Built at compile time
// from the US keyboard layout.
#include "input/keyboard.h"

namespace {

using Row = KeyRow;
using Table = KeyTable;

// The US keyboard: each character with its key's scan code.
struct CharKey {
  char c;
  int32_t scan;
};
// Both characters of one key share its scan code, so '1' and '!' both get scan 2.
constexpr CharKey us_keys[] = {
    {'`', 41}, {'~', 41}, {'1', 2}, {'!', 2}, {'2', 3}, {'@', 3}, {'3', 4}, {'#', 4},
    {'4', 5}, {'$', 5}, {'5', 6}, {'%', 6}, {'6', 7}, {'^', 7}, {'7', 8}, {'&', 8},
    {'8', 9}, {'*', 9}, {'9', 10}, {'(', 10}, {'0', 11}, {')', 11}, {'-', 12}, {'_', 12},
    {'=', 13}, {'+', 13}, {'[', 26}, {'{', 26}, {']', 27}, {'}', 27}, {';', 39}, {':', 39},
    {'\'', 40}, {'"', 40}, {'\\', 43}, {'|', 43}, {',', 51}, {'<', 51}, {'.', 52}, {'>', 52},
    {'/', 53}, {'?', 53}, {' ', 57},
};
constexpr char letter_row[] = "qwertyuiop";  // scan 16-25
constexpr char home_row[] = "asdfghjkl";     // scan 30-38
constexpr char bottom_row[] = "zxcvbnm";     // scan 44-50

constexpr bool is_letter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Letters of either case map to 1-26 through c | 0x20: 'C' (67) becomes 'c' (99), and 99 - 97 + 1
// = 3. Characters not listed in the switch get 0.
constexpr int32_t ctrl_code(int c) {
  if (is_letter(c)) return (c | 0x20) - 'a' + 1;
  switch (c) {
    case '[': case '{': return 27;
    case '\\': case '|': return 28;
    case ']': case '}': return 29;
    case '6': case '^': return 30;
    case '-': case '_': return 31;
    case '2': case '@': return 0x0300;
    case 8: return 127;
    case 9: return 0x9400;
    case 13: return 10;
    case 27: return 27;
    case ' ': return 32;
    default: return 0;
  }
}

// Tab, Enter, Esc and Space get 0. The digit row (scan 2-13) is moved up by 118 first: '1' has
// scan 2, giving 120 * 256 = 0x7800, while 'q' (scan 16) gives 0x1000.
constexpr int32_t alt_code(int c, int32_t scan) {
  if (c == 9 || c == 13 || c == 27 || c == ' ') return 0;
  if (scan >= 2 && scan <= 13) return (scan + 118) * 256;  // the digit row
  return scan * 256;  // letters, Backspace and punctuation
}

// The shifted column holds the character itself, because shifted characters have rows of their
// own. Only Tab differs: 0x0F00 is its scan 15 in the high byte.
constexpr void set_char(Table& t, int c, int32_t scan) {
  Row& r = t[c];
  r[COL_SCAN] = scan;
  r[COL_PLAIN] = c;
  r[COL_SHIFTED] = c == 9 ? 0x0F00 : c;
  r[COL_CTRL] = ctrl_code(c);
  r[COL_ALT] = alt_code(c, scan);
}

// Extended keys take rows 256 + n. n equals the scan code except in rows 133 and 134, whose scans
// are 87 and 88.
constexpr void set_ext(Table& t, int n, int32_t scan, int32_t plain, int32_t shifted,
                       int32_t ctrl, int32_t alt) {
  Row& r = t[256 + n];
  r[COL_SCAN] = scan;
  r[COL_PLAIN] = plain;
  r[COL_SHIFTED] = shifted;
  r[COL_CTRL] = ctrl;
  r[COL_ALT] = alt;
}

constexpr void set_pad(Table& t, int k, int32_t scan, int32_t plain, int32_t shifted,
                       int32_t ctrl, int32_t alt, int32_t numpad, int32_t numpad_shift) {
  Row& r = t[512 + k];
  r[COL_SCAN] = scan;
  r[COL_PLAIN] = plain;
  r[COL_SHIFTED] = shifted;
  r[COL_CTRL] = ctrl;
  r[COL_ALT] = alt;
  r[COL_NUMPAD] = numpad;
  r[COL_NUMPAD_SHIFT] = numpad_shift;
}

constexpr void char_rows(Table& t) {
  set_char(t, 8, 14);
  set_char(t, 9, 15);
  set_char(t, 13, 28);
  set_char(t, 27, 1);
  for (const CharKey& k : us_keys) set_char(t, k.c, k.scan);
  for (int i = 0; letter_row[i]; i++) set_char(t, letter_row[i], 16 + i);
  for (int i = 0; home_row[i]; i++) set_char(t, home_row[i], 30 + i);
  for (int i = 0; bottom_row[i]; i++) set_char(t, bottom_row[i], 44 + i);
  // Capitals copy the scan of their lowercase row, so this loop must run after the three row loops
  // above it.
  for (int c = 'A'; c <= 'Z'; c++) set_char(t, c, t[c | 0x20][COL_SCAN]);
}

constexpr void extended_rows(Table& t) {
  // Each column adds a fixed step to the scan before moving it to the high byte. F1 (scan 59)
  // gives 0x3B00, Shift 84 * 256 = 0x5400, Ctrl 94 * 256 = 0x5E00 and Alt 104 * 256 = 0x6800.
  for (int s = 59; s <= 68; s++) set_ext(t, s, s, s * 256, (s + 25) * 256, (s + 35) * 256,
                                         (s + 45) * 256);
  set_ext(t, 71, 71, 0x4700, 0x4700, 0x7700, 0x9700);
  set_ext(t, 72, 72, 0x4800, 0x4800, 0x8D00, 0x9800);
  set_ext(t, 73, 73, 0x4900, 0x4900, 0x8400, 0x9900);
  set_ext(t, 75, 75, 0x4B00, 0x4B00, 0x7300, 0x9B00);
  set_ext(t, 77, 77, 0x4D00, 0x4D00, 0x7400, 0x9D00);
  set_ext(t, 79, 79, 0x4F00, 0x4F00, 0x7500, 0x9F00);
  set_ext(t, 80, 80, 0x5000, 0x5000, 0x9100, 0xA000);
  set_ext(t, 81, 81, 0x5100, 0x5100, 0x7600, 0xA100);
  set_ext(t, 82, 82, 0x5200, 0x5200, 0x9200, 0xA200);
  set_ext(t, 83, 83, 0x5300, 0x5300, 0x9300, 0xA300);
  set_ext(t, 133, 87, 0x8500, 0x8500, 0x8900, 0x8B00);
  set_ext(t, 134, 88, 0x8600, 0x8600, 0x8A00, 0x8C00);
}

constexpr void keypad_rows(Table& t) {
  // Keypad 0-9 and ".": navigation keys without NumLock, digits with it or with Shift.
  constexpr int32_t nav_scan[11] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73, 83};
  constexpr int32_t nav_ctrl[11] = {0x9200, 0x7500, 0x9100, 0x7600, 0x7300, 0x8F00,
                                    0x7400, 0x7700, 0x8D00, 0x8400, 0x9300};
  // For k = 7 the scan is 71: plain is 0x4700, Shift or NumLock gives '7', and Shift with NumLock
  // gives 0x4700 again. Alt gives 0 for all eleven keys.
  for (int k = 0; k <= 10; k++) {
    int32_t ch = k == 10 ? '.' : '0' + k;
    int32_t nav = nav_scan[k] * 256;
    set_pad(t, k, nav_scan[k], nav, ch, nav_ctrl[k], 0, ch, nav);
  }
  set_pad(t, 11, 53, '/', '/', 0x9500, 0xA400, '/', '/');
  set_pad(t, 12, 55, '*', '*', 0x9600, 0x3700, '*', '*');
  set_pad(t, 13, 74, '-', '-', 0x8E00, 0x4A00, '-', '-');
  set_pad(t, 14, 78, '+', '+', 0x9000, 0x4E00, '+', '+');
  set_pad(t, 15, 28, 13, 13, 10, 0xA600, 13, 13);
}

constexpr Table build_key_table() {
  Table t{};
  // The table has 528 rows: 256 characters, 256 extended and 16 keypad. Each id starts as its row
  // index, and rows never filled keep zeros in every other column.
  for (int i = 0; i < 528; i++) t[i][COL_ID] = i;
  char_rows(t);
  // Capitals take their lowercase letter's id, so 'A' and 'a' both have id 97.
  for (int c = 'A'; c <= 'Z'; c++) t[c][COL_ID] = c | 0x20;
  extended_rows(t);
  keypad_rows(t);
  return t;
}

}  // namespace

constexpr KeyTable key_table = build_key_table();
