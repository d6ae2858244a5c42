// Inside the X11 backend: the raw-motion connection, which the window thread's idle wait
// listens to as well.
#pragma once

int raw_motion_connection();  // its file descriptor, -1 before the watch started
bool raw_motion_queued();     // events already read from it and not yet handled
