// Inside the X11 backend: the raw-motion connection, which the window thread's idle wait
// listens to as well, and the rule that a broken connection never ends the process from
// inside the X library.
#pragma once
#include <X11/Xlib.h>

#include "platform/platform_keys.h"

void x11_keep_process(Display* d);  // every connection the backend opens

int raw_motion_connection();  // its file descriptor, -1 before the watch started
bool raw_motion_queued();     // events already read from it and not yet handled

// Lock states kept from the server's XKB notifications on one connection.
struct LockWatch {
  int status = 0;  // 0 not started, 1 watching, -1 the server sends no notifications
  int xkb_event = 0;
  unsigned locked_mods = 0, indicators = 0;
  unsigned scroll_bit = 0, num_mask = 0;
  LockStates states() const;
};
// Asks the server for lock notifications on d and reads the states they start from; false
// when the server has no keyboard extension.
bool lock_watch_start(Display* d, LockWatch& watch);
// Takes a lock notification into the watch; false for any other event.
bool lock_watch_take(LockWatch& watch, const XEvent& ev);
