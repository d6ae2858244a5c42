// Benchmark: what a program waiting for a key costs, and how fast it sees a key. Starts a
// private Xvfb, runs window_key_probe (tests/window) in each waiting mode, measures the
// whole process's CPU use from /proc over 10 s of waiting, then sends keys with xdotool
// and measures the time until the program has the key.
//   poll   an INKEY$ polling loop (the runtime's INKEY$, which rests between empty polls)
//   end    END's wait for a key
//   spin   for comparison: a polling loop that only yields between empty polls
// and how late ON TIMER handlers run while the program polls INKEY$ (a 0.137 s timer, 30
// events: median and worst lateness against each event's time). Usage: see USAGE.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

#include "window_bench.h"

namespace {

const char USAGE[] =
    "usage: key_wait_bench [DIR-OF-window_key_probe] [seconds]\n"
    "In a private Xvfb: whole-process CPU of a program waiting for a key (INKEY$ loop, END's\n"
    "wait, a spinning loop) over SECONDS (default 10) each, key latency from xdotool, and the\n"
    "lateness of ON TIMER events while polling. DIR defaults to this program's directory.\n";

using Clock = std::chrono::steady_clock;

long long now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

std::string read_line(FILE* f) {
  char buf[256];
  if (!f || !std::fgets(buf, sizeof buf, f)) return "";
  std::string s = buf;
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

std::string run_output(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "";
  std::string s = read_line(p);
  pclose(p);
  return s;
}

struct Result {
  double cpu_percent = -1;
  std::vector<double> thread_percent;  // window, program, timer, display
  std::vector<double> latency_ms;
  std::vector<double> runtime_ms;  // END only: from the key layer having the key to END's end
};

void measure_cpu(pid_t pid, int seconds, Result& r) {
  std::vector<std::string> threads = runtime_threads(pid);
  std::vector<double> t_start;
  for (const std::string& t : threads) t_start.push_back(cpu_seconds(t));
  double c0 = cpu_seconds(pid);
  auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  double c1 = cpu_seconds(pid);
  double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  r.cpu_percent = 100 * (c1 - c0) / wall;
  for (size_t i = 0; i < threads.size(); i++)
    r.thread_percent.push_back(100 * (cpu_seconds(threads[i]) - t_start[i]) / wall);
}

void send_keys(const Child& p, const std::string& mode, int keys, Result& r) {
  Child xdo = spawn({"xdotool", "-"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // xdotool connected
  // xdotool's first key also fetches the keyboard map (a few ms of its own): a Shift press,
  // which ends no wait, takes that cost out of the measured keys.
  std::fprintf(xdo.in, "key shift\n");
  std::fflush(xdo.in);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  if (mode == "end") {
    std::fprintf(p.in, "arm\n");
    std::fflush(p.in);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    keys = 1;
  }
  for (int i = 0; i < keys; i++) {
    long long sent = now_ns();
    std::fprintf(xdo.in, "key a\n");
    std::fflush(xdo.in);
    std::string line = read_line(p.out);
    if (line.rfind("seen ", 0) != 0) break;
    char* rest = nullptr;
    long long seen = std::strtoll(line.c_str() + 5, &rest, 10);
    r.latency_ms.push_back(double(seen - sent) / 1e6);
    if (rest && *rest == ' ') r.runtime_ms.push_back(double(seen - std::atoll(rest + 1)) / 1e6);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::fclose(xdo.in);
  waitpid(xdo.pid, nullptr, 0);
}

Result measure(const std::string& probe, const std::string& mode, int seconds, int keys) {
  Result r;
  Child p = spawn({probe, mode});
  if (read_line(p.out) != "ready") return r;
  std::string wid = run_output("xdotool search --sync --name '^Untitled$' 2>/dev/null | head -1");
  std::system(("xdotool windowfocus --sync " + wid + " 2>/dev/null").c_str());
  std::this_thread::sleep_for(std::chrono::seconds(2));  // first frames, window settled
  if (seconds > 0) measure_cpu(p.pid, seconds, r);
  send_keys(p, mode, keys, r);
  kill(p.pid, SIGTERM);
  waitpid(p.pid, nullptr, 0);
  return r;
}

// Lateness of 30 timer events while the probe polls INKEY$, in ms, sorted.
std::vector<double> measure_timer(const std::string& probe) {
  std::vector<double> late;
  Child p = spawn({probe, "timer"});
  if (read_line(p.out) != "ready") return late;
  for (std::string line = read_line(p.out); line.rfind("late ", 0) == 0; line = read_line(p.out))
    late.push_back(std::atof(line.c_str() + 5));
  kill(p.pid, SIGTERM);
  waitpid(p.pid, nullptr, 0);
  std::sort(late.begin(), late.end());
  return late;
}

void report(const std::string& mode, const Result& r) {
  std::vector<double> l = r.latency_ms;
  std::sort(l.begin(), l.end());
  std::printf("%-5s cpu %6.2f %% of one core", mode.c_str(), r.cpu_percent);
  const char* names[4] = {"window", "program", "timer", "display"};
  std::printf(" (");
  for (size_t i = 0; i < r.thread_percent.size(); i++)
    std::printf("%s%s %.2f", i ? ", " : "", names[i], r.thread_percent[i]);
  std::printf(")");
  if (l.empty()) {
    std::printf("   latency: no key seen\n");
    return;
  }
  std::printf("   key latency (%zu keys) median %.2f ms, max %.2f ms", l.size(), l[l.size() / 2],
              l.back());
  if (!r.runtime_ms.empty())
    std::printf("; after the key layer had it max %.2f ms",
                *std::max_element(r.runtime_ms.begin(), r.runtime_ms.end()));
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (asks_for_help(argc, argv, USAGE)) return 0;
  std::string dir = argc > 1 ? argv[1] : own_directory(argv[0]);
  int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  std::string probe = dir + "/window_key_probe";
  if (!window_bench_ready("key_wait_bench", probe)) return 1;
  std::string display;
  pid_t xvfb = start_xvfb(display, 140, 200);
  if (xvfb < 0) {
    std::fprintf(stderr, "no free X display\n");
    return 1;
  }
  setenv("DISPLAY", display.c_str(), 1);
  std::printf("waiting %d s per mode on Xvfb %s\n", seconds, display.c_str());
  report("poll", measure(probe, "poll", seconds, 20));
  // END takes one key and ends: one run gives the CPU figure, ten runs the latencies.
  Result end = measure(probe, "end", seconds, 1);
  for (int run = 0; run < 9; run++) {
    Result more = measure(probe, "end", 0, 1);
    end.latency_ms.insert(end.latency_ms.end(), more.latency_ms.begin(), more.latency_ms.end());
    end.runtime_ms.insert(end.runtime_ms.end(), more.runtime_ms.begin(), more.runtime_ms.end());
  }
  report("end", end);
  report("spin", measure(probe, "spin", seconds, 20));
  std::vector<double> late = measure_timer(probe);
  if (late.empty())
    std::printf("timer lateness: no event seen\n");
  else
    std::printf("timer lateness while polling INKEY$ (0.137 s timer, %zu events) median %.2f ms, "
                "worst %.2f ms\n",
                late.size(), late[late.size() / 2], late.back());
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
  return 0;
}
