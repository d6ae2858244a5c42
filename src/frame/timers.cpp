// The timer table, the timer statements and the scheduler run by the timer thread.
#include "frame/timers.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/flags.h"
#include "platform/platform.h"

// Replaced as a whole by grow_table while the timer thread is held in the hand-shake; record 0 is
// taken by timers_startup, so statement numbers start at 1.
RtTimer* timer_table = nullptr;
// One past the highest number ever handed out, not the number in use; released numbers below it
// are reused first.
std::atomic<int32_t> timer_count{0};
std::atomic<int32_t> timer_pause{0};

namespace {

int timer_capacity = 0;                 // records allocated in timer_table
// A stack: timer_allocate reuses the most recently released number before it grows the table.
std::vector<int> freed_numbers;         // program thread only
// When false, grow_table swaps the table without waiting for a timer thread to answer.
std::atomic<bool> thread_answers{false};
// Bumped by everything that may let a timer fire or needs the timer thread's attention;
// an idle timer thread sleeps until it changes.
std::atomic<uint32_t> timer_changes{0};
std::atomic<void (*)()> fire_wake{nullptr};

// The bump comes before notify_all, so a timer thread blocked in wait(seen) finds a new value and
// returns.
void timers_changed() {
  timer_changes.fetch_add(1, std::memory_order_release);
  timer_changes.notify_all();
}

void clear_record(RtTimer& t) {
  t.in_use.store(0, std::memory_order_relaxed);
  t.handler.store(0, std::memory_order_relaxed);
  t.handler_data[0] = t.handler_data[1] = 0;
  t.state.store(0, std::memory_order_relaxed);
  t.fired.store(0, std::memory_order_relaxed);
  t.interval.store(0, std::memory_order_relaxed);
  t.last_fire.store(0, std::memory_order_relaxed);
}

// The atomic fields are copied by load and store because atomics have no copy assignment.
void copy_record(RtTimer& to, const RtTimer& from) {
  to.in_use.store(from.in_use.load());
  to.handler.store(from.handler.load());
  to.handler_data[0] = from.handler_data[0];
  to.handler_data[1] = from.handler_data[1];
  to.state.store(from.state.load());
  to.fired.store(from.fired.load());
  to.interval.store(from.interval.load());
  to.last_fire.store(from.last_fire.load());
}

// Grows the table to hold `needed` records while the timer thread stands still.
void grow_table(int needed) {
  // The wait also ends if thread_answers turns false, as it does when the timer thread exits at
  // shutdown, so the program thread cannot spin forever.
  if (needed <= timer_capacity) return;
  bool handshake = thread_answers.load(std::memory_order_acquire);
  if (handshake) {
    timer_pause.store(1, std::memory_order_release);
    // Wakes a timer thread sleeping on timer_changes so it can answer 2.
    timers_changed();
    while (timer_pause.load(std::memory_order_acquire) != 2 &&
           thread_answers.load(std::memory_order_acquire))
      platform_sleep_ms(0);
  }
  // The capacity doubles until it is large enough: with 4 records and 9 needed it goes 8, then 16.
  int capacity = timer_capacity ? timer_capacity * 2 : 1;
  while (capacity < needed) capacity *= 2;
  RtTimer* grown = new (std::nothrow) RtTimer[capacity];
  if (!grown) critical_error(ERR_CRITICAL_OUT_OF_MEMORY);
  for (int i = 0; i < capacity; i++) clear_record(grown[i]);
  // Only the records below timer_count carry data; the rest stay cleared.
  for (int i = 0; i < timer_count.load(std::memory_order_relaxed); i++) copy_record(grown[i], timer_table[i]);
  RtTimer* old = timer_table;
  timer_table = grown;
  timer_capacity = capacity;
  delete[] old;
  // Setting 0 lets the timer thread, which has been answering 2, run passes on the new table.
  if (handshake) timer_pause.store(0, std::memory_order_release);
}

// The record for a statement on timer n, or null after raising error 5.
RtTimer* checked_timer(int n) {
  // Short-circuit order matters: timer_table is indexed only after n is in range.
  if (n < 0 || n >= timer_count.load(std::memory_order_relaxed) ||
      !timer_table[n].in_use.load(std::memory_order_relaxed)) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return nullptr;
  }
  return &timer_table[n];
}

// Lowers 1 to 0 only; a 2 (handler running) is left alone.
void clear_fired(RtTimer& t) {
  uint8_t one = 1;
  t.fired.compare_exchange_strong(one, 0, std::memory_order_acq_rel);
}

}  // namespace

void timers_expect_thread(bool running) { thread_answers.store(running, std::memory_order_release); }

void timers_wake() { timers_changed(); }

void timers_set_fire_wake(void (*wake)()) { fire_wake.store(wake, std::memory_order_release); }

// The first call allocates one record; later calls keep the table and clear every record in it.
void timers_startup() {
  if (timer_capacity == 0) {
    timer_count.store(0, std::memory_order_relaxed);
    grow_table(1);
  }
  freed_numbers.clear();
  for (int i = 0; i < timer_capacity; i++) clear_record(timer_table[i]);
  // timer_release ignores n <= 0, so record 0 is never put on the free stack.
  timer_table[0].in_use.store(1, std::memory_order_relaxed);
  timer_count.store(1, std::memory_order_release);
}

int timer_allocate() {
  if (error_pending()) return 0;
  int n;
  if (!freed_numbers.empty()) {
    n = freed_numbers.back();
    freed_numbers.pop_back();
  } else {
    n = timer_count.load(std::memory_order_relaxed);
    grow_table(n + 1);
    timer_table[n].fired.store(0, std::memory_order_relaxed);
  }
  RtTimer& t = timer_table[n];
  t.handler.store(0, std::memory_order_relaxed);
  t.state.store(0, std::memory_order_relaxed);
  t.in_use.store(1, std::memory_order_release);
  // Only a fresh number raises the count; a reused one is already below it.
  if (n == timer_count.load(std::memory_order_relaxed)) timer_count.store(n + 1, std::memory_order_release);
  return n;
}

