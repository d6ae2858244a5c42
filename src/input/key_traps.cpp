// ON KEY traps and soft keys: the trap table, the trap and soft-key stages of a key press,
// the list of keys whose release is consumed, the trap statements and the dispatcher's take.
#include <cstring>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/flags.h"
#include "input/key_internal.h"
#include "input/keyboard.h"
#include "strings/strings.h"

// Numbers 1-31 index the table directly. Entry 0 never gets a handler or soft text, so it matches
// no key.
RtKeyTrap key_traps[32];

namespace keys {

namespace {

// Codes whose press was consumed, so that their release is consumed too. A 0 marks a free slot,
// and trapped_last is the highest used index, or -1 when none is used.
int32_t trapped_keys[256];
int trapped_last = -1;
bool typing_soft = false;  // trap matching is suspended while a soft key types its text

// Reuses the first free slot up to trapped_last, otherwise appends. Once all 256 slots are taken
// the code is not recorded, and its release passes through.
void trapped_record(int32_t code) {
  for (int i = 0; i <= trapped_last; i++) {
    if (trapped_keys[i] == 0) {
      trapped_keys[i] = code;
      return;
    }
  }
  if (trapped_last < 255) trapped_keys[++trapped_last] = code;
}

bool trap_live(const RtKeyTrap& t) {
  return t.state.load(std::memory_order_relaxed) != 0 && t.handler.load(std::memory_order_relaxed) != 0;
}

// A user-defined key (KEY 15-29): scan code, modifier groups, locks and the extended bit.
bool user_key_matches(const RtKeyTrap& t, int32_t scan, int32_t own, bool extended) {
  // Each modifier group must be held exactly when its flag bit is set, except the key's own group,
  // so a trap on a Shift key still matches while that Shift is down. The 0x20 and 0x40 bits only
  // require the lock to be on; 0x80 must equal the extended bit.
  if (t.scan.load(std::memory_order_relaxed) != scan || !trap_live(t)) return false;
  uint8_t flags = t.shift_flags.load(std::memory_order_relaxed);
  for (int group : {0x03, 0x04, 0x08}) {
    if (own != group && ((flags & group) != 0) != modifier_group_held(group)) return false;
  }
  if ((flags & 0x20) && own != 0x20 && !held_locked(KEY_NUMLOCK)) return false;
  if ((flags & 0x40) && own != 0x40 && !held_locked(KEY_CAPSLOCK)) return false;
  return ((flags & 0x80) != 0) == extended;
}

// User-defined keys are tried first, in table order, so they win over a preset on the same key.
// After them, presets match by hit or by their alternate code.
RtKeyTrap* find_trap(int32_t code, int32_t hit) {
  int32_t scan = trap_scan(code);
  if (scan != 0) {
    int32_t own = own_class(code);
    bool extended = is_trap_extended(code);
    for (RtKeyTrap& t : key_traps)
      if (user_key_matches(t, scan, own, extended)) return &t;
  }
  for (RtKeyTrap& t : key_traps)
    if (trap_live(t) && (t.key == hit || t.alt_key == code)) return &t;
  return nullptr;
}

// The arrow traps also accept keypad digits 8, 4, 6 and 2.
void set_presets() {
  for (int n = 1; n <= 10; n++) key_traps[n].key = KEY_F1 + (n - 1) * 256;
  key_traps[11].key = KEY_UP;
  key_traps[11].alt_key = KEY_PAD0 + 8;
  key_traps[12].key = KEY_LEFT;
  key_traps[12].alt_key = KEY_PAD0 + 4;
  key_traps[13].key = KEY_RIGHT;
  key_traps[13].alt_key = KEY_PAD0 + 6;
  key_traps[14].key = KEY_DOWN;
  key_traps[14].alt_key = KEY_PAD0 + 2;
  key_traps[30].key = KEY_F11;
  key_traps[31].key = KEY_F12;
}

bool is_soft_key_number(int32_t n) { return (n >= 1 && n <= 10) || n == 30 || n == 31; }

}  // namespace

bool trap_stage(int32_t code, int32_t hit) {
  if (typing_soft) return false;
  RtKeyTrap* t = find_trap(code, hit);
  if (!t) return false;
  uint8_t state = t->state.load(std::memory_order_relaxed);
  if (state == 1) t->pending.fetch_add(1, std::memory_order_release);
  else if (state == 2) t->pending.store(1, std::memory_order_release);
  // The press is consumed and recorded even in state 2, but key_trap_take only delivers from state
  // 1.
  event_pending.store(1, std::memory_order_release);
  trapped_record(code);
  return true;
}

bool soft_key_stage(int32_t code, int32_t hit) {
  for (RtKeyTrap& t : key_traps) {
    if (t.soft_len == 0 || (t.key != hit && t.alt_key != code)) continue;
    trapped_record(code);
    uint8_t text[16];
    int len = t.soft_len;
    // Each of at most 15 bytes is pressed and released in turn, with trap matching suspended. The
    // earlier flag is restored afterwards so that nested typing keeps its state.
    std::memcpy(text, t.soft_text, len);
    bool was_typing = typing_soft;
    typing_soft = true;
    for (int i = 0; i < len; i++) {
      key_down_locked(text[i]);
      key_up_locked(text[i]);
    }
    typing_soft = was_typing;
    return true;
  }
  return false;
}

// Clears only the first matching slot. trapped_last stays put, and trapped_record later reuses the
// hole.
bool trapped_release(int32_t code) {
  for (int i = 0; i <= trapped_last; i++) {
    if (trapped_keys[i] == code) {
      trapped_keys[i] = 0;
      return true;
    }
  }
  return false;
}

void traps_reset() {
  for (RtKeyTrap& t : key_traps) {
    t.handler.store(0, std::memory_order_relaxed);
    t.handler_data[0] = t.handler_data[1] = 0;
    t.state.store(0, std::memory_order_relaxed);
    t.pending.store(0, std::memory_order_relaxed);
    t.key = t.alt_key = 0;
    t.scan.store(0, std::memory_order_relaxed);
    t.shift_flags.store(0, std::memory_order_relaxed);
    t.soft_len = 0;
  }
  set_presets();
  trapped_last = -1;
  typing_soft = false;
}

}  // namespace keys

