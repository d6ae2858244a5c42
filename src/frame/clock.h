// The runtime's clocks: the millisecond tick and the time of day derived from it. Any
// thread; the time-of-day base is set once at start-up before the other threads run.
#pragma once
#include <cstdint>

// Milliseconds of real time since the process started (platform_ms_tick; tests replace the
// clock with platform_set_clock).
int64_t ms_tick();

// The time-of-day base, set once by start-up (run/) before the other threads run: the low
// 32 bits of ms_tick at a second boundary, and the local time of day then in ms (0 if
// unknown).
extern int32_t time_origin_tick;
extern int32_t time_of_day_origin;
// Milliseconds since midnight derived from the base (0 .. 86,399,999).
uint32_t ms_of_day();
