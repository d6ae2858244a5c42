// The window under X11: thread-safe Xlib, and what FreeGLUT does not report about our
// window: the Pause and Ctrl+Break keys, and exposure (a double-buffered window must be
// drawn again when part of it is uncovered). These are read through a second connection
// that listens to the window's events. Also the GLX side of the window: its connection and
// drawable, presenting part of its back buffer, and the window thread's idle wait.
#include "platform/platform_window.h"
#include "platform/x11/x11_internal.h"

#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

Display* key_watch_display = nullptr;  // window thread only
unsigned long watched_window = 0;
int pressed_code[256];                  // per keycode: 0 none, 1 Pause, 2 Break, 3 back tab
Display* gl_display = nullptr;          // the window library's connection; window thread
bool gl_input = true;  // it had input (or may have) at the last idle wait; window thread
bool watch_input = true;  // the same for the watching connection

// glXCopySubBufferMESA, when the driver has it.
using CopySubBufferFn = void (*)(Display*, GLXDrawable, int, int, int, int);
CopySubBufferFn copy_sub_buffer = nullptr;
bool gl_drew = false;  // GL presented since pixels were last put into the window directly

// Putting pixels straight into the watched window, looked into once: its visual and a GC
// when the visual takes the frame's pixels as they are (no GC otherwise).
struct PutTarget {
  bool checked = false;
  Visual* visual = nullptr;
  GC gc = nullptr;
};
PutTarget put_target;

// ---- A window or connection that is gone -------------------------------------------------
// Xlib ends the process with code 1 on a broken connection and on any protocol error; here
// both are reported as the window lost, once, and the process goes on to its own shutdown.
std::atomic<void (*)(bool destroyed)> lost_callback{nullptr};
std::atomic<bool> lost{false};
thread_local bool on_window_thread = false;

void report_lost(bool destroyed) {
  if (lost.exchange(true)) return;
  if (auto f = lost_callback.load(std::memory_order_acquire)) f(destroyed);
}

// The window thread has nothing left to do once its connection broke: it waits here, with
// the connection's lock held, for the shutdown to end the process. Any other thread returns
// and its request fails.
void hold_window_thread() {
  if (!on_window_thread) return;
  for (;;) {
    timespec ts{0, 16000000};
    nanosleep(&ts, nullptr);
  }
}

int on_io_error(Display*) {
  report_lost(false);
  hold_window_thread();
  return 0;
}

void on_io_error_exit(Display*, void*) {
  report_lost(false);
  hold_window_thread();
}

int on_protocol_error(Display* d, XErrorEvent* e) {
  if (!lost.load()) {
    char text[160] = "";
    XGetErrorText(d, e->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d.%d, resource 0x%lx)\n", text,
                 int(e->request_code), int(e->minor_code), e->resourceid);
  }
  report_lost(false);
  return 0;
}

// ---- Lock states from the server's XKB notifications, on the watching connection --------
LockWatch lock_watch;
bool lock_states_reported = false;  // the states at the start were handed on

// The window thread's wake-up: an event counter any thread may bump.
int wake_fd() {
  static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return fd;
}

}  // namespace

void platform_init() {
  XInitThreads();
}

void x11_keep_process(Display* d) {
  if (d) XSetIOErrorExitHandler(d, on_io_error_exit, nullptr);
}

void platform_watch_window_loss(void (*on_lost)(bool destroyed)) {
  lost_callback.store(on_lost, std::memory_order_release);
  XSetIOErrorHandler(on_io_error);
  XSetErrorHandler(on_protocol_error);
}

void platform_window_lost() { report_lost(false); }

