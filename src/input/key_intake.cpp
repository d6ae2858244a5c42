// Where keys come from: the FreeGLUT character and special-key notifications, the window
// layer's event hook (close, Pause, Break, raw mouse motion), the held locks and modifiers
// at start-up and the display thread's lock-key synchronisation.
#include "frame/events.h"
#include "frame/flags.h"
#include "frame/timers.h"
#include "input/key_internal.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "input/timing.h"
#include "platform/platform.h"

using namespace keys;

void on_char_key(int k, bool down, int modifiers) {
  if (k < 0 || k > 255) return;
  if (modifiers & 2) {  // Ctrl+letter arrives as a control character: back to the letter
    if (k == 10) k = 13;
    else if (k >= 1 && k <= 26) k += (modifiers & 1) ? 64 : 96;
  }
  int32_t code = k == 127 ? KEY_DELETE : k;
  if (down) key_down(code);
  else key_up(held_character_of_key(code));
}

namespace {

int32_t special_key_code(int key) {
  if (key >= 1 && key <= 10) return KEY_F1 + (key - 1) * 256;
  switch (key) {
    case 11: return KEY_F11;
    case 12: return KEY_F12;
    case 100: return KEY_LEFT;
    case 101: return KEY_UP;
    case 102: return KEY_RIGHT;
    case 103: return KEY_DOWN;
    case 104: return KEY_PGUP;
    case 105: return KEY_PGDN;
    case 106: return KEY_HOME;
    case 107: return KEY_END;
    case 108: return KEY_INSERT;
    case 112: return KEY_LSHIFT;
    case 113: return KEY_RSHIFT;
    case 114: return KEY_LCTRL;
    case 115: return KEY_RCTRL;
    case 116: return KEY_LALT;
    case 117: return KEY_RALT;
  }
  return 0;
}

}  // namespace

void on_special_key(int key, bool down) {
  int32_t code = special_key_code(key);
  if (code == 0) return;
  if (down) key_down(code);
  else key_up(code);
}

int window_event_hook(int kind, int a, int b) {
  switch (kind) {
    case 1:
      exit_request.fetch_or(1, std::memory_order_release);
      display_wake();
      key_wake_waiters();
      return 0;
    case 2:
      if (a != KEY_PAUSE && a != KEY_BREAK) return -1;
      if (b < 1) key_up(a);
      else key_down(a);
      return 0;
    case 3:
      mouse_raw_move(a, b);
      return 0;
  }
  return -1;
}

void keyboard_reset() {
  std::lock_guard<std::mutex> hold(key_lock);
  held_clear();
  traps_reset();
  scan_queue_reset();
  queues_empty();
  refresh_locked();
}

void keyboard_startup() {
  keyboard_reset();
  events_set_key_traps(key_trap_take);  // ON KEY dispatch takes its events from the trap table
  events_set_wake(wake_sleepers);       // a timer event ends SLEEP
  timers_set_fire_wake(key_wake_waiters);  // a timer event ends an INKEY$ loop's rest
  LockAndModifierState s = platform_key_states();
  std::lock_guard<std::mutex> hold(key_lock);
  if (s.scroll_lock_on) held_add(KEY_SCROLL_STATE);
  const struct { bool down; int32_t code; } keys_at_start[] = {
      {s.scroll_lock_down, KEY_SCROLLLOCK}, {s.left_shift, KEY_LSHIFT}, {s.right_shift, KEY_RSHIFT},
      {s.left_ctrl, KEY_LCTRL},             {s.right_ctrl, KEY_RCTRL},  {s.left_alt, KEY_LALT},
      {s.right_alt, KEY_RALT},              {s.caps_lock_on, KEY_CAPSLOCK},
      {s.num_lock_on, KEY_NUMLOCK}};
  for (const auto& k : keys_at_start)
    if (k.down) key_down_locked(k.code);
  refresh_locked();
  queues_empty();  // the make codes stay in the scan-code queue
}

namespace {

// Brings a lock key's held state in line with the state the system reports.
void sync_lock(bool on, int32_t code) {
  if (on == held_locked(code)) return;
  if (on) key_down_locked(code);
  else key_up_locked(code);
  refresh_locked();
}

}  // namespace

void lock_sync_step() {
  LockStates s = platform_lock_states();
  std::lock_guard<std::mutex> hold(key_lock);
  if (s.scroll_lock_on != held_locked(KEY_SCROLL_STATE)) {
    if (s.scroll_lock_on) held_add(KEY_SCROLL_STATE);
    else held_remove(KEY_SCROLL_STATE);
    refresh_locked();
  }
  sync_lock(s.caps_lock_on, KEY_CAPSLOCK);
  sync_lock(s.num_lock_on, KEY_NUMLOCK);
}