using namespace keys;

void ON_KEY(int32_t n, int32_t handler, int32_t data0, int32_t data1) {
  if (error_pending()) return;
  if (n < 1 || n > 31) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  std::lock_guard<std::mutex> hold(key_lock);
  RtKeyTrap& t = key_traps[n];
  // Presses counted before this handler is set are discarded. The handler is stored last, with
  // release, so key_trap_take's acquire load sees the data written before it.
  t.pending.store(0, std::memory_order_relaxed);
  t.handler_data[0] = data0;
  t.handler_data[1] = data1;
  t.handler.store(handler, std::memory_order_release);
}

void KEY_switch(int32_t n, int32_t action) {
  if (error_pending()) return;
  if (n < 0 || n > 31 || action < KEY_TRAP_OFF || action > KEY_TRAP_STOP)
    return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  std::lock_guard<std::mutex> hold(key_lock);
  for (int i = n == 0 ? 0 : n; i <= (n == 0 ? 31 : n); i++) {
    RtKeyTrap& t = key_traps[i];
    t.state.store(uint8_t(action), std::memory_order_release);
    // Turning a trap on with presses waiting raises event_pending so they get delivered. Turning
    // it off discards them, and stopping keeps at most one.
    if (action == KEY_TRAP_ON && t.pending.load(std::memory_order_relaxed) != 0)
      event_pending.store(1, std::memory_order_release);
    if (action == KEY_TRAP_OFF) t.pending.store(0, std::memory_order_relaxed);
    if (action == KEY_TRAP_STOP && t.pending.load(std::memory_order_relaxed) > 1)
      t.pending.store(1, std::memory_order_relaxed);
  }
}

void KEY_define(int32_t n, RtString* text) {
  if (error_pending()) return;
  const uint8_t* bytes = text ? text->text : nullptr;
  int32_t len = text ? text->len : 0;
  if (is_soft_key_number(n)) {
    // A null string counts as empty, which clears the soft key.
    if (len >= 16) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    std::lock_guard<std::mutex> hold(key_lock);
    if (len > 0) std::memcpy(key_traps[n].soft_text, bytes, len);
    key_traps[n].soft_len = uint8_t(len);
    // The soft-key display line is off in this runtime, so there is nothing to redraw.
    return;
  }
  if (n < 15 || n > 29) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  std::lock_guard<std::mutex> hold(key_lock);
  RtKeyTrap& t = key_traps[n];
  if (len == 0) {
    // Scan 0 never matches, because find_trap only compares user keys when trap_scan gives a
    // nonzero scan. The old flags stay.
    t.scan.store(0, std::memory_order_relaxed);
    return;
  }
  uint8_t flags = 0;
  // The last byte is the scan code and all earlier bytes are ORed into the flags. For example,
  // bytes 0x04, 0x20, 30 give flags 0x24, so scan 30 matches only with Ctrl held, Shift and Alt
  // up, and NumLock on.
  for (int32_t i = 0; i + 1 < len; i++) flags |= bytes[i];
  t.shift_flags.store(flags, std::memory_order_relaxed);
  t.scan.store(bytes[len - 1], std::memory_order_relaxed);
}

bool key_trap_take(int* handler, int32_t* data0, int32_t* data1) {
  // Traps are checked from number 1 upward, and each call takes one pending press. A trap in state
  // 2 keeps its count until it is switched on.
  for (int n = 1; n <= 31; n++) {
    RtKeyTrap& t = key_traps[n];
    if (t.handler.load(std::memory_order_acquire) == 0 || t.state.load(std::memory_order_acquire) != 1 ||
        t.pending.load(std::memory_order_acquire) == 0)
      continue;
    t.pending.fetch_sub(1, std::memory_order_acq_rel);
    *handler = t.handler.load(std::memory_order_relaxed);
    *data0 = t.handler_data[0];
    *data1 = t.handler_data[1];
    return true;
  }
  return false;
}
