// Measures launch to mapped window: starts PROGRAM, waits for a window titled "Untitled"
// to be mapped on the screen, prints the milliseconds from the launch, then asks the
// window to close and prints the program's exit code.
//   launch_timer PROGRAM [ARGS...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "wm_close.h"

extern char** environ;

namespace {

bool titled_untitled(Display* d, Window w) {
  char* name = nullptr;
  bool match = XFetchName(d, w, &name) && name && std::strcmp(name, "Untitled") == 0;
  if (name) XFree(name);
  return match;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawn(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) return 1;
  Window mapped = 0;
  while (!mapped) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type == MapNotify && titled_untitled(d, ev.xmap.window)) mapped = ev.xmap.window;
  }
  auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("mapped %.1f ms\n", ms);
  send_wm_close(d, mapped);
  int status = 0;
  waitpid(pid, &status, 0);
  std::printf("exit %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  XCloseDisplay(d);
  return 0;
}
