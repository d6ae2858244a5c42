// What the benchmarks share: the CPU time of the calling thread, so that other load on the
// machine does not count against the code measured.
#pragma once
#include <time.h>

inline double cpu_seconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
