// Threads, waits, the millisecond clock and calendar time on Linux.
#include "platform/platform_threads.h"

#include <linux/futex.h>
#include <linux/membarrier.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

// The monotonic instant the process started (taken during static initialisation).
const std::chrono::steady_clock::time_point process_start = std::chrono::steady_clock::now();

// Null means the real clock; release and acquire make a clock installed by a test visible to every
// reader.
std::atomic<int64_t (*)()> replacement_clock{nullptr};

int64_t real_ms_tick() {
  auto d = std::chrono::steady_clock::now() - process_start;
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

}  // namespace

void platform_start_thread(void (*entry)(), const char* name) {
  std::thread t(entry);
  if (name) pthread_setname_np(t.native_handle(), name);
  t.detach();
}

void platform_sleep_ms(int ms) {
  if (ms <= 0) {
    sched_yield();
    return;
  }
  // For example, 1500 ms gives {1, 500000000}. nanosleep writes the time still left into ts, so an
  // interrupted sleep resumes for the remainder instead of starting over.
  timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void platform_wait_word(const std::atomic<uint32_t>& word, uint32_t seen, int timeout_ms) {
  static_assert(sizeof(std::atomic<uint32_t>) == 4);
  // A negative timeout passes null to the kernel, which then waits without a limit.
  timespec ts{timeout_ms / 1000, long(timeout_ms % 1000) * 1000000L};
  // The kernel sleeps only if the word still holds `seen`, so a wake that comes between the
  // caller's check and this call is not lost.
  syscall(SYS_futex, reinterpret_cast<const uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen,
          timeout_ms < 0 ? nullptr : &ts, nullptr, 0);
}

void platform_wake_word(const std::atomic<uint32_t>& word) {
  // INT32_MAX as the count wakes all waiters, not just one.
  syscall(SYS_futex, reinterpret_cast<const uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT32_MAX,
          nullptr, nullptr, 0);
}

bool platform_barrier_all_threads() {
  // Registration is tried once, on the first call; if it fails, every later call returns false
  // without asking again.
  static const bool registered =
      syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
  return registered && syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0;
}

int64_t platform_real_ms() { return real_ms_tick(); }

int64_t platform_ms_tick() {
  auto clock = replacement_clock.load(std::memory_order_acquire);
  return clock ? clock() : real_ms_tick();
}

void platform_set_clock(int64_t (*clock)()) {
  replacement_clock.store(clock, std::memory_order_release);
}

int64_t platform_calendar_time() {
  time_t t = time(nullptr);
  return t == time_t(-1) ? -1 : int64_t(t);
}

int64_t platform_calendar_time_ms() {
  timespec ts;
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return -1;
  // For example, tv_sec 2 and tv_nsec 345678901 give 2345 ms, with the sub-millisecond part
  // dropped.
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool platform_local_time(int64_t t, int* hours, int* minutes, int* seconds) {
  time_t tt = time_t(t);
  tm parts;
  // localtime_r fills the local parts rather than a shared static buffer, so threads can call this
  // together; on failure the outputs are left untouched.
  if (localtime_r(&tt, &parts) == nullptr) return false;
  *hours = parts.tm_hour;
  *minutes = parts.tm_min;
  *seconds = parts.tm_sec;
  return true;
}
