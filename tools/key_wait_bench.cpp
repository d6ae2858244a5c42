// Benchmark: what a program waiting for a key costs, and how fast it sees a key. Starts a
// private Xvfb, runs window_key_probe (tests/window) in each waiting mode, measures the
// whole process's CPU use from /proc over 10 s of waiting, then sends keys with xdotool
// and measures the time until the program has the key.
//   poll   an INKEY$ polling loop (the runtime's INKEY$, which rests between empty polls)
//   end    END's wait for a key
//   spin   for comparison: a polling loop that only yields between empty polls
// Usage: key_wait_bench [DIR-OF-window_key_probe] [seconds]
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace {

using Clock = std::chrono::steady_clock;

long long now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

struct Child {
  pid_t pid = -1;
  FILE* out = nullptr;  // its standard output
  FILE* in = nullptr;   // its standard input
};

Child spawn(const std::vector<std::string>& argv) {
  int to_child[2], from_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(to_child[0], 0);
    dup2(from_child[1], 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(to_child[1]);
    close(from_child[0]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);
  return {pid, fdopen(from_child[0], "r"), fdopen(to_child[1], "w")};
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

// utime + stime of a process, in seconds.
double cpu_seconds(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::istringstream rest(all.substr(all.rfind(')') + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; i++) {
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) stime = std::atoll(field.c_str());
  }
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

pid_t start_xvfb(std::string& display) {
  for (int n = 140; n < 200; n++) {
    std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
    struct stat st;
    if (stat(sock.c_str(), &st) == 0) continue;
    display = ":" + std::to_string(n);
    Child x = spawn({"Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    for (int i = 0; i < 100 && stat(sock.c_str(), &st) != 0; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return x.pid;
  }
  return -1;
}

struct Result {
  double cpu_percent = -1;
  std::vector<double> latency_ms;
};

Result measure(const std::string& probe, const std::string& mode, int seconds, int keys) {
  Result r;
  Child p = spawn({probe, mode});
  if (read_line(p.out) != "ready") return r;
  std::string wid = run_output("xdotool search --sync --name '^Untitled$' 2>/dev/null | head -1");
  std::system(("xdotool windowfocus --sync " + wid + " 2>/dev/null").c_str());
  std::this_thread::sleep_for(std::chrono::seconds(2));  // first frames, window settled
  double c0 = cpu_seconds(p.pid);
  auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  double c1 = cpu_seconds(p.pid);
  double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  r.cpu_percent = 100 * (c1 - c0) / wall;
  Child xdo = spawn({"xdotool", "-"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // xdotool connected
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
    r.latency_ms.push_back(double(std::atoll(line.c_str() + 5) - sent) / 1e6);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::fclose(xdo.in);
  waitpid(xdo.pid, nullptr, 0);
  kill(p.pid, SIGTERM);
  waitpid(p.pid, nullptr, 0);
  return r;
}

void report(const std::string& mode, const Result& r) {
  std::vector<double> l = r.latency_ms;
  std::sort(l.begin(), l.end());
  std::printf("%-5s cpu %6.2f %% of one core", mode.c_str(), r.cpu_percent);
  if (l.empty()) std::printf("   latency: no key seen\n");
  else
    std::printf("   key latency (%zu keys) median %.2f ms, max %.2f ms\n", l.size(), l[l.size() / 2],
                l.back());
}

}  // namespace

int main(int argc, char** argv) {
  std::string self = argv[0];
  std::string dir = argc > 1 ? argv[1] : self.substr(0, self.rfind('/') + 1);
  int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  std::string probe = dir + "/window_key_probe";
  std::string display;
  pid_t xvfb = start_xvfb(display);
  if (xvfb < 0) {
    std::fprintf(stderr, "no free X display\n");
    return 1;
  }
  setenv("DISPLAY", display.c_str(), 1);
  std::printf("waiting %d s per mode on Xvfb %s\n", seconds, display.c_str());
  for (const char* mode : {"poll", "end", "spin"}) report(mode, measure(probe, mode, seconds, 20));
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
  return 0;
}
