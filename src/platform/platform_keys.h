// The keyboard as the window system sees it: lock states and held keys, asked of the X
// server (all false without a display).
#pragma once

// Lock states and held modifiers now.
struct LockAndModifierState {
  bool scroll_lock_on, scroll_lock_down, caps_lock_on, num_lock_on;
  bool left_shift, right_shift, left_ctrl, right_ctrl, left_alt, right_alt;
};
LockAndModifierState platform_key_states();

// The three lock states alone.
struct LockStates {
  bool scroll_lock_on, caps_lock_on, num_lock_on;
};
LockStates platform_lock_states();

// Whether the key that types the ASCII character `c` without modifiers is held down now: a
// printable character, or 8 Backspace, 9 Tab, 13 Enter (either Enter key) and 27 Esc. Tells
// which key the window library meant when it reports a character that two keys type with
// Ctrl (Ctrl+2 and Ctrl+Space give 0, Ctrl+M and Ctrl+Enter 13, Ctrl+[ and Esc 27).
bool platform_char_key_held(char c);
