// What the probe programs share: the steady clock in nanoseconds, and one line at a time on
// standard output, flushed at once so that a test sees it without delay.
#pragma once
#include <chrono>
#include <cstdio>
#include <string>

inline long long now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}
