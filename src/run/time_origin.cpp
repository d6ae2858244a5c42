// The time origin of TIMER and the BIOS tick count. The origin is the instant the current
// second of calendar time began; it is found by back-dating from a millisecond wall clock
// instead of waiting for the next second to begin.
#include "frame/clock.h"
#include "platform/platform_threads.h"
#include "run/program.h"

void set_time_origin() {
  int64_t wall_ms = platform_calendar_time_ms();
  int64_t now = platform_ms_tick();
  if (wall_ms < 0) {
    time_origin_tick = int32_t(uint32_t(now));
    time_of_day_origin = 0;
    return;
  }
  int64_t second = wall_ms / 1000;
  time_origin_tick = int32_t(uint32_t(now - wall_ms % 1000));
  int h, m, s;
  time_of_day_origin = platform_local_time(second, &h, &m, &s) ? (h * 3600 + m * 60 + s) * 1000 : 0;
}
