// Threads, waits and clocks. Tests may replace the clock.
#pragma once
#include <atomic>
#include <cstdint>

// Detached, default stack, no argument; `name` (up to 15 characters) shows in the system's
// thread lists.
void platform_start_thread(void (*entry)(), const char* name = nullptr);
void platform_sleep_ms(int ms);
// Sleeps while `word` holds `seen`, until platform_wake_word on it, or for timeout_ms (-1:
// no limit). May return early; the caller looks again. Both are async-signal-safe.
void platform_wait_word(const std::atomic<uint32_t>& word, uint32_t seen, int timeout_ms);
void platform_wake_word(const std::atomic<uint32_t>& word);  // wakes every waiter
// A full memory barrier on every thread of the process, so that what any thread stored
// before its next load is visible once this returns (the other threads need no fence of
// their own). False when the system cannot do it.
bool platform_barrier_all_threads();
// Milliseconds of the monotonic clock, never the replacement clock of the tests.
int64_t platform_real_ms();                // 0 yields the processor

// Clock: milliseconds since the process started (monotonic, never CPU time).
int64_t platform_ms_tick();
// Tests install a replacement clock; nullptr restores the real one.
void platform_set_clock(int64_t (*clock)());

// Calendar time in seconds (-1 if unavailable) and the local time of day of a calendar time.
int64_t platform_calendar_time();
int64_t platform_calendar_time_ms();          // the same in milliseconds
bool platform_local_time(int64_t t, int* hours, int* minutes, int* seconds);
