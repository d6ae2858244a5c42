// Keys of a console program: bytes of standard input, line ends folded into CHR$(13).
#include "frame/events.h"
#include "frame/flags.h"
#include "input/timing.h"
#include "platform/platform_console.h"

namespace {

bool after_cr = false;  // a LF right after a CR belongs to the same line end

// One byte with line ends folded, or a CONSOLE_* value.
int fold(int (*next)()) {
  for (;;) {
    int b = next();
    if (b < 0) return b;
    bool lf_after_cr = b == '\n' && after_cr;
    after_cr = b == '\r';
    if (lf_after_cr) continue;
    return b == '\n' ? '\r' : b;
  }
}

}  // namespace

int console_key_wait() {
  int b = fold(platform_console_read);
  if (b >= 0) return b;
  quit_request.store(1, std::memory_order_release);
  park_program_thread();
}

int console_key_poll() {
  int b = fold(platform_console_poll);
  return b >= 0 ? b : -1;
}
