// X11 services: thread-safe Xlib, the lock and modifier states at start-up (XKB), and what
// FreeGLUT does not report about our window: the Pause and Ctrl+Break keys, and exposure
// (a double-buffered window must be drawn again when part of it is uncovered). These are
// read through a second connection that listens to the window's events. Also the GLX side
// of the window: its connection and drawable, and presenting part of its back buffer.
#include "platform/platform.h"
#include "platform/pointer_watch.h"

#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

Display* key_watch_display = nullptr;  // window thread only
std::mutex key_state_lock;
Display* key_state_display = nullptr;   // under key_state_lock
std::chrono::steady_clock::time_point last_open_attempt;
bool opened_once = false;
unsigned long watched_window = 0;
int pressed_code[256];                  // per keycode: 0 none, 1 Pause, 2 Break, 3 back tab
Display* gl_display = nullptr;          // the window library's connection; window thread

// glXCopySubBufferMESA, when the driver has it.
using CopySubBufferFn = void (*)(Display*, GLXDrawable, int, int, int, int);
CopySubBufferFn copy_sub_buffer = nullptr;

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
  key_state_display = XOpenDisplay(nullptr);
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
struct LockWatch {
  int status = 0;  // 0 not started, 1 watching, -1 the server sends no notifications
  int xkb_event = 0;
  unsigned locked_mods = 0, indicators = 0;
  unsigned scroll_bit = 0, num_mask = 0;
} lock_watch;

bool start_lock_watch(Display* d) {
  int opcode, error, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(d, &opcode, &lock_watch.xkb_event, &error, &major, &minor)) return false;
  XkbSelectEventDetails(d, XkbUseCoreKbd, XkbStateNotify, XkbModifierLockMask, XkbModifierLockMask);
  XkbSelectEventDetails(d, XkbUseCoreKbd, XkbIndicatorStateNotify, XkbAllIndicatorsMask,
                        XkbAllIndicatorsMask);
  XkbStateRec state = {};
  XkbGetState(d, XkbUseCoreKbd, &state);
  lock_watch.locked_mods = state.locked_mods;
  XkbGetIndicatorState(d, XkbUseCoreKbd, &lock_watch.indicators);
  lock_watch.num_mask = XkbKeysymToModifiers(d, XK_Num_Lock);
  Atom scroll = XInternAtom(d, "Scroll Lock", True);
  int index = -1;
  if (scroll != None && XkbGetNamedIndicator(d, scroll, &index, nullptr, nullptr, nullptr) &&
      index >= 0 && index < 32)
    lock_watch.scroll_bit = 1u << index;
  return true;
}

void read_lock_notifications(Display* d) {
  while (XPending(d) > 0) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type != lock_watch.xkb_event) continue;
    auto* xkb = reinterpret_cast<XkbEvent*>(&ev);
    if (xkb->any.xkb_type == XkbStateNotify) lock_watch.locked_mods = xkb->state.locked_mods;
    if (xkb->any.xkb_type == XkbIndicatorStateNotify) lock_watch.indicators = xkb->indicators.state;
  }
}

// The window thread's wake-up: an event counter any thread may bump.
int wake_fd() {
  static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return fd;
}

}  // namespace

void platform_init() {
  XInitThreads();
}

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
  if (!control) return key_held(d, keymap, KeySym(c));
  return key_held(d, keymap, 0xFF00 | KeySym(c)) || (c == 13 && key_held(d, keymap, XK_KP_Enter));
}

LockStates platform_lock_states() {
  std::lock_guard<std::mutex> hold(key_state_lock);
  Display* d = key_state_connection();
  if (!d) return {};
  if (lock_watch.status == 0) lock_watch.status = start_lock_watch(d) ? 1 : -1;
  if (lock_watch.status < 0) return ask_lock_states(d);
  read_lock_notifications(d);
  return {(lock_watch.indicators & lock_watch.scroll_bit) != 0,
          (lock_watch.locked_mods & LockMask) != 0,
          (lock_watch.locked_mods & lock_watch.num_mask) != 0};
}

