// The display thread's loop, the display modes (automatic and manual) and the two
// hand-shakes that stop the frame builder (SCREEN's rebuild and the display pause).
#include "display/display.h"

#include <algorithm>
#include <atomic>

#include "frame/clock.h"
#include "frame/errors.h"
#include "frame/flags.h"
#include "frame/lowmem.h"
#include "platform/platform_threads.h"
#include "screen/screen.h"

std::atomic<int32_t> frame_done{0};
std::atomic<int32_t> frame_counter{0};
std::atomic<int32_t> retrace_latch{0};
std::atomic<int32_t> in_retrace{0};
std::atomic<int32_t> display_suspend{0};

namespace {

std::atomic<void (*)()> lock_sync{nullptr};

// A frame step every second pass of a little over 16 ms: the pace of frame_counter.
constexpr int64_t STEP_MS = 32;
// Two frame steps never come closer together than one pass.
constexpr int64_t PASS_MS = 16;
// The first sleep of the pass after a wake (a pass sleeps 15 ms, then 1 ms).
constexpr int WOKEN_PASS_MS = 7;
// SCREEN 10's monochrome attributes change colour every 512 ms of ms_tick.
constexpr int64_t MONO_PHASE_MS = 512;
// The longest rest while the page shows nothing that blinks: only a wake has work for us, so
// this is a safety net.
constexpr int64_t STILL_REST_MS = 1000;

// Display thread only: when the last frame step ran, and up to when frame_counter counts the
// steps (real milliseconds; tests may stop ms_tick, not this clock).
int64_t last_step_at = 0;
int64_t counted_until = 0;
// display_resting was left set by a rest that timed out after a barrier (display thread).
bool rest_announced = false;

// Display pause: acknowledge a request and stay stopped until the requester releases it.
void serve_display_pause() {
  if (display_pause.load(std::memory_order_acquire) != 1) return;
  display_pause.store(2, std::memory_order_release);
  while (display_pause.load(std::memory_order_acquire) == 2) platform_sleep_ms(1);
}

bool close_requested() {
  return exit_request.load(std::memory_order_acquire) != 0 &&
         exit_trapped.load(std::memory_order_acquire) == 0;
}

bool quit_requested() { return quit_request.load(std::memory_order_acquire) != 0; }

// The frame step: build in automatic (or switching) mode, count `steps` in every mode.
// True when nothing new was shown. The count comes first, so a blink phase that changes
// with it is drawn by this step.
bool frame_step(int32_t steps) {
  frame_counter.fetch_add(steps, std::memory_order_relaxed);
  bool idle = true;
  if (display_mode.load(std::memory_order_acquire) != 0) idle = build_frame();
  return idle;
}

// Milliseconds until the next frame step that changes the blink phase, and for a SCREEN 10
// page until its monochrome colours change, whichever comes first. In automatic mode a
// palette or 32-bit page other than SCREEN 10 shows nothing that blinks (only text frames
// read the blink phase, and this thread builds them): the rest lasts until a wake, and the
// count catches up when it ends. In manual mode the program's frames may be text frames
// that read the count, so it keeps its pace.
int64_t until_next_edge(int64_t now, bool manual) {
  // The page's mode is known from the last frame step, the only time this thread may look
  // at the page (SCREEN may free it once the step has ended).
  int32_t mode = last_built_mode();
  if (!manual && mode > 0 && mode != 10) return STILL_REST_MS;
  int32_t steps = 8 - (frame_counter.load(std::memory_order_relaxed) & 7);
  int64_t wait = counted_until + steps * STEP_MS - now;
  // SCREEN 10's colours alternate.
  if (mode == 10) wait = std::min(wait, MONO_PHASE_MS - (ms_tick() & (MONO_PHASE_MS - 1)));
  return std::max<int64_t>(wait, 1);
}

// What ended a step of the rest: its time (the next blink edge), work found, a wake.
enum class RestEnd { timeout, work, wake };

// One frame step in a rest: announce the rest, make every other thread's earlier stores
// visible, look at the page once more and, when that showed nothing new and nobody asked
// for anything, sleep until display_wake or the next blink edge. A writer that stores after
// the barrier sees display_resting and wakes us; what it stored before, this look sees.
// The loop goes back to its passes when the look found work or a wake ended the rest.
RestEnd rest_step() {
  int64_t now = platform_real_ms();
  if (now < last_step_at + PASS_MS) {
    platform_sleep_ms(int(last_step_at + PASS_MS - now));
    now = platform_real_ms();
  }
  uint32_t seen = display_wakes.load(std::memory_order_acquire);
  // In manual mode a page write shows nothing until the program asks for a frame (and a
  // switch back to automatic mode wakes us): the writes need neither wake us nor be seen.
  bool manual = display_mode.load(std::memory_order_acquire) == 0;
  bool fenced;
  if (!manual && rest_announced && display_resting.load(std::memory_order_acquire) == 1) {
    // Resting on since the last barrier: every write after it found the word set and woke
    // us (clearing it), so whatever was stored before this look is seen without another.
    fenced = true;
  } else {
    display_resting.store(manual ? 2 : 1, std::memory_order_seq_cst);
    fenced = manual || platform_barrier_all_threads();
  }
  rest_announced = false;

  int32_t steps = int32_t(std::max<int64_t>(0, (now - counted_until) / STEP_MS));
  counted_until += int64_t(steps) * STEP_MS;
  retrace_latch.store(1, std::memory_order_relaxed);
  in_retrace.store(1, std::memory_order_relaxed);
  bool idle = frame_step(steps);
  in_retrace.store(0, std::memory_order_relaxed);
  last_step_at = now;
  if (!idle || quit_requested() || close_requested() ||
      display_pause.load(std::memory_order_acquire) == 1 ||
      display_suspend.load(std::memory_order_acquire) != 0) {
    display_resting.store(0, std::memory_order_relaxed);
    return RestEnd::work;
  }
  int64_t wait = until_next_edge(now, manual);
  // Without the barrier a write can go unseen: look again after one pass.
  if (!fenced) wait = std::min(wait, PASS_MS);
  platform_wait_word(display_wakes, seen, int(wait));
  if (display_wakes.load(std::memory_order_acquire) == seen) {
    // An automatic-mode rest after a barrier stays announced into the next step, which then
    // needs no barrier (the barrier costs more than all else a quiet second does).
    rest_announced = fenced && !manual;
    if (!rest_announced) display_resting.store(0, std::memory_order_relaxed);
    return RestEnd::timeout;
  }
  display_resting.store(0, std::memory_order_relaxed);
  // Woken: back to the passes, whose next one (a short one) ends in a frame step. The
  // writer gets that pass to finish what it draws, so the frame does not catch the page
  // half drawn (a screen copied back before its clock is printed again).
  now = platform_real_ms();
  steps = int32_t(std::max<int64_t>(0, (now - counted_until) / STEP_MS));
  counted_until += int64_t(steps) * STEP_MS;
  frame_counter.fetch_add(steps, std::memory_order_relaxed);
  return RestEnd::wake;
}

// Waits for the display thread end when the process shuts down (its loop has left).
bool shutting() { return shutting_down.load(std::memory_order_acquire) != 0; }

}  // namespace

