// The pointer over our window: raw relative movement from the X Input extension (version 2),
// and warping the pointer to a point of the window.
//
// Raw motion events come from the pointing devices themselves, before acceleration and
// whether the pointer moved or not (at the edge of the screen a mouse still reports them).
// The server sends them for the whole screen; movement is passed on only while the pointer
// is over our window, which the same connection follows through enter and leave events.
// Relative devices (mice, the test extension's pointer) report movement as it is; absolute
// ones (tablets, the pointers of virtual machines) report positions, whose differences are
// the movement. Warps and absolute moves of the test extension are not device movement and
// report none.
#include "platform/platform_window.h"
#include "platform/x11/x11_internal.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// ---- The window the pointer refers to (any thread, under window_lock) ----
std::mutex window_lock;
std::string display_name;
bool display_named = false;
unsigned long pointer_window = 0;

// ---- The warping connection (any thread, under warp_lock) ----
std::mutex warp_lock;
Display* warp_display = nullptr;
bool warp_open_failed = false;

// ---- The raw-motion watch (window thread only) ----
Display* raw_display = nullptr;
int raw_status = 0;  // 0 not started, 1 watching, -1 unavailable (not retried)
int xi_opcode = 0;
bool pointer_inside = false;
unsigned long watched = 0;

// Per source device: whether its x and y axes are absolute, and their last positions.
// Learnt for every device at once when the watch starts and whenever the device list
// changes (asking for one device that has just gone would be an X error); a device not
// (yet) known counts as relative.
constexpr int DEVICE_IDS = 256;
struct DeviceAxes {
  bool absolute[2];
  bool have_last[2];
  double last[2];
};
DeviceAxes devices[DEVICE_IDS];
double carried[2];  // fractions of a pixel not yet reported

void learn_devices() {
  for (DeviceAxes& d : devices) d = DeviceAxes{};
  int count = 0;
  XIDeviceInfo* info = XIQueryDevice(raw_display, XIAllDevices, &count);
  if (!info) return;
  for (int i = 0; i < count; i++) {
    int id = info[i].deviceid;
    if (id < 0 || id >= DEVICE_IDS) continue;
    for (int c = 0; c < info[i].num_classes; c++) {
      if (info[i].classes[c]->type != XIValuatorClass) continue;
      auto* v = reinterpret_cast<XIValuatorClassInfo*>(info[i].classes[c]);
      if (v->number == 0 || v->number == 1) devices[id].absolute[v->number] = v->mode == XIModeAbsolute;
    }
  }
  XIFreeDeviceInfo(info);
}

// The whole pixels of movement carried on one axis; the fraction stays for the next event.
int take_pixels(int axis, double movement) {
  carried[axis] += movement;
  double whole = std::trunc(carried[axis]);
  carried[axis] -= whole;
  return int(std::clamp(whole, -32767.0, 32767.0));
}

void raw_event(const XIRawEvent* ev, void (*on_move)(int dx, int dy)) {
  int id = ev->sourceid;
  if (id < 0 || id >= DEVICE_IDS) return;
  DeviceAxes& d = devices[id];
  double movement[2] = {0, 0};
  const double* value = ev->raw_values;
  for (int axis = 0; axis < ev->valuators.mask_len * 8; axis++) {
    if (!XIMaskIsSet(ev->valuators.mask, axis)) continue;
    double v = *value++;
    if (axis > 1 || !std::isfinite(v)) continue;
    if (!d.absolute[axis]) {
      movement[axis] = v;
    } else {
      if (d.have_last[axis]) movement[axis] = v - d.last[axis];
      d.last[axis] = v;
      d.have_last[axis] = true;
    }
  }
  if (!pointer_inside) return;
  int dx = take_pixels(0, movement[0]);
  int dy = take_pixels(1, movement[1]);
  if (dx != 0 || dy != 0) on_move(dx, dy);
}

// Whether the pointer is over `window` now.
bool pointer_over(Display* d, Window window) {
  Window root, child;
  int root_x, root_y, x, y;
  unsigned mask;
  if (!XQueryPointer(d, window, &root, &child, &root_x, &root_y, &x, &y, &mask)) return false;
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, window, &a)) return false;
  return x >= 0 && y >= 0 && x < a.width && y < a.height;
}

