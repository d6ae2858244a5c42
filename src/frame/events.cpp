// check_event and the dispatch of key traps and timers on the program thread.
#include "frame/events.h"

#include <atomic>

#include "frame/errors.h"
#include "frame/flags.h"
#include "frame/timers.h"
#include "platform/platform_threads.h"

std::atomic<uint32_t> outside_reads{0};

namespace {

// Plug-in hooks stored with release and loaded with acquire, so a hook installed from another
// thread is seen whole. A null hook makes the matching dispatch do nothing.
std::atomic<HandlerCall> handler_call{nullptr};
std::atomic<KeyTrapTake> key_trap_take{nullptr};
std::atomic<void (*)()> wake_call{nullptr};
// A key handler runs inside check_event and may reach check_event again. While this is 1, the
// nested dispatch starts no other key handler.
int key_busy = 0;  // a key handler is running (program thread only)
std::atomic<void (*)()> output_flush{nullptr};
std::atomic<int32_t> output_flush_due{0};

void run_handler(int handler, int32_t data0, int32_t data1) {
  HandlerCall call = handler_call.load(std::memory_order_acquire);
  if (call) call(handler, data0, data1);
}

void dispatch_key_traps() {
  KeyTrapTake take = key_trap_take.load(std::memory_order_acquire);
  if (!take) return;
  int handler;
  int32_t data0, data1;
  // Drains every ready trap, one handler at a time: take decrements a pending count per call and
  // returns false once none is left.
  while (key_busy == 0 && take(&handler, &data0, &data1)) {
    key_busy = 1;
    run_handler(handler, data0, data1);
    key_busy = 0;
  }
}

void dispatch_timers() {
  int count = timer_count.load(std::memory_order_acquire);
  for (int i = 0; i < count; i++) {
    RtTimer& t = timer_table[i];
    // Only a fired timer in use, with a handler and with state 1 (on), is run. The other states
    // are skipped and keep their fired value.
    if (!t.in_use.load(std::memory_order_acquire) || t.handler.load(std::memory_order_relaxed) == 0 ||
        t.state.load(std::memory_order_relaxed) != 1 || t.fired.load(std::memory_order_acquire) != 1)
      continue;
    // 2 marks the handler as running, so a nested dispatch from inside it skips this timer. 0
    // afterwards lets the timer fire again.
    t.fired.store(2, std::memory_order_relaxed);
    run_handler(t.handler.load(std::memory_order_relaxed), t.handler_data[0], t.handler_data[1]);
    t.fired.store(0, std::memory_order_release);
    // Called after each timer handler so a SLEEP in progress ends.
    auto wake = wake_call.load(std::memory_order_acquire);
    if (wake) wake();
  }
}

}  // namespace

void events_set_handler_call(HandlerCall call) { handler_call.store(call, std::memory_order_release); }
void events_set_key_traps(KeyTrapTake take) { key_trap_take.store(take, std::memory_order_release); }
void events_set_wake(void (*wake)()) { wake_call.store(wake, std::memory_order_release); }

void events_set_output_flush(void (*flush)()) {
  output_flush.store(flush, std::memory_order_release);
}

void flush_held_output() {
  auto flush = output_flush.load(std::memory_order_acquire);
  if (flush) flush();
}

namespace {
std::atomic<void (*)()> exit_flush{nullptr};
}  // namespace

void events_set_exit_flush(void (*flush)()) { exit_flush.store(flush, std::memory_order_release); }

void flush_output_at_exit() {
  // The exchange empties the hook as it reads it. When several threads reach this together, only
  // one of them gets the pointer and flushes.
  auto flush = exit_flush.exchange(nullptr, std::memory_order_acq_rel);  // once
  if (flush) flush();
}

void request_output_flush() {
  // The flag is stored before event_pending, so the check that event_pending triggers sees the
  // flush due.
  output_flush_due.store(1, std::memory_order_release);
  event_pending.store(1, std::memory_order_release);
}

void dispatch_events() {
  // Device-button events come first; this runtime has no devices with buttons.
  dispatch_key_traps();
  dispatch_timers();
}

void check_event(int line) {
  // Cleared first, so an error or event raised while this check runs sets it again and the next
  // statement checks once more.
  event_pending.store(0, std::memory_order_relaxed);
  if (output_flush_due.load(std::memory_order_acquire) != 0) {
    output_flush_due.store(0, std::memory_order_relaxed);
    flush_held_output();
  }
  // Held output is flushed before the pause wait, so whatever was printed before the pause shows
  // while paused.
  if (pause_flag.load(std::memory_order_acquire) != 0) flush_held_output();
  while (pause_flag.load(std::memory_order_acquire) != 0 ||
         shutting_down.load(std::memory_order_acquire) != 0) {
    // Once the process is shutting down, the program thread parks here and never returns to the
    // program.
    if (shutting_down.load(std::memory_order_acquire) != 0) park_program_thread();
    platform_sleep_ms(10);
  }
  // A pending error comes before any event. A trapped error returns so the module can jump to its
  // handler; otherwise the report decides, and events wait for a later check.
  if (pending_error.load(std::memory_order_relaxed) != 0) {
    error_line.store(line, std::memory_order_relaxed);
    if (error_trap_try(line)) return;
    error_report();
    return;
  }
  dispatch_events();
}

void park_program_thread() {
  // Sets bit 0 of threads_finished. After that the thread waits for shutting_down and then sleeps
  // forever.
  threads_finished.fetch_or(1, std::memory_order_acq_rel);
  while (shutting_down.load(std::memory_order_acquire) == 0) platform_sleep_ms(16);
  for (;;) platform_sleep_ms(16);
}