void display_set_lock_sync(void (*step)()) { lock_sync.store(step, std::memory_order_release); }

void display_loop() {
  int t = 0;
  bool resting = false;
  bool woken = false;  // the pass after a wake is a short one
  last_step_at = counted_until = platform_real_ms();
  for (;;) {
    serve_display_pause();
    if (close_requested()) return;

    int32_t suspend = display_suspend.load(std::memory_order_acquire);
    if (suspend == -1) {
      // The builder does not run while a command runs: let SCREEN go on meanwhile.
      int32_t one = 1;
      display_handshake.compare_exchange_strong(one, 2, std::memory_order_acq_rel);
      platform_sleep_ms(64);
      continue;
    }
    if (suspend != 0) {
      // A command was just started: build one frame at once, then idle.
      display_suspend.store(-1, std::memory_order_release);
      frame_step(1);
      in_retrace.store(0, std::memory_order_relaxed);
      continue;
    }

    if (resting) {
      if (quit_requested()) {
        display_pause.store(2, std::memory_order_release);  // nobody waits for a pause now
        return;
      }
      RestEnd end = rest_step();
      resting = end == RestEnd::timeout;
      // After a frame the next pass is one without a frame step; after a wake, one with.
      if (end == RestEnd::work) t = 1;
      if (end == RestEnd::wake) t = 0;
      woken = end == RestEnd::wake;
      continue;
    }

    platform_sleep_ms(woken ? WOKEN_PASS_MS : 15);
    woken = false;
    retrace_latch.store(1, std::memory_order_relaxed);
    in_retrace.store(1, std::memory_order_relaxed);
    platform_sleep_ms(1);

    if (quit_requested()) {
      display_pause.store(2, std::memory_order_release);  // nobody waits for a pause now
      return;
    }
    t ^= 1;
    if (t != 0) {
      // Rest after a step that showed nothing new.
      resting = frame_step(1);
      // The count keeps its 32 ms grid (blink edges come on time after a rest) unless the
      // passes fell more than a step behind it.
      last_step_at = platform_real_ms();
      counted_until = std::max(counted_until + STEP_MS, last_step_at - STEP_MS);
    }
    in_retrace.store(0, std::memory_order_relaxed);
    if (t == 0 && display_suspend.load(std::memory_order_acquire) == 0) {
      if (auto step = lock_sync.load(std::memory_order_acquire)) step();
    }
  }
}

bool display_manual() {
  // Claim the builder first: a display thread that has not started yet will find manual
  // mode and never compose (headless runs, early start-up).
  display_mode.store(0, std::memory_order_seq_cst);
  if (!display_thread_exists()) return false;
  // The display thread may be composing now: its next frame step's end switches to manual.
  display_mode.store(-1, std::memory_order_seq_cst);
  display_wake();
  while (display_mode.load(std::memory_order_acquire) != 0) {
    if (shutting()) break;  // the loop has left; the next statement check parks us
    platform_sleep_ms(1);
  }
  return true;
}

void display_now() {
  if (error_pending()) return;
  if (display_mode.load(std::memory_order_acquire) == 0 || !display_manual()) build_frame();
}

void display_auto() {
  if (error_pending()) return;
  display_mode.store(1, std::memory_order_release);
  display_wake();
}

void wait_next_frame() {
  if (display_mode.load(std::memory_order_acquire) == 0) {
    build_frame();
    return;
  }
  frame_done.store(0, std::memory_order_release);
  display_wake();
  while (frame_done.load(std::memory_order_acquire) == 0) {
    if (shutting()) return;
    platform_sleep_ms(1);
  }
}