bool platform_watch_gl_window() {
  if (key_watch_display) return true;
  gl_display = glXGetCurrentDisplay();
  if (!gl_display) return false;
  // The new window's map request goes out now: the server shows the window while this
  // thread opens its other connections.
  XFlush(gl_display);
  on_window_thread = true;
  x11_keep_process(gl_display);
  key_watch_display = XOpenDisplay(DisplayString(gl_display));
  x11_keep_process(key_watch_display);
  // A held key repeats as presses alone; without this X sends a release before each repeat.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(gl_display, True, &supported);
  if (key_watch_display) {
    XkbSetDetectableAutoRepeat(key_watch_display, True, &supported);
    watched_window = glXGetCurrentDrawable();
    XSelectInput(key_watch_display, Window(watched_window),
                 KeyPressMask | KeyReleaseMask | ExposureMask | StructureNotifyMask);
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
  gl_drew = true;
}

bool platform_put_window_pixels(const uint32_t* image, int width, int height, int src_x,
                                int src_y, int x, int y, int w, int h) {
  // The watched window on the window library's connection: full screen, where another
  // window takes over, is always drawn through GL.
  Display* d = gl_display;
  GLXDrawable drawable = watched_window;
  if (!d || !drawable) return false;
  if (!put_target.checked) {
    // A true-colour visual of depth 24 kept in 32 bits a pixel with red, green and blue
    // where 0xAARRGGBB has them takes the frame's pixels as they are.
    put_target.checked = true;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, Window(drawable), &attributes)) return false;
    int formats = 0;
    int bits = 0;
    if (XPixmapFormatValues* list = XListPixmapFormats(d, &formats)) {
      for (int i = 0; i < formats; i++)
        if (list[i].depth == 24) bits = list[i].bits_per_pixel;
      XFree(list);
    }
    Visual* v = attributes.visual;
    if (attributes.depth != 24 || bits != 32 || !v || v->c_class != TrueColor ||
        v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 || v->blue_mask != 0xFF)
      return false;
    put_target.visual = v;
    put_target.gc = XCreateGC(d, Window(drawable), 0, nullptr);
  }
  if (!put_target.gc) return false;
  // Whatever GL drew reaches the window before these pixels do.
  if (gl_drew) glXWaitGL();
  gl_drew = false;
  XImage* picture = XCreateImage(d, put_target.visual, 24, ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<uint32_t*>(image)),
                                 unsigned(width), unsigned(height), 32, width * 4);
  if (!picture) return false;
  // The pixels are in this machine's byte order; Xlib swaps them for a server of the other.
  picture->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  XPutImage(d, Window(drawable), put_target.gc, picture, src_x, src_y, x, y, unsigned(w),
            unsigned(h));
  picture->data = nullptr;  // the caller's
  XDestroyImage(picture);
  return true;  // sent at the next platform_wait_window, with whatever else is buffered
}

void platform_poll_window(void (*on_key)(WindowKey key, bool down), void (*on_expose)(),
                          void (*on_locks)(LockStates locks)) {
  Display* d = key_watch_display;
  if (!d) return;
  // The lock watch's round trips wait until the window library's first pass has mapped the
  // window.
  static int polls = 0;
  if (lock_watch.status == 0 && ++polls > 1)
    lock_watch.status = lock_watch_start(d, lock_watch) ? 1 : -1;
  if (lock_watch.status == 1 && !lock_states_reported) {
    lock_states_reported = true;
    on_locks(lock_watch.states());
  }
  // Nothing to read unless the last idle wait saw input or events are queued already.
  if (!watch_input && XEventsQueued(d, QueuedAlready) == 0) return;
  watch_input = false;
  while (XPending(d) > 0) {
    XEvent ev;
    XNextEvent(d, &ev);
    LockStates before = lock_watch.states();
    if (lock_watch_take(lock_watch, ev)) {
      LockStates now = lock_watch.states();
      if (now.scroll_lock_on != before.scroll_lock_on || now.caps_lock_on != before.caps_lock_on ||
          now.num_lock_on != before.num_lock_on)
        on_locks(now);
      continue;
    }
    if (ev.type == Expose) {
      if (ev.xexpose.window == watched_window && ev.xexpose.count == 0) on_expose();
      continue;
    }
    if (ev.type == DestroyNotify) {
      if (ev.xdestroywindow.window == watched_window) report_lost(true);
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
  gl_input = watch_input = true;
  if (d && XPending(d) > 0) return;  // also sends what is still buffered
  gl_input = false;
  if (key_watch_display && XPending(key_watch_display) > 0) return;
  watch_input = false;
  if (raw_motion_queued()) return;
  pollfd fds[4];
  int n = 0;
  if (d) fds[n++] = {ConnectionNumber(d), POLLIN, 0};
  if (key_watch_display) fds[n++] = {ConnectionNumber(key_watch_display), POLLIN, 0};
  if (raw_motion_connection() >= 0) fds[n++] = {raw_motion_connection(), POLLIN, 0};
  if (wake_fd() >= 0) fds[n++] = {wake_fd(), POLLIN, 0};
  if (poll(fds, nfds_t(n), timeout_ms) > 0) {
    int k = 0;
    if (d && fds[k++].revents != 0) gl_input = true;
    if (key_watch_display && fds[k].revents != 0) watch_input = true;
  }
  uint64_t count;
  if (wake_fd() >= 0) (void)!read(wake_fd(), &count, sizeof count);
}

bool platform_window_events_waiting() {
  Display* d = gl_display;
  return !d || gl_input || XEventsQueued(d, QueuedAlready) > 0;
}
