// Threads, waits and clocks. Tests may replace the clock.
#pragma once
#include <cstdint>

// Detached, default stack, no argument; `name` (up to 15 characters) shows in the system's
// thread lists.
void platform_start_thread(void (*entry)(), const char* name = nullptr);
void platform_sleep_ms(int ms);                // 0 yields the processor

// Clock: milliseconds since the process started (monotonic, never CPU time).
int64_t platform_ms_tick();
// Tests install a replacement clock; nullptr restores the real one.
void platform_set_clock(int64_t (*clock)());

// Calendar time in seconds (-1 if unavailable) and the local time of day of a calendar time.
int64_t platform_calendar_time();
int64_t platform_calendar_time_ms();          // the same in milliseconds
bool platform_local_time(int64_t t, int* hours, int* minutes, int* seconds);
