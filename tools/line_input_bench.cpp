// Benchmark of line input (INPUT, LINE INPUT).
//  1. In this process, headless: a line typed to 255 bytes on a 640 x 480 page where every
//     accepted key is followed by one that is taken back (a comma beyond the last variable),
//     so each of those costs the redraw of the whole line from the page snapshot. Reports
//     the program-thread CPU time per key (target: under 1 ms), on SCREEN 12 and, for
//     comparison, on a 32-bit page.
//  2. In a private Xvfb, window_input_probe (tests/window) waiting in LINE INPUT: the whole
//     process's CPU use over the waiting time (target: at most 1 % of one core), then keys
//     sent with xdotool and the time from the key layer having each key to its echo on the
//     page (target: 5 ms, median and maximum).
// Usage: see USAGE.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "input/line_input.h"
#include "input/line_input_internal.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "strings/strings.h"
#include "window_bench.h"

namespace {

const char USAGE[] =
    "usage: line_input_bench [DIR-OF-window_input_probe] [seconds]\n"
    "INPUT's program-thread time per key with a take-back on every key (headless), then in a\n"
    "private Xvfb the whole-process CPU while waiting in LINE INPUT for SECONDS (default 10)\n"
    "and the echo latency of keys sent with xdotool. DIR defaults to this program's directory.\n";

// ---- 1. Program-thread time per key -----------------------------------------------------------

double thread_cpu_ms() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct KeyCosts {
  std::vector<double> accepted, taken_back;
};

KeyCosts type_line_with_take_backs() {
  KeyCosts k;
  RtString* target = string_new(0, 0);
  uint32_t mark = string_mark();
  print_text(string_literal("? "), 0);
  string_cleanup(mark, 0);
  input_item(1, TYPE_STRING, target);
  LineInputCall call;
  if (!line_input_start(call, 1)) return k;
  for (int i = 0; i < 255; i++) {
    double t0 = thread_cpu_ms();
    line_input_key(call, uint8_t('a' + i % 26));
    double t1 = thread_cpu_ms();
    line_input_key(call, uint8_t(','));
    double t2 = thread_cpu_ms();
    string_cleanup(call.mark, 0);
    k.accepted.push_back(t1 - t0);
    k.taken_back.push_back(t2 - t1);
  }
  if (call.accepted.size() != 255) std::printf("  (line has %zu bytes, not 255)\n", call.accepted.size());
  line_input_end(call, 1);
  string_free(target);
  return k;
}

void report_costs(const char* page, KeyCosts k) {
  auto stats = [](std::vector<double> v, const char* what) {
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    std::printf("  %-11s %3zu keys: mean %.3f ms, median %.3f ms, max %.3f ms\n", what, v.size(),
                sum / double(v.size()), v[v.size() / 2], v.back());
  };
  std::printf("%s, program-thread CPU per key (line grows to 255 bytes):\n", page);
  stats(k.accepted, "accepted");
  stats(k.taken_back, "taken back");
  // The longest lines: the last 32 take-backs redraw 223 to 254 bytes.
  std::vector<double> last(k.taken_back.end() - 32, k.taken_back.end());
  stats(last, "longest");
}

void bench_keys() {
  strings_startup();
  screen_startup();
  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  type_line_with_take_backs();  // warm-up
  CLS(0, 0, 0);
  report_costs("SCREEN 12 (640 x 480, 16 colours)", type_line_with_take_backs());
  int32_t image = image_create(640, 480, 32, IMAGE_MODE_GIVEN);
  select_dest(image);
  report_costs("32-bit 640 x 480 image", type_line_with_take_backs());
  select_dest(0);
  image_free(image, IMAGE_GIVEN);
}

// ---- 2. The window: CPU while waiting, echo latency ----------------------------------------

// One line of the child's output; empty after timeout_ms without one.
std::string read_line(FILE* f, int timeout_ms) {
  pollfd p{fileno(f), POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return "";
  char buf[256];
  if (!std::fgets(buf, sizeof buf, f)) return "";
  std::string s = buf;
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

std::string run_output(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "";
  char buf[256];
  std::string s = std::fgets(buf, sizeof buf, p) ? buf : "";
  pclose(p);
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

void bench_window(const std::string& probe, int seconds) {
  std::string display;
  pid_t xvfb = start_xvfb(display, 160, 220);
  if (xvfb < 0) {
    std::printf("window: no free X display\n");
    return;
  }
  setenv("DISPLAY", display.c_str(), 1);
  Child p = spawn({probe});
  if (read_line(p.out, 10000) != "ready") {
    std::printf("window: %s did not start\n", probe.c_str());
  } else {
    std::string wid = run_output("xdotool search --sync --name '^Untitled$' 2>/dev/null | head -1");
    std::system(("xdotool windowfocus --sync " + wid + " 2>/dev/null").c_str());
    std::this_thread::sleep_for(std::chrono::seconds(2));  // first frames, window settled

    std::vector<std::string> threads = runtime_threads(p.pid);
    std::vector<double> t0;
    for (const std::string& t : threads) t0.push_back(cpu_seconds(t));
    double c0 = cpu_seconds(std::to_string(p.pid));
    auto w0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    double c1 = cpu_seconds(std::to_string(p.pid));
    std::printf("waiting in INPUT for %d s on Xvfb %s: whole process %.2f %% of one core (", seconds,
                display.c_str(), 100 * (c1 - c0) / wall);
    const char* names[4] = {"window", "program", "timer", "display"};
    for (size_t i = 0; i < threads.size(); i++)
      std::printf("%s%s %.2f", i ? ", " : "", names[i], 100 * (cpu_seconds(threads[i]) - t0[i]) / wall);
    std::printf(")\n");

    std::fprintf(p.in, "arm\n");  // the probe's echo watcher starts polling
    std::fflush(p.in);
    Child xdo = spawn({"xdotool", "-"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::fprintf(xdo.in, "key shift\n");  // xdotool fetches its keyboard map on the first key
    std::fflush(xdo.in);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<double> echo_ms;
    for (int i = 0; i < 40; i++) {
      std::fprintf(xdo.in, "key %c\n", 'a' + i % 26);
      std::fflush(xdo.in);
      std::string line = read_line(p.out, 2000);
      long long arrived = 0, shown = 0;
      if (std::sscanf(line.c_str(), "echo %lld %lld", &arrived, &shown) == 2)
        echo_ms.push_back(double(shown - arrived) / 1e6);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::fclose(xdo.in);
    waitpid(xdo.pid, nullptr, 0);
    std::sort(echo_ms.begin(), echo_ms.end());
    if (echo_ms.empty()) std::printf("echo: no key was echoed\n");
    else
      std::printf("echo after the key layer had the key (%zu of 40 keys): median %.3f ms, max %.3f ms\n",
                  echo_ms.size(), echo_ms[echo_ms.size() / 2], echo_ms.back());
  }
  kill(p.pid, SIGTERM);
  waitpid(p.pid, nullptr, 0);
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (asks_for_help(argc, argv, USAGE)) return 0;
  std::string dir = argc > 1 ? argv[1] : own_directory(argv[0]);
  int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  std::string probe = dir + "/window_input_probe";
  if (!window_bench_ready("line_input_bench", probe)) return 1;
  bench_keys();
  bench_window(probe, seconds);
  return 0;
}
