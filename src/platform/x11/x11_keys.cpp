// The keyboard as the X server sees it: lock states and held keys at start-up, the lock
// states kept from the server's XKB notifications, and which key is held now. Asked through
// a connection of their own (any thread, under one lock).
#include "platform/platform_keys.h"
#include "platform/platform_window.h"
#include "platform/x11/x11_internal.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <mutex>
#include <string>

namespace {

std::mutex key_state_lock;
Display* key_state_display = nullptr;   // under key_state_lock
std::chrono::steady_clock::time_point last_open_attempt;
bool opened_once = false;
std::string display_name;               // empty: DISPLAY

bool key_held(Display* d, const char keymap[32], KeySym sym) {
  KeyCode code = XKeysymToKeycode(d, sym);
  return code != 0 && (keymap[code / 8] >> (code % 8)) & 1;
}

bool indicator_on(Display* d, const char* name) {
  Atom atom = XInternAtom(d, name, True);
  if (atom == None) return false;
  Bool on = False;
  if (!XkbGetNamedIndicator(d, atom, nullptr, &on, nullptr, nullptr)) return false;
  return on;
}

bool modifier_locked(Display* d, unsigned locked_mods, KeySym sym) {
  unsigned mask = XkbKeysymToModifiers(d, sym);
  return mask != 0 && (locked_mods & mask) != 0;
}

// Opens the connection behind the key-state queries (under key_state_lock); a failed open
// is retried at most once a second.
Display* key_state_connection() {
  if (key_state_display) return key_state_display;
  auto now = std::chrono::steady_clock::now();
  if (now - last_open_attempt < std::chrono::seconds(1) && opened_once) return nullptr;
  opened_once = true;
  last_open_attempt = now;
  key_state_display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
  x11_keep_process(key_state_display);
  return key_state_display;
}

// The three lock states asked of the server (round trips).
LockStates ask_lock_states(Display* d) {
  XkbStateRec state = {};
  XkbGetState(d, XkbUseCoreKbd, &state);
  return {indicator_on(d, "Scroll Lock"), (state.locked_mods & LockMask) != 0,
          modifier_locked(d, state.locked_mods, XK_Num_Lock)};
}

// Lock states kept from the server's notifications (under key_state_lock).
LockWatch lock_watch;

void read_lock_notifications(Display* d) {
  while (XPending(d) > 0) {
    XEvent ev;
    XNextEvent(d, &ev);
    lock_watch_take(lock_watch, ev);
  }
}

}  // namespace

LockAndModifierState platform_key_states() {
  LockAndModifierState s = {};
  std::lock_guard<std::mutex> hold(key_state_lock);
  Display* d = key_state_connection();
  if (!d) return s;
  char keymap[32] = {};
  XQueryKeymap(d, keymap);
  LockStates locks = ask_lock_states(d);
  s.scroll_lock_on = locks.scroll_lock_on;
  s.scroll_lock_down = key_held(d, keymap, XK_Scroll_Lock);
  s.caps_lock_on = locks.caps_lock_on;
  s.num_lock_on = locks.num_lock_on;
  s.left_shift = key_held(d, keymap, XK_Shift_L);
  s.right_shift = key_held(d, keymap, XK_Shift_R);
  s.left_ctrl = key_held(d, keymap, XK_Control_L);
  s.right_ctrl = key_held(d, keymap, XK_Control_R);
  s.left_alt = key_held(d, keymap, XK_Alt_L);
  s.right_alt = key_held(d, keymap, XK_Alt_R) || key_held(d, keymap, XK_ISO_Level3_Shift);
  return s;
}

bool platform_char_key_held(char c) {
  bool control = c == 8 || c == 9 || c == 13 || c == 27;
  if (!control && (c < 0x20 || c > 0x7E)) return false;
  std::lock_guard<std::mutex> hold(key_state_lock);
  Display* d = key_state_connection();
  if (!d) return false;
  char keymap[32] = {};
  XQueryKeymap(d, keymap);
  // Printable ASCII keysyms are the characters; BackSpace, Tab, Return and Escape are
  // 0xFF00 plus theirs.
  // The reply may have brought lock notifications with it: keep the queue short.
  if (lock_watch.status == 1) read_lock_notifications(d);
  if (!control) return key_held(d, keymap, KeySym(c));
  return key_held(d, keymap, 0xFF00 | KeySym(c)) || (c == 13 && key_held(d, keymap, XK_KP_Enter));
}

LockStates platform_lock_states() {
  std::lock_guard<std::mutex> hold(key_state_lock);
  Display* d = key_state_connection();
  if (!d) return {};
  if (lock_watch.status == 0) lock_watch.status = lock_watch_start(d, lock_watch) ? 1 : -1;
  if (lock_watch.status < 0) return ask_lock_states(d);
  read_lock_notifications(d);
  return lock_watch.states();
}

LockStates LockWatch::states() const {
  return {(indicators & scroll_bit) != 0, (locked_mods & LockMask) != 0,
          (locked_mods & num_mask) != 0};
}

bool lock_watch_start(Display* d, LockWatch& watch) {
  int opcode, error, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(d, &opcode, &watch.xkb_event, &error, &major, &minor)) return false;
  XkbSelectEventDetails(d, XkbUseCoreKbd, XkbStateNotify, XkbModifierLockMask, XkbModifierLockMask);
  XkbSelectEventDetails(d, XkbUseCoreKbd, XkbIndicatorStateNotify, XkbAllIndicatorsMask,
                        XkbAllIndicatorsMask);
  XkbStateRec state = {};
  XkbGetState(d, XkbUseCoreKbd, &state);
  watch.locked_mods = state.locked_mods;
  XkbGetIndicatorState(d, XkbUseCoreKbd, &watch.indicators);
  watch.num_mask = XkbKeysymToModifiers(d, XK_Num_Lock);
  Atom scroll = XInternAtom(d, "Scroll Lock", True);
  int index = -1;
  if (scroll != None && XkbGetNamedIndicator(d, scroll, &index, nullptr, nullptr, nullptr) &&
      index >= 0 && index < 32)
    watch.scroll_bit = 1u << index;
  return true;
}

bool lock_watch_take(LockWatch& watch, const XEvent& ev) {
  if (watch.status != 1 || ev.type != watch.xkb_event) return false;
  const auto* xkb = reinterpret_cast<const XkbEvent*>(&ev);
  if (xkb->any.xkb_type == XkbStateNotify) watch.locked_mods = xkb->state.locked_mods;
  if (xkb->any.xkb_type == XkbIndicatorStateNotify) watch.indicators = xkb->indicators.state;
  return true;
}

bool platform_display_available(const char* name) {
  std::lock_guard<std::mutex> hold(key_state_lock);
  if (!key_state_display) {
    display_name = name ? name : "";
    opened_once = false;
  }
  return key_state_connection() != nullptr;
}
