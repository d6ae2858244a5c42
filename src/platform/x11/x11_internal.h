// Inside the X11 backend: the raw-motion connection, which the window thread's idle wait
// listens to as well, and the rule that a broken connection never ends the process from
// inside the X library.
#pragma once
#include <X11/Xlib.h>

void x11_keep_process(Display* d);  // every connection the backend opens

int raw_motion_connection();  // its file descriptor, -1 before the watch started
bool raw_motion_queued();     // events already read from it and not yet handled