// Enter and leave events of the window the pointer refers to now.
void watch_crossings(Window window) {
  // The window left behind is not deselected: it may be gone (a full-screen window), and
  // crossings of any other window are ignored.
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
  XISetMask(bits, XI_Enter);
  XISetMask(bits, XI_Leave);
  XISelectEvents(raw_display, window, &mask, 1);
  watched = window;
  pointer_inside = pointer_over(raw_display, window);
}

unsigned long current_window() {
  std::lock_guard<std::mutex> hold(window_lock);
  return pointer_window;
}

bool start_raw_watch() {
  std::string name;
  {
    std::lock_guard<std::mutex> hold(window_lock);
    if (!display_named || pointer_window == 0) return false;
    name = display_name;
  }
  raw_display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
  x11_keep_process(raw_display);
  if (!raw_display) return false;
  int event, error;
  int major = 2, minor = 2;
  if (!XQueryExtension(raw_display, "XInputExtension", &xi_opcode, &event, &error) ||
      XIQueryVersion(raw_display, &major, &minor) != Success || major < 2) {
    XCloseDisplay(raw_display);
    raw_display = nullptr;
    return false;
  }
  // Raw motion from the master pointers only: each carries its slave device as the source,
  // and the slave's own copy of the event would count the movement twice. Changes of the
  // device list can only be asked for from all devices.
  unsigned char raw_bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(raw_bits, XI_RawMotion);
  unsigned char hierarchy_bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(hierarchy_bits, XI_HierarchyChanged);
  XIEventMask root_masks[2] = {{XIAllMasterDevices, int(sizeof raw_bits), raw_bits},
                               {XIAllDevices, int(sizeof hierarchy_bits), hierarchy_bits}};
  XISelectEvents(raw_display, DefaultRootWindow(raw_display), root_masks, 2);
  learn_devices();
  carried[0] = carried[1] = 0;
  watched = 0;
  watch_crossings(Window(current_window()));
  XFlush(raw_display);
  return true;
}

}  // namespace

void platform_pointer_follow_gl_window() {
  Display* d = glXGetCurrentDisplay();
  GLXDrawable window = glXGetCurrentDrawable();
  if (!d || window == 0) return;
  std::lock_guard<std::mutex> hold(window_lock);
  display_name = DisplayString(d);
  display_named = true;
  pointer_window = window;
}

bool platform_raw_motion_start() {
  if (raw_status == 0) raw_status = start_raw_watch() ? 1 : -1;
  return raw_status == 1;
}

void platform_poll_raw_motion(void (*on_move)(int dx, int dy)) {
  Display* d = raw_display;
  if (!d) return;
  unsigned long window = current_window();
  if (window != 0 && window != watched) watch_crossings(Window(window));  // full screen in or out
  while (XPending(d) > 0) {
    XEvent ev;
    XNextEvent(d, &ev);
    XGenericEventCookie* cookie = &ev.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != xi_opcode) continue;
    if (!XGetEventData(d, cookie)) continue;
    switch (cookie->evtype) {
      case XI_RawMotion:
        raw_event(static_cast<XIRawEvent*>(cookie->data), on_move);
        break;
      case XI_Enter:
      case XI_Leave: {
        auto* crossing = static_cast<XIEnterEvent*>(cookie->data);
        if (crossing->event == Window(watched) && crossing->detail != XINotifyInferior)
          pointer_inside = cookie->evtype == XI_Enter;
        break;
      }
      case XI_HierarchyChanged:
        learn_devices();
        break;
    }
    XFreeEventData(d, cookie);
  }
}

int raw_motion_connection() { return raw_display ? ConnectionNumber(raw_display) : -1; }

bool raw_motion_queued() { return raw_display && XPending(raw_display) > 0; }

bool platform_warp_pointer(int x, int y) {
  std::string name;
  unsigned long window;
  {
    std::lock_guard<std::mutex> hold(window_lock);
    if (!display_named || pointer_window == 0) return false;
    name = display_name;
    window = pointer_window;
  }
  std::lock_guard<std::mutex> hold(warp_lock);
  if (!warp_display && !warp_open_failed) {
    warp_display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    x11_keep_process(warp_display);
    warp_open_failed = warp_display == nullptr;
  }
  if (!warp_display) return false;
  XWarpPointer(warp_display, None, Window(window), 0, 0, 0, 0, x, y);
  XSync(warp_display, False);
  return true;
}
