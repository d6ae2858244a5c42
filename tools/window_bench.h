// What the window benchmarks share: a child process with pipes to its standard input and
// output, the runtime's threads of such a child, a private Xvfb, and the check that what
// they need (Xvfb, xdotool, the probe program) is there.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_util.h"

// True when PROGRAM is an executable file in one of PATH's directories.
inline bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (access(((dir.empty() ? "." : dir) + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// The directory of the program started as ARGV0 ("." when ARGV0 names none).
inline std::string own_directory(const std::string& argv0) {
  size_t slash = argv0.rfind('/');
  return slash == std::string::npos ? "." : argv0.substr(0, slash);
}

// Whether benchmark NAME can run its probe program (PROBE, a path into a build directory):
// when Xvfb, xdotool or the probe is missing, says so in one line with what to do.
inline bool window_bench_ready(const char* name, const std::string& probe) {
  if (!on_path("Xvfb") || !on_path("xdotool")) {
    std::fprintf(stderr, "%s: needs Xvfb and xdotool (apt-get install xvfb xdotool)\n", name);
    return false;
  }
  if (access(probe.c_str(), X_OK) != 0) {
    size_t slash = probe.rfind('/');
    std::string dir = probe.substr(0, slash), target = probe.substr(slash + 1);
    bool build_dir = access((dir + "/build.ninja").c_str(), F_OK) == 0;
    std::fprintf(stderr, "%s: no %s in %s (%s: ninja -C %s %s)\n", name, target.c_str(), dir.c_str(),
                 build_dir ? "build it" : "give the build directory", build_dir ? dir.c_str() : "build",
                 target.c_str());
    return false;
  }
  return true;
}

struct Child {
  pid_t pid = -1;
  FILE* out = nullptr;  // its standard output
  FILE* in = nullptr;   // its standard input
};

// Starts argv[0] (found on PATH) with its standard error sent to /dev/null.
inline Child spawn(const std::vector<std::string>& argv) {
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

// The runtime's threads in the order window, program, timer, display: the process's main
// thread and the threads named so (other threads, a signal watch or the GL driver's, are left
// out). A thread not found gets an entry that names no thread, so its CPU time reads 0.
inline std::vector<std::string> runtime_threads(pid_t pid) {
  std::string base = std::to_string(pid) + "/task/";
  std::vector<std::string> out = {base + std::to_string(pid), base + "-", base + "-", base + "-"};
  const char* names[4] = {"", "program", "timer", "display"};
  std::string dir = "/proc/" + base;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream comm(dir + e->d_name + "/comm");
      std::string name;
      std::getline(comm, name);
      for (int i = 1; i < 4; i++)
        if (name == names[i]) out[i] = base + e->d_name;
    }
    closedir(d);
  }
  return out;
}

// Starts Xvfb on the first free display number in [first, last) and waits for its socket;
// sets display (":N") and returns the server's pid, or -1 when every number is taken.
inline pid_t start_xvfb(std::string& display, unsigned first, unsigned last) {
  for (unsigned n = first; n < last; n++) {
    char sock[64], name[16];
    std::snprintf(sock, sizeof sock, "/tmp/.X11-unix/X%u", n);
    std::snprintf(name, sizeof name, ":%u", n);
    struct stat st;
    if (stat(sock, &st) == 0) continue;
    display = name;
    Child x = spawn({"Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    for (int i = 0; i < 100 && stat(sock, &st) != 0; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return x.pid;
  }
  return -1;
}

// CPU time of a process (all its threads) or of one of its threads ("PID/task/TID"), in
// seconds: the scheduler's nanosecond run times (schedstat), which the clock-tick counts of
// /proc/PID/stat would round to 10 ms.
inline double cpu_seconds(const std::string& proc) {
  auto run_ns = [](const std::string& task) -> double {
    std::ifstream f("/proc/" + task + "/schedstat");
    double ns = 0;
    return f >> ns ? ns : 0;  // 0 when the thread has gone
  };
  if (proc.find("/task/") != std::string::npos) return run_ns(proc) * 1e-9;
  double total = 0;
  if (DIR* tasks = opendir(("/proc/" + proc + "/task").c_str())) {
    while (dirent* e = readdir(tasks))
      if (e->d_name[0] != '.') total += run_ns(proc + "/task/" + e->d_name);
    closedir(tasks);
  }
  return total * 1e-9;
}
inline double cpu_seconds(pid_t pid) { return cpu_seconds(std::to_string(pid)); }