void timer_release(int n) {
  if (n <= 0 || n >= timer_count.load(std::memory_order_relaxed)) return;
  timer_table[n].in_use.store(0, std::memory_order_release);
  timer_table[n].handler.store(0, std::memory_order_relaxed);
  freed_numbers.push_back(n);
}

// handler is stored last with release, so a pass that acquires a nonzero handler also sees the new
// interval, data and last_fire. A last_fire of 0 makes the next due pass only start the period.
void on_timer(int n, double seconds, int handler, int32_t data0, int32_t data1) {
  if (error_pending()) return;
  RtTimer* t = checked_timer(n);
  if (!t) return;
  clear_fired(*t);
  t->interval.store(seconds, std::memory_order_relaxed);
  t->handler_data[0] = data0;
  t->handler_data[1] = data1;
  t->last_fire.store(0, std::memory_order_relaxed);
  t->handler.store(handler, std::memory_order_release);
  timers_changed();
}

void timer_on(int n) {
  if (error_pending()) return;
  if (RtTimer* t = checked_timer(n)) {
    t->state.store(1, std::memory_order_release);
    // An event held while the timer was stopped runs at the next statement check.
    if (t->fired.load(std::memory_order_acquire) == 1 && t->handler.load(std::memory_order_relaxed) != 0)
      event_pending.store(1, std::memory_order_release);
  }
  // This runs even for a bad number; a timer thread resting idle rescans and finds the timer now
  // armed.
  timers_changed();
}

void timer_off(int n) {
  if (error_pending()) return;
  RtTimer* t = checked_timer(n);
  if (!t) return;
  t->state.store(0, std::memory_order_release);
  clear_fired(*t);
  t->last_fire.store(0, std::memory_order_relaxed);
}

void timer_stop(int n) {
  if (error_pending()) return;
  // State 2 still counts as armed in timer_pass, so the timer keeps firing and holds fired at 1;
  // timer_on then flags that held event.
  if (RtTimer* t = checked_timer(n)) t->state.store(2, std::memory_order_release);
  timers_changed();
}

void timer_free(int n) {
  if (error_pending()) return;
  if (n == 0) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  if (!checked_timer(n)) return;
  timer_off(n);
  timer_release(n);
}

// Worked case: interval 1, last 10.0, now 11.2 gives last 11.0, within an interval of now, so the
// timer fires. With now 13.5 instead, last becomes 11.0, which is 2.5 behind, so last is reset to
// 13.5 rather than firing again to catch up.
bool timer_pass(double now, bool* armed) {
  *armed = false;
  int count = timer_count.load(std::memory_order_acquire);
  for (int i = 0; i < count; i++) {
    RtTimer& t = timer_table[i];
    if (t.in_use.load(std::memory_order_acquire) == 1 && t.handler.load(std::memory_order_acquire) != 0 &&
        t.state.load(std::memory_order_acquire) != 0) {
      *armed = true;
      double interval = t.interval.load(std::memory_order_relaxed);
      double last = t.last_fire.load(std::memory_order_relaxed);
      if (t.fired.load(std::memory_order_acquire) == 0 && now - last > interval) {
        // The start happens at the first pass where now exceeds the interval; the first event
        // comes one interval after that.
        if (last == 0) {
          t.last_fire.store(now, std::memory_order_relaxed);  // the first expiry only starts it
        } else {
          last += interval;
          if (std::fabs(now - last) >= interval) last = now;  // fell a whole interval behind
          t.last_fire.store(last, std::memory_order_relaxed);
          t.fired.store(1, std::memory_order_release);
          event_pending.store(1, std::memory_order_release);
          if (auto wake = fire_wake.load(std::memory_order_acquire)) wake();
        }
      }
    }
    // The hand-shake is checked after each record, so a long table does not delay the answer;
    // false sends the caller back to its loop to answer.
    if (timer_pause.load(std::memory_order_acquire) == 1) return false;
  }
  return true;
}

// The scheduler. While some timer has a handler and is on or stopped it runs a pass about
// every millisecond; otherwise nothing can fire, and it sleeps until a timer statement,
// a table hand-shake or the shutdown wakes it, which keeps an idle process idle.
void timer_thread_main() {
  for (;;) {
    // seen is read before the pass, so a change notified during the pass makes the later wait
    // return at once.
    uint32_t seen = timer_changes.load(std::memory_order_acquire);
    if (timer_pause.load(std::memory_order_acquire) != 0) {
      int32_t request = 1;
      // Only a request of 1 becomes 2; if the requester has already stored 0, the word is left as
      // it is.
      timer_pause.compare_exchange_strong(request, 2, std::memory_order_acq_rel);
      platform_sleep_ms(0);
    } else {
      bool armed = false;
      if (timer_pass(double(platform_ms_tick()) * 0.001, &armed)) {
        if (armed)
          platform_sleep_ms(1);
        else if (shutting_down.load(std::memory_order_acquire) == 0)
          timer_changes.wait(seen, std::memory_order_acquire);
      }
    }
    // Clearing thread_answers also ends a grow_table still waiting for an answer; bit 1 tells the
    // shutdown that the timer thread has returned.
    if (shutting_down.load(std::memory_order_acquire) != 0) {
      timers_expect_thread(false);
      threads_finished.fetch_or(2, std::memory_order_acq_rel);
      return;
    }
  }
}
