// Error trapping: the program's own handler for runtime errors.
#include <atomic>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/flags.h"

// Set to 1 by error_trap_try and back to 0 by error_trap_enter. While it is 1, no second error is
// trapped, so one trap is taken at a time.
int32_t error_trap_flag = 0;

namespace {
bool handler_set = false;
bool handler_running = false;
int32_t err_number = 0;
int32_t err_line = 0;
}  // namespace

// The flag is cleared before the re-raise. The error handed back to raise_error therefore becomes
// pending with no handler set, and the next check reports it instead of trapping it again.
void on_error_goto(bool set) {
  handler_set = set;
  // ON ERROR GOTO 0 inside the handler: the error being handled is reported now.
  if (!set && handler_running) {
    handler_running = false;
    raise_error(err_number);
  }
}

bool error_trap_try(int line) {
  int n = pending_error.load(std::memory_order_relaxed);
  // The error stays pending and goes to the report in four cases: no handler is set, a handler is
  // already running, an earlier trap has not reached its handler, or the number is 300-313.
  if (!handler_set || handler_running || error_trap_flag || error_is_critical(n)) return false;
  err_number = n;
  err_line = line;
  // Clearing the error here lets runtime operations work again inside the handler. error_pending
  // would otherwise make each of them return at once.
  pending_error.store(0, std::memory_order_relaxed);
  error_trap_flag = 1;
  return true;
}

void error_trap_enter() {
  error_trap_flag = 0;
  handler_running = true;
}

bool error_resume() {
  // Another error is still pending, so RESUME does nothing and that error is left for the
  // statement check.
  if (error_pending()) return false;
  if (!handler_running) {
    raise_error(ERR_RESUME_WITHOUT_ERROR);
    return false;
  }
  // err_line is kept, so ERL still returns the trapped line after RESUME; only ERR goes back to 0.
  handler_running = false;
  err_number = 0;
  return true;
}

void error_trap_at_end() {
  if (handler_running && !error_pending()) raise_error(ERR_NO_RESUME);
}

int32_t ERR() { return err_number; }
int32_t ERL() { return err_line; }

void error_trap_reset() {
  handler_set = false;
  handler_running = false;
  err_number = 0;
  err_line = 0;
  error_trap_flag = 0;
}