bool platform_watch_gl_window() {
  if (key_watch_display) return true;
  gl_display = glXGetCurrentDisplay();
  if (!gl_display) return false;
  key_watch_display = XOpenDisplay(DisplayString(gl_display));
  // A held key repeats as presses alone; without this X sends a release before each repeat.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(gl_display, True, &supported);
  if (key_watch_display) {
    XkbSetDetectableAutoRepeat(key_watch_display, True, &supported);
    watched_window = glXGetCurrentDrawable();
    XSelectInput(key_watch_display, Window(watched_window),
                 KeyPressMask | KeyReleaseMask | ExposureMask);
    XFlush(key_watch_display);
  }
  const char* extensions = glXQueryExtensionsString(gl_display, DefaultScreen(gl_display));
  if (extensions && std::strstr(extensions, "GLX_MESA_copy_sub_buffer"))
    copy_sub_buffer = reinterpret_cast<CopySubBufferFn>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
  return key_watch_display != nullptr;
}

bool platform_gl_can_present_part() { return copy_sub_buffer != nullptr; }

void platform_gl_present_part(int x, int y, int w, int h) {
  // The current context's drawable: full screen makes a new one.
  if (copy_sub_buffer) copy_sub_buffer(glXGetCurrentDisplay(), glXGetCurrentDrawable(), x, y, w, h);
}

void platform_env_default(const char* name, const char* value) { setenv(name, value, 0); }
const char* platform_env(const char* name) { return getenv(name); }

void platform_poll_window(void (*on_key)(WindowKey key, bool down), void (*on_expose)()) {
  Display* d = key_watch_display;
  if (!d) return;
  while (XPending(d) > 0) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type == Expose) {
      if (ev.xexpose.window == watched_window && ev.xexpose.count == 0) on_expose();
      continue;
    }
    if (ev.type != KeyPress && ev.type != KeyRelease) continue;
    if (ev.xkey.window != watched_window) continue;
    unsigned code = ev.xkey.keycode & 0xFF;
    if (ev.type == KeyPress) {
      KeySym sym = NoSymbol;
      char text[8];
      XLookupString(&ev.xkey, text, sizeof text, &sym, nullptr);
      bool ctrl = (ev.xkey.state & ControlMask) != 0;
      if (sym == XK_Break || (sym == XK_Pause && ctrl)) {
        pressed_code[code] = 2;
        on_key(WindowKey::brk, true);
      } else if (sym == XK_Pause) {
        pressed_code[code] = 1;
        on_key(WindowKey::pause, true);
      } else if (sym == XK_ISO_Left_Tab) {
        pressed_code[code] = 3;
        on_key(WindowKey::back_tab, true);
      }
    } else if (pressed_code[code] != 0) {
      // A release reports the key its press reported, whatever the modifiers do meanwhile.
      static constexpr WindowKey reported[4] = {WindowKey::pause, WindowKey::pause, WindowKey::brk,
                                                WindowKey::back_tab};
      on_key(reported[pressed_code[code]], false);
      pressed_code[code] = 0;
    }
  }
}

void platform_fix_window_size(int w, int h) {
  Display* d = key_watch_display;
  if (!d) return;
  XSizeHints hints = {};
  hints.flags = PMinSize | PMaxSize;
  hints.min_width = hints.max_width = w;
  hints.min_height = hints.max_height = h;
  XSetWMNormalHints(d, Window(watched_window), &hints);
  XFlush(d);
}

void platform_wake_window() {
  uint64_t one = 1;
  if (wake_fd() >= 0) (void)!write(wake_fd(), &one, sizeof one);
}

void platform_wait_window(int timeout_ms) {
  Display* d = gl_display;
  if (d && XPending(d) > 0) return;  // also sends what is still buffered
  if (key_watch_display && XPending(key_watch_display) > 0) return;
  if (raw_motion_queued()) return;
  pollfd fds[4];
  int n = 0;
  if (d) fds[n++] = {ConnectionNumber(d), POLLIN, 0};
  if (key_watch_display) fds[n++] = {ConnectionNumber(key_watch_display), POLLIN, 0};
  if (raw_motion_connection() >= 0) fds[n++] = {raw_motion_connection(), POLLIN, 0};
  if (wake_fd() >= 0) fds[n++] = {wake_fd(), POLLIN, 0};
  poll(fds, nfds_t(n), timeout_ms);
  uint64_t count;
  if (wake_fd() >= 0) (void)!read(wake_fd(), &count, sizeof count);
}
