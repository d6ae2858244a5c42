// Measures launch to mapped window: starts PROGRAM, waits for a window titled "Untitled"
// to be mapped on the screen, prints the milliseconds from the launch, then asks the
// window to close and prints the program's exit code. Arguments: see USAGE.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../../tools/bench_util.h"
#include "wm_close.h"

extern char** environ;

namespace {

const char USAGE[] =
    "usage: window_launch_timer PROGRAM [ARGS...]\n"
    "Starts PROGRAM on $DISPLAY, prints \"mapped MS ms\" when its window titled\n"
    "\"Untitled\" is mapped, then closes the window and prints \"exit CODE\" (its status).\n";

bool titled_untitled(Display* d, Window w) {
  char* name = nullptr;
  bool match = XFetchName(d, w, &name) && name && std::strcmp(name, "Untitled") == 0;
  if (name) XFree(name);
  return match;
}

}  // namespace

int main(int argc, char** argv) {
  if (asks_for_help(argc, argv, USAGE)) return 0;
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_launch_timer PROGRAM [ARGS...] (-h tells more)\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
      std::fprintf(stderr, "window_launch_timer: DISPLAY is not set (start Xvfb, set DISPLAY)\n");
    else
      std::fprintf(stderr, "window_launch_timer: cannot open the display %s (no X server)\n", name);
    return 1;
  }
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (int error = posix_spawn(&pid, argv[1], nullptr, nullptr, argv + 1, environ); error != 0) {
    std::fprintf(stderr, "window_launch_timer: cannot start %s: %s\n", argv[1],
                 std::strerror(error));
    return 1;
  }
  // Waits for the window, looking every 100 ms whether the program has ended without one.
  Window mapped = 0;
  int status = 0;
  while (!mapped) {
    if (!XPending(d)) {
      pollfd x = {ConnectionNumber(d), POLLIN, 0};
      if (poll(&x, 1, 100) == 0 && waitpid(pid, &status, WNOHANG) == pid) {
        std::fprintf(stderr, "window_launch_timer: %s ended (status %d) without a window\n",
                     argv[1], WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return 1;
      }
      continue;
    }
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type == MapNotify && titled_untitled(d, ev.xmap.window)) mapped = ev.xmap.window;
  }
  auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("mapped %.1f ms\n", ms);
  send_wm_close(d, mapped);
  waitpid(pid, &status, 0);
  std::printf("exit %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  XCloseDisplay(d);
  return 0;
}
