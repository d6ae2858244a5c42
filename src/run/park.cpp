// Parking the program thread for good when the process ends.
#include "frame/flags.h"
#include "platform/platform.h"
#include "run/program.h"

void park_program_thread() {
  threads_finished.fetch_or(1, std::memory_order_acq_rel);
  while (shutting_down.load(std::memory_order_acquire) == 0) platform_sleep_ms(16);
  for (;;) platform_sleep_ms(16);
}
