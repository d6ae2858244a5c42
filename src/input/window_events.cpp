// The window's own events: keys as the window reports them, resolved into the keys the
// keyboard layer takes (the characters that two keys type with Ctrl, Tab with Shift, Pause
// and Break), the close request and the window lost.
#include "frame/flags.h"
#include "input/keyboard.h"
#include "platform/platform_keys.h"

namespace {

// Under X, Ctrl+2 and Ctrl+Space arrive as character 0 like a key that types NUL, and Ctrl
// with Enter, Backspace, Tab and [ as 13, 8, 9 and 27, the characters of Ctrl+M, Ctrl+H,
// Ctrl+I and Esc. The key held at the press tells which key it was. A release reports what
// its press reported, in whatever order the keys and Ctrl come up. Window thread only.
struct CharPress {
  int k;          // the character handed on; -1: a Tab typed with Shift, whose release the
                  // window watch reports
  int modifiers;  // with Ctrl taken out for a named key, so that it stays that key
};
// Per character 0-31 the window reports: its last press (at first itself).
CharPress char_press[32] = {{0, 0},  {1, 0},  {2, 0},  {3, 0},  {4, 0},  {5, 0},  {6, 0},
                            {7, 0},  {8, 0},  {9, 0},  {10, 0}, {11, 0}, {12, 0}, {13, 0},
                            {14, 0}, {15, 0}, {16, 0}, {17, 0}, {18, 0}, {19, 0}, {20, 0},
                            {21, 0}, {22, 0}, {23, 0}, {24, 0}, {25, 0}, {26, 0}, {27, 0},
                            {28, 0}, {29, 0}, {30, 0}, {31, 0}};

CharPress resolve_press(int k, int modifiers) {
  CharPress p{k, modifiers};
  bool ctrl = (modifiers & 2) != 0;
  if (k == 0) {
    if (ctrl && platform_char_key_held('2')) p.k = '2';
    else if (ctrl && platform_char_key_held(' ')) p.k = ' ';
  } else if (ctrl && (k == 8 || k == 9 || k == 13 || k == 27)) {
    if (platform_char_key_held(char(k))) p.modifiers &= ~2;
    else if (k == 27 && platform_char_key_held('[')) p = {'[', modifiers & ~2};
  }
  if (k >= 0 && k < 32) char_press[k] = p;
  return p;
}

}  // namespace

void on_window_char(int k, bool down, int modifiers) {
  CharPress p = !down && k >= 0 && k < 32 ? char_press[k]
                : down                    ? resolve_press(k, modifiers)
                                          : CharPress{k, modifiers};
  if (p.k >= 0) on_char_key(p.k, down, p.modifiers);
}

void on_back_tab(bool down) {
  // Tab with Shift held; the window library may report its release as Tab once Shift is up,
  // which is dropped because the window watch reports it here.
  if (down) char_press[9] = {-1, 1};
  on_char_key(9, down, 1);
}

void on_pause_key(bool down) {
  if (down) key_down(KEY_PAUSE);
  else key_up(KEY_PAUSE);
}

void on_break_key(bool down) {
  if (down) key_down(KEY_BREAK);
  else key_up(KEY_BREAK);
}

void on_close_request() {
  exit_request.fetch_or(1, std::memory_order_release);
  display_wake();
  key_wake_waiters();
}

void on_window_lost() {
  // Nothing can be shown or typed any more: the program ends as END would end it, whether
  // or not it watches for close requests.
  exit_request.fetch_or(1, std::memory_order_release);
  quit_request.store(1, std::memory_order_release);
  display_wake();
  key_wake_waiters();
}
