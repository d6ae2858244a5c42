// Key presses and releases: the control keys (Break, Pause, Alt+Enter), the trap and soft-key
// stages, the key-hit ring, the keyboard buffer with the key table's codes, the scan-code
// queue, the held keys and the shift-state bytes of low memory.
#include <algorithm>
#include <vector>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/flags.h"
#include "input/key_internal.h"
#include "input/keyboard.h"
#include "input/timing.h"

namespace keys {

namespace {

// Codes of the keys now down, in press order and each at most once (held_add skips duplicates). It
// also holds the KEY_SCROLL_STATE and KEY_INSERT_STATE pseudo-keys that toggle_held flips.
std::vector<int32_t> held_keys;

// An extended code has a zero low byte and a scan code of 1-255 in the high byte. For example,
// KEY_UP 0x4800 passes with scan 72, while 0x4801 and 0 fail.
bool is_extended_code(int32_t code) { return code >= 256 && code <= 0xFF00 && code % 256 == 0; }

// Index 0-15 of a keypad code into the keypad rows, or -1.
int keypad_index(int32_t code) {
  // KEY_PAD0..KEY_PAD_ENTER give 0-15 and KEY_NAV0..KEY_NAV0+10 give 0-10, so keypad_stage and
  // release_scan send both kinds to key-table rows 512 + k.
  if (code >= KEY_PAD0 && code <= KEY_PAD_ENTER) return code - KEY_PAD0;
  if (code >= KEY_NAV0 && code <= KEY_NAV0 + 10) return code - KEY_NAV0;
  return -1;
}

// The keypad key that types the same as a character or extended code, or 0.
int32_t keypad_twin(int32_t code) {
  // Lets held_locked count a character or extended code as held while its keypad counterpart is
  // down. For example, '7' maps to KEY_PAD0+7, and an extended code with scan 71 (KEY_HOME,
  // 0x4700) maps to KEY_NAV0+7.
  switch (code) {
    case 13: return KEY_PAD_ENTER;
    case 42: return KEY_PAD_STAR;
    case 43: return KEY_PAD_PLUS;
    case 45: return KEY_PAD_MINUS;
    case 46: return KEY_PAD_DOT;
    case 47: return KEY_PAD_SLASH;
  }
  if (code >= '0' && code <= '9') return KEY_PAD0 + code - '0';
  if (!is_extended_code(code)) return 0;
  switch (code / 256) {
    case 71: return 200007;
    case 72: return 200008;
    case 73: return 200009;
    case 75: return 200004;
    case 76: return 200005;
    case 77: return 200006;
    case 79: return 200001;
    case 80: return 200002;
    case 81: return 200003;
    case 82: return 200000;
    case 83: return 200010;
  }
  return 0;
}

// Make code of a modifier or lock key, 0 for any other code.
int32_t modifier_scan(int32_t code) {
  switch (code) {
    case KEY_LSHIFT: return 42;
    case KEY_RSHIFT: return 54;
    // Both Alt keys share one make code, and so do both Ctrl keys, so the scan-code queue cannot
    // tell the two sides apart.
    case KEY_LALT: case KEY_RALT: return 56;
    case KEY_LCTRL: case KEY_RCTRL: return 29;
    case KEY_NUMLOCK: return 69;
    case KEY_CAPSLOCK: return 58;
    case KEY_SCROLLLOCK: return 70;
  }
  return 0;
}

// Either side counts, and through held_locked a held keypad twin counts too.
bool shift_down() { return held_locked(KEY_RSHIFT) || held_locked(KEY_LSHIFT); }
bool ctrl_down() { return held_locked(KEY_RCTRL) || held_locked(KEY_LCTRL); }
bool alt_down() { return held_locked(KEY_RALT) || held_locked(KEY_LALT); }

// The pseudo-state stays in held_keys while it is on, so held_locked and refresh_locked read it
// like a held key.
void toggle_held(int32_t code) {
  if (held_has(code)) held_remove(code);
  else held_add(code);
}

// Steps that act on the key at once: Break, Pause, the key that ends a pause, Alt+Enter.
// True when the key goes no further.
bool control_stage(int32_t code) {
  // Break, or ScrollLock with Ctrl, sets bit 1 of exit_request when exit is trapped and otherwise
  // asks to quit. Either way the key reaches no queue.
  if (code == KEY_BREAK || (code == KEY_SCROLLLOCK && ctrl_down())) {
    if (exit_trapped.load(std::memory_order_acquire)) exit_request.fetch_or(2, std::memory_order_release);
    else quit_request.store(1, std::memory_order_release);
    return true;
  }
  if (code == KEY_PAUSE || (code == KEY_NUMLOCK && ctrl_down())) {
    pause_flag.fetch_or(1, std::memory_order_release);
    event_pending.store(1, std::memory_order_release);
    return true;
  }
  // While a pause is set, the next key that gets this far only clears it and is swallowed. The
  // Pause test comes first, so a Pause press sets the flag again instead of ending the pause.
  if (pause_flag.load(std::memory_order_acquire) & 1) {
    pause_flag.fetch_and(~1, std::memory_order_release);
    return true;
  }
  // Enter with Alt down is swallowed here.
  return alt_down() && code == 13;
}

// Puts a table value into the keyboard buffer: an extended value as (0, scan), a character
// with the key's scan code. 0 types nothing.
void put_value(int32_t value, int32_t scan) {
  if (value == 0) return;
  // Any value with bits 8-15 set is stored as character 0 plus its high byte, and the key's own
  // scan is ignored. For example, 0x4800 puts (0, 72).
  if (value & 0xFF00) buffer_put(0, uint8_t(value >> 8));
  else buffer_put(uint8_t(value), uint8_t(scan));
}

// Column of the modifier state: Alt over Ctrl over Shift.
int char_state() {
  // Later tests overwrite earlier ones, so with Ctrl and Alt both down the Alt column (3) wins.
  int state = 0;
  if (shift_down()) state = 1;
  if (ctrl_down()) state = 2;
  if (alt_down()) state = 3;
  return state;
}

void char_stage(int32_t code) {
  const KeyRow& row = key_table[code];
  int32_t scan = row[COL_SCAN];
  // A character whose row has no scan code goes into the buffer as is, with scan 0, and puts
  // nothing into the scan-code queue.
  if (scan == 0) {
    buffer_put(uint8_t(code), 0);
    return;
  }
  scan_put(uint8_t(scan));
  put_value(row[COL_PLAIN + char_state()], scan);
}

void keypad_stage(int32_t code, bool insert_was_held) {
  int k = keypad_index(code);
  // Keypad keys use rows 512-527 and any other extended code uses row 256 + its scan. For example,
  // KEY_F1 0x3B00 uses row 315.
  const KeyRow& row = key_table[k >= 0 ? 512 + k : 256 + code / 256];
  // An extended key with no plain value passes through as (0, scan) and puts nothing into the
  // scan-code queue.
  if (row[COL_PLAIN] == 0) {
    buffer_put(0, uint8_t(code / 256));
    return;
  }
  scan_put(uint8_t(row[COL_SCAN]));
  bool shift = shift_down();
  // Insert toggles the insert state only on a first press: an auto-repeat (Insert already held) or
  // any modifier leaves it as it is.
  if (code == KEY_INSERT && !insert_was_held && !shift && !ctrl_down() && !alt_down()) {
    toggle_held(KEY_INSERT_STATE);
    refresh_locked();
  }
  bool digit = code >= KEY_PAD0 && code <= KEY_PAD_DOT;
  int state = 0;
  if (shift) state = 1;
  // The keypad digits and dot use offsets 4 and 7 (COL_NUMPAD and COL_NUMPAD_SHIFT), but Ctrl and
  // Alt still override them. For example, Shift+KEY_PAD5 reads column 2 + 7 = 9.
  if (digit) state = shift ? 7 : 4;
  if (ctrl_down()) state = 2;
  if (alt_down()) state = 3;
  put_value(row[COL_PLAIN + state], row[COL_SCAN]);
}

void modifier_stage(int32_t code, bool scroll_was_held) {
  int32_t scan = modifier_scan(code);
  if (scan == 0) return;
  scan_put(uint8_t(scan));
  // ScrollLock flips its state only on a first press, not on a repeat. refresh_locked runs after
  // every modifier so that the low-memory bytes follow the held keys.
  if (code == KEY_SCROLLLOCK && !scroll_was_held && !ctrl_down()) toggle_held(KEY_SCROLL_STATE);
  refresh_locked();
}

void buffer_stage(int32_t code, bool insert_was_held, bool scroll_was_held) {
  // KEY_NUL goes back to character 0 here, so it reads key-table row 0.
  if (code == KEY_NUL) code = 0;
  // Codes above 65535 that are neither keypad keys nor modifiers fall through modifier_stage with
  // no effect.
  if (code >= 0 && code <= 255) char_stage(code);
  else if (is_extended_code(code) || keypad_index(code) >= 0) keypad_stage(code, insert_was_held);
  else if (code > 65535) modifier_stage(code, scroll_was_held);
}

// Scan code of a key's own key for a release, or 0.
int32_t release_scan(int32_t code) {
  // A release gets a break code only where a press took a scan from the table: a character row
  // with scan 0, or an extended row with no plain value, gives 0.
  if (code >= 0 && code <= 255) return key_table[code][COL_SCAN];
  int k = keypad_index(code);
  if (k >= 0) return key_table[512 + k][COL_SCAN];
  if (is_extended_code(code) && key_table[256 + code / 256][COL_PLAIN] != 0)
    return key_table[256 + code / 256][COL_SCAN];
  return 0;
}

void key_done() {
  // key_down_locked calls this after every press, including presses a stage swallowed.
  wake_flag.store(1, std::memory_order_release);
  key_arrived();
}

}  // namespace

bool held_has(int32_t code) {
  return std::find(held_keys.begin(), held_keys.end(), code) != held_keys.end();
}

void held_add(int32_t code) {
  if (!held_has(code)) held_keys.push_back(code);
}

void held_remove(int32_t code) {
  auto it = std::find(held_keys.begin(), held_keys.end(), code);
  if (it != held_keys.end()) held_keys.erase(it);
}

void held_clear() { held_keys.clear(); }

const std::vector<int32_t>& held_keys_snapshot() { return held_keys; }

// A code counts as held when it, or its keypad twin, is in held_keys. For example,
// held_locked('7') is true while KEY_PAD0+7 is down.
bool held_locked(int32_t code) {
  if (held_has(code)) return true;
  int32_t twin = keypad_twin(code);
  return twin != 0 && held_has(twin);
}

// Scan code and modifier class of a key, for trap matching.
int32_t trap_scan(int32_t code) {
  // Keys with a table scan use it, and modifiers and locks fall back to their make code, e.g.
  // KEY_LCTRL gives 29.
  int32_t scan = release_scan(code);
  return scan ? scan : modifier_scan(code);
}

// The classes match refresh_locked's flags1 bits: 3 is both Shift bits, 4 Ctrl, 8 Alt, 0x20
// NumLock and 0x40 CapsLock.
int32_t own_class(int32_t code) {
  switch (code) {
    case KEY_LSHIFT: case KEY_RSHIFT: return 3;
    case KEY_LCTRL: case KEY_RCTRL: return 4;
    case KEY_LALT: case KEY_RALT: return 8;
    case KEY_NUMLOCK: return 0x20;
    case KEY_CAPSLOCK: return 0x40;
  }
  return 0;
}

bool is_trap_extended(int32_t code) {
  switch (code) {
    case KEY_LEFT: case KEY_UP: case KEY_RIGHT: case KEY_DOWN:
    case KEY_INSERT: case KEY_HOME: case KEY_PGUP: case KEY_DELETE: case KEY_END: case KEY_PGDN:
    case KEY_PAD_SLASH: case KEY_PAD_ENTER: case KEY_RCTRL: case KEY_RALT:
      return true;
  }
  return false;
}

bool modifier_group_held(int group) {
  if (group == 0x03) return shift_down();
  if (group == 0x04) return ctrl_down();
  // Any group other than 0x03 or 0x04 is read as Alt.
  return alt_down();
}

void key_down_locked(int32_t code) {
  // Code 0 becomes KEY_NUL, so it can be kept in held_keys and matched on release.
  if (code == 0) code = KEY_NUL;
  // These are sampled before held_add, so the later stages can tell a first press from an
  // auto-repeat.
  bool insert_was_held = code == KEY_INSERT && held_locked(KEY_INSERT);
  bool scroll_was_held = code == KEY_SCROLLLOCK && held_locked(KEY_SCROLLLOCK);
  held_add(code);
  int32_t hit = key_hit_code(code);
  // The stages run in order: control keys, traps, then soft keys. A key any of them claims reaches
  // neither the key-hit ring nor the buffer, but it stays held.
  if (!control_stage(code) && !trap_stage(code, hit) && !soft_key_stage(code, hit)) {
    hit_push(hit);
    buffer_stage(code, insert_was_held, scroll_was_held);
  }
  key_done();
}

void key_up_locked(int32_t code) {
  if (code == 0) code = KEY_NUL;
  held_remove(code);
  int32_t hit = key_hit_code(code);
  // A release that a trap claims pushes nothing and does not count as an arrival.
  if (trapped_release(code)) return;
  // Releases enter the key-hit ring negated, e.g. releasing 'a' pushes -97.
  hit_push(-hit);
  key_arrived();
  int32_t scan = release_scan(code);
  if (scan != 0) {
    // A break code is the make code + 128, e.g. KEY_LSHIFT's 42 is released as 170.
    scan_put(uint8_t(scan + 128));
    // Bit 7 of flags2 follows a held KEY_INSERT, so Insert's release must refresh the bytes.
    if (code == KEY_INSERT) refresh_locked();
    return;
  }
  scan = modifier_scan(code);
  if (scan == 0) return;
  scan_put(uint8_t(scan + 128));
  refresh_locked();
}

void refresh_locked() {
  auto bit = [](int32_t code, int n) { return held_locked(code) ? uint8_t(1 << n) : uint8_t(0); };
  // flags1 takes Ctrl and Alt from either side, while flags2 and status3 each record only one
  // side.
  uint8_t flags1 = bit(KEY_RSHIFT, 0) | bit(KEY_LSHIFT, 1) | (ctrl_down() ? 4 : 0) |
                   (alt_down() ? 8 : 0) | bit(KEY_SCROLL_STATE, 4) | bit(KEY_NUMLOCK, 5) |
                   bit(KEY_CAPSLOCK, 6) | bit(KEY_INSERT_STATE, 7);
  uint8_t flags2 = bit(KEY_LCTRL, 0) | bit(KEY_LALT, 1) | bit(KEY_SYSREQ, 2) | bit(KEY_PAUSE, 3) |
                   bit(KEY_SCROLLLOCK, 4) | bit(KEY_INSERT, 7);
  // Bit 4 of status3 is always set.
  uint8_t status3 = bit(KEY_RCTRL, 0) | bit(KEY_RALT, 1) | 0x10;
  low_byte(SHIFT_FLAGS_1).store(flags1, std::memory_order_relaxed);
  low_byte(SHIFT_FLAGS_2).store(flags2, std::memory_order_relaxed);
  low_byte(KEYBOARD_STATUS_3).store(status3, std::memory_order_relaxed);
}

}  // namespace keys

