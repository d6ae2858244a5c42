// Sends a window manager's close request (WM_PROTOCOLS / WM_DELETE_WINDOW) to a window,
// as the close button of a desktop would.  Usage: send_close WINDOW-ID
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

#include "wm_close.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  Window w = Window(std::strtoul(argv[1], nullptr, 0));
  send_wm_close(d, w);
  XCloseDisplay(d);
  return 0;
}
