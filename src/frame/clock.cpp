// The millisecond tick and the time of day.
#include "frame/clock.h"

#include "platform/platform_threads.h"

int32_t time_origin_tick = 0;
int32_t time_of_day_origin = 0;

int64_t ms_tick() { return platform_ms_tick(); }

uint32_t ms_of_day() {
  uint32_t m = uint32_t(ms_tick()) - uint32_t(time_origin_tick) + uint32_t(time_of_day_origin);
  return m % 86400000u;
}
