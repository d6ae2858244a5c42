// What the benchmarks and generators share: the CPU time of the calling thread, so that other
// load on the machine does not count against the code measured, and the answer to -h.
#pragma once
#include <time.h>

#include <cstdio>
#include <cstring>

inline double cpu_seconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// When the first argument is -h or --help, prints USAGE (its first line "usage: NAME [ARGS]",
// then what the command does) and returns true: the caller returns 0.
inline bool asks_for_help(int argc, char** argv, const char* usage) {
  if (argc < 2 || (std::strcmp(argv[1], "-h") != 0 && std::strcmp(argv[1], "--help") != 0))
    return false;
  std::fputs(usage, stdout);
  return true;
}
