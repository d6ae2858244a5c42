// The display thread's loop, the display modes (automatic and manual) and the two
// hand-shakes that stop the frame builder (SCREEN's rebuild and the display pause).
#include "display/display.h"

#include <atomic>

#include "frame/clock.h"
#include "frame/errors.h"
#include "frame/flags.h"
#include "frame/lowmem.h"
#include "platform/platform_threads.h"

std::atomic<int32_t> frame_done{0};
std::atomic<int32_t> frame_counter{0};
std::atomic<int32_t> retrace_latch{0};
std::atomic<int32_t> in_retrace{0};
std::atomic<int32_t> display_suspend{0};

namespace {

std::atomic<void (*)()> lock_sync{nullptr};

constexpr uint32_t MS_PER_DAY = 86400000u;
constexpr size_t BIOS_TICKS_ADDR = 0x46C;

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

// The frame step: build in automatic (or switching) mode, count the step in every mode.
void frame_step() {
  if (display_mode.load(std::memory_order_acquire) != 0) build_frame();
  frame_counter.fetch_add(1, std::memory_order_relaxed);
}

// Waits for the display thread end when the process shuts down (its loop has left).
bool shutting() { return shutting_down.load(std::memory_order_acquire) != 0; }

}  // namespace

uint32_t bios_ticks_at(uint32_t ms_of_day_value) {
  return uint32_t(double(ms_of_day_value % MS_PER_DAY) * 0.0182);
}

void display_store_bios_ticks() {
  uint32_t ticks = bios_ticks_at(ms_of_day());
  for (size_t i = 0; i < 3; i++) {
    std::atomic_ref<uint8_t>(low_memory[BIOS_TICKS_ADDR + i])
        .store(uint8_t(ticks >> (8 * i)), std::memory_order_relaxed);
  }
}

void display_set_lock_sync(void (*step)()) { lock_sync.store(step, std::memory_order_release); }

void display_loop() {
  int t = 0;
  for (;;) {
    serve_display_pause();
    if (close_requested()) return;
    display_store_bios_ticks();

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
      frame_step();
      in_retrace.store(0, std::memory_order_relaxed);
      continue;
    }

    platform_sleep_ms(15);
    retrace_latch.store(1, std::memory_order_relaxed);
    in_retrace.store(1, std::memory_order_relaxed);
    platform_sleep_ms(1);

    if (quit_request.load(std::memory_order_acquire) != 0) {
      display_pause.store(2, std::memory_order_release);  // nobody waits for a pause now
      return;
    }
    t ^= 1;
    if (t != 0) frame_step();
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
}

void wait_next_frame() {
  if (display_mode.load(std::memory_order_acquire) == 0) {
    build_frame();
    return;
  }
  frame_done.store(0, std::memory_order_release);
  while (frame_done.load(std::memory_order_acquire) == 0) {
    if (shutting()) return;
    platform_sleep_ms(1);
  }
}