using namespace keys;

int32_t key_hit_code(int32_t code) {
  // Keypad keys report what they type: KEY_PAD0+3 gives '3' and KEY_PAD_ENTER gives 13.
  // NumLock-off keys give extended codes, e.g. KEY_NAV0 gives 20992 (KEY_INSERT, 0x5200) and
  // KEY_NAV0+7 gives 18176 (KEY_HOME).
  static constexpr int32_t pad_chars[16] = {'0', '1', '2', '3', '4', '5', '6', '7',
                                            '8', '9', '.', '/', '*', '-', '+', 13};
  static constexpr int32_t nav_codes[11] = {20992, 20224, 20480, 20736, 19200, 19456,
                                            19712, 18176, 18432, 18688, 21248};
  if (code >= KEY_PAD0 && code <= KEY_PAD_ENTER) return pad_chars[code - KEY_PAD0];
  if (code >= KEY_NAV0 && code <= KEY_NAV0 + 10) return nav_codes[code - KEY_NAV0];
  return code;
}

void key_down(int32_t code) {
  // The public entries take key_lock. The *_locked functions expect it to be held already.
  std::lock_guard<std::mutex> hold(key_lock);
  key_down_locked(code);
}

void key_up(int32_t code) {
  std::lock_guard<std::mutex> hold(key_lock);
  key_up_locked(code);
}

bool key_held(int32_t code) {
  std::lock_guard<std::mutex> hold(key_lock);
  return held_locked(code);
}

int32_t held_character_of_key(int32_t code) {
  std::lock_guard<std::mutex> hold(key_lock);
  // The function returns code itself for non-characters, for a code already held, and for a key
  // with no scan. Otherwise it looks for another held character with the same scan, such as a held
  // 'A' when 'a' is released.
  if (code < 1 || code > 255 || held_has(code) || key_table[code][COL_SCAN] == 0) return code;
  // The first match in press order wins.
  for (int32_t c : held_keys_snapshot())
    if (c >= 1 && c <= 255 && key_table[c][COL_SCAN] == key_table[code][COL_SCAN]) return c;
  return code;
}

void refresh_shift_bytes() {
  std::lock_guard<std::mutex> hold(key_lock);
  refresh_locked();
}

int32_t key_is_down(int32_t code) {
  // With an error pending the function returns 0 and checks nothing.
  if (error_pending()) return 0;
  if (code <= 0) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  return key_held(code) ? -1 : 0;
}
