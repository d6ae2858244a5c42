// Key reading and timing: the millisecond clock, INKEY$ and next_key_hit over the key
// queues, SLEEP, TIMER, delay_for and frame_limit. Program thread only.
//
// Waits rest on the key layer's arrival signal, with the statement event check after every
// rest. Everything that check acts on wakes the signal at once (a key, a timer event, a
// pending key trap, Pause, a close request, the shutdown), so a wait rests until its end or
// the next event (at most SIGNAL_REST_MS a rest, a safety net) instead of looking every
// 9 ms. With a sleep hook installed (tests move a hand-held clock), waits sleep in slices of
// at most 9 ms instead. An INKEY$ polling loop rests on the same signal instead of spinning
// (while a key queue the program reads still holds something it does not rest at all): up
// to 1 ms per empty poll, and up to 50 ms once the loop has found nothing for 100 polls in a
// row while no new frame was shown (up to a second while it reads nothing that changes on its
// own, such as the clock), so a program that only waits for a key costs almost nothing.
#include "input/timing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "frame/console.h"
#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/events.h"
#include "frame/flags.h"
#include "input/keyboard.h"
#include "platform/platform_threads.h"
#include "strings/strings.h"

std::atomic<int32_t> wake_flag{0};

namespace {

double limit_last = 0;  // start of the current frame_limit period (ms); 0 before the first
std::atomic<void (*)(int)> sleep_hook{nullptr};

// The empty-poll streak of INKEY$: when did the last empty INKEY$ return (real time), how
// many tight empty polls in a row, and how many frames had been shown when it began.
bool last_poll_empty = false;
int64_t last_poll_end = 0;  // poll_clock_us
int streak_polls = 0;
uint32_t streak_frames = 0;
uint32_t streak_reads = 0;  // outside_reads when the streak began
constexpr int64_t POLL_LOOP_GAP_US = 200;
constexpr int QUIET_POLLS = 100;
constexpr int SHORT_REST_MS = 1, QUIET_REST_MS = 50, STILL_REST_MS = 1000;
// The longest rest of a wait on the signal; SLICE_MS the slice of a wait with a sleep hook.
constexpr int SIGNAL_REST_MS = 1000, SLICE_MS = 9;

void nap(int ms) {
  flush_held_output();
  auto hook = sleep_hook.load(std::memory_order_acquire);
  if (hook) hook(ms);
  else platform_sleep_ms(ms);
}

// A slice of a rest: ends early when a key arrives after `seen` or an event is pending.
void nap_or_key(int ms, uint32_t seen) {
  flush_held_output();
  if (sleep_hook.load(std::memory_order_acquire)) nap(ms);
  else wait_key_or_event(seen, ms);
}

// Whole milliseconds left of a wait, 0 counting as 1.
int rest_ms(double rest) {
  int r = int(rest);
  return r == 0 ? 1 : r;
}

// The clock that tells a tight polling loop: real microseconds, or the hand-held clock while
// a sleep hook stands in for real time (tests), so that a test's loop is tight however the
// machine schedules it.
int64_t poll_clock_us() {
  if (sleep_hook.load(std::memory_order_acquire)) return platform_ms_tick() * 1000;
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Waits rest on the signal unless a sleep hook stands in for the clock.
bool rests_on_signal() { return sleep_hook.load(std::memory_order_acquire) == nullptr; }

// A rest of a wait that keys do not end (delay_for, frame_limit): up to ms milliseconds,
// ended early by an event (a key only cuts it short; the caller's loop rests again).
void rest_until_event(int ms) {
  flush_held_output();
  wait_key_or_event(key_arrivals(), std::min(ms, SIGNAL_REST_MS));
}

RtString* key_string(uint8_t character, uint8_t scan) {
  uint8_t bytes[2] = {character, scan};
  if (character != 0 || scan == 0) return string_from_bytes(bytes, 1);
  bytes[0] = 0;
  return string_from_bytes(bytes, 2);
}

// Before reading the buffer: yield once, or, when the program is polling in a tight loop
// (the previous call found nothing and returned moments ago), rest until the next key
// arrives: at most 1 ms, or 50 ms (less than a tick of the 18.2 Hz clock) when the streak
// is quiet (long, and no new frame shown, so nothing the program does between polls can
// be seen), or up to a second when the loop has read nothing from outside either (no clock,
// pointer, file or port): then only a key or an event can change what it does, and both
// end the rest at once.
void rest_before_poll() {
  uint32_t seen = key_arrivals();
  bool polling = last_poll_empty &&
                 poll_clock_us() - last_poll_end < POLL_LOOP_GAP_US;
  uint32_t frames = frames_published.load(std::memory_order_acquire);
  if (!polling || frames != streak_frames) {
    streak_polls = 0;
    streak_frames = frames;
    streak_reads = outside_reads.load(std::memory_order_relaxed);
  }
  // Nothing to rest for while the program has keys to read or an event to run.
  if (!polling || key_input_waiting() || event_pending.load(std::memory_order_acquire))
    return platform_sleep_ms(0);
  if (streak_polls < QUIET_POLLS) streak_polls++;
  int rest = SHORT_REST_MS;
  if (streak_polls == QUIET_POLLS)
    rest = outside_reads.load(std::memory_order_relaxed) == streak_reads ? STILL_REST_MS
                                                                         : QUIET_REST_MS;
  nap_or_key(rest, seen);
}

}  // namespace

void wake_sleepers() {
  wake_flag.store(1, std::memory_order_release);
  key_wake_waiters();
}

RtString* INKEY() {
  if (error_pending()) return string_from_bytes(nullptr, 0);
  rest_before_poll();
  if (console_program) {
    note_outside_read();  // standard input does not wake the key signal
    int b = console_key_poll();
    last_poll_empty = b < 0;
    last_poll_end = poll_clock_us();
    uint8_t byte = uint8_t(b);
    return string_from_bytes(&byte, b < 0 ? 0 : 1);
  }
  uint8_t character, scan;
  bool got = keyboard_buffer_take(&character, &scan);
  last_poll_empty = !got;
  last_poll_end = poll_clock_us();
  return got ? key_string(character, scan) : string_from_bytes(nullptr, 0);
}

RtString* keyboard_input_string(int32_t count) {
  if (error_pending()) return string_from_bytes(nullptr, 0);
  if (count < 0) {
    raise_error(ERR_BAD_FILE_NAME_OR_NUMBER);
    return string_from_bytes(nullptr, 0);
  }
  std::string bytes;
  flush_held_output();
  if (console_program) {  // standard input; its end ends the program
    while (int32_t(bytes.size()) < count) bytes.push_back(char(console_key_wait()));
    return string_from_bytes(bytes.data(), int32_t(bytes.size()));
  }
  while (int32_t(bytes.size()) < count && !shutting_down.load(std::memory_order_acquire)) {
    uint32_t seen = key_arrivals();
    uint32_t mark = string_mark();
    RtString* key = INKEY();
    if (key->len > 0) bytes.push_back(char(key->text[0]));
    string_cleanup(mark, 0);
    if (key->len == 0) wait_key_arrival(seen, SIGNAL_REST_MS);
  }
  return string_from_bytes(bytes.data(), int32_t(bytes.size()));
}

int32_t next_key_hit() {
  if (error_pending()) return 0;
  return key_hit_take();
}

void SLEEP(int32_t seconds, int32_t passed) {
  if (error_pending()) return;
  wake_flag.store(0, std::memory_order_release);
  int64_t start = passed ? ms_tick() : 0;
  double limit = passed ? seconds * 1000.0 : 0;
  for (;;) {
    uint32_t seen = key_arrivals();
    check_event(0);
    if (wake_flag.load(std::memory_order_acquire)) return;
    if (shutting_down.load(std::memory_order_acquire)) return;
    bool signal = rests_on_signal();
    if (limit <= 0) {
      nap_or_key(signal ? SIGNAL_REST_MS : SLICE_MS, seen);
      continue;
    }
    int64_t now = ms_tick();
    if (start > now) return;  // the clock went backwards
    double elapsed = double(now - start);
    if (elapsed >= limit) return;
    int rest = rest_ms(limit - elapsed);
    if (signal) {
      nap_or_key(std::min(rest, SIGNAL_REST_MS), seen);  // the loop looks at the clock again
      continue;
    }
    if (rest < 10) {
      nap_or_key(rest, seen);
      return;
    }
    nap_or_key(SLICE_MS, seen);
  }
}

double TIMER(double accuracy, int32_t passed) {
  if (error_pending()) return 0;
  note_outside_read();
  double seconds = ms_of_day() / 1000.0;
  double factor = 18.2;
  if (passed) {
    if (!(accuracy > 0)) {
      raise_error(ERR_ILLEGAL_FUNCTION_CALL);
      return 0;
    }
    factor = 1 / accuracy;
  }
  double steps = std::nearbyint(seconds * factor);  // ties to even
  if (!(std::fabs(steps) < 9.2e18)) return passed ? seconds : double(float(seconds));
  double result = double(int64_t(steps)) / factor;
  return passed ? result : double(float(result));
}

void delay_for(double seconds) {
  int64_t start = ms_tick();
  if (error_pending()) return;
  if (!(seconds >= 0 && seconds <= 2147483.647)) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  double limit = seconds * 1000;
  int64_t previous = start;
  for (;;) {
    int64_t now = ms_tick();
    int64_t elapsed = now - start;
    if (elapsed < 0) {  // the clock went backwards: keep the time already waited
      start = now - (previous - start);
      elapsed = now - start;
    }
    if (double(elapsed) >= limit) return;
    int rest = rest_ms(limit - double(elapsed));
    if (rest < 10) return nap(rest);
    if (rests_on_signal()) rest_until_event(rest);
    else nap(SLICE_MS);
    check_event(0);
    previous = now;
  }
}

void frame_limit(double fps) {
  if (error_pending()) return;
  if (!(fps > 0)) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  double period = 1000 / fps;
  if (period > 60000) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  for (;;) {
    double now = double(ms_tick());
    if (limit_last == 0 || limit_last > now) {  // first call, or the clock went backwards
      limit_last = now;
      return;
    }
    double elapsed = now - limit_last;
    if (elapsed >= period) {
      // Up to 16 ms behind, the schedule catches up without drift; further behind, it restarts.
      limit_last = elapsed <= period + 16 ? limit_last + period : now;
      return;
    }
    int rest = rest_ms(period - elapsed);
    if (rest < 10) {
      nap(rest);
      limit_last += period;
      return;
    }
    // On the signal: to the end of the period, where the next look ends the wait (one
    // wake-up a period instead of four).
    if (rests_on_signal()) rest_until_event(int(std::ceil(period - elapsed)));
    else nap(SLICE_MS);
    check_event(0);
  }
}

void timing_set_sleep(void (*sleep)(int ms)) { sleep_hook.store(sleep, std::memory_order_release); }

void timing_reset() {
  limit_last = 0;
  last_poll_empty = false;
  streak_polls = 0;
}
