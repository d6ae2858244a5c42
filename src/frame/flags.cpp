// Run-control flags and their start values; the requester side of the builder hand-shake.
#include "frame/flags.h"

#include "platform/platform_threads.h"

std::atomic<int32_t> event_pending{0};
std::atomic<int32_t> pending_error{0};
std::atomic<int32_t> error_line{0};
std::atomic<int32_t> pause_flag{0};
std::atomic<int32_t> quit_request{0};
std::atomic<int32_t> shutting_down{0};
std::atomic<int32_t> threads_finished{0};
std::atomic<int32_t> exit_trapped{0};
std::atomic<int32_t> exit_request{0};
std::atomic<int32_t> window_hidden{0};
std::atomic<int32_t> window_allowed{0};
std::atomic<int32_t> window_created{0};
std::atomic<int32_t> display_thread_started{0};
std::atomic<uint32_t> frames_published{0};
std::atomic<int32_t> display_mode{1};
std::atomic<int32_t> display_handshake{0};
std::atomic<int32_t> display_pause{0};
std::atomic<int32_t> surfaces_changed{0};
std::atomic<int32_t> display_resting{0};
std::atomic<uint32_t> display_wakes{0};

void display_wake() {
  display_wakes.fetch_add(1, std::memory_order_release);
  if (display_resting.exchange(0, std::memory_order_acq_rel) != 0)
    platform_wake_word(display_wakes);
}

void flags_reset() {
  for (auto* f : {&event_pending, &pending_error, &error_line, &pause_flag, &quit_request,
                  &shutting_down, &threads_finished, &exit_trapped, &exit_request, &window_hidden,
                  &window_allowed, &window_created, &display_thread_started, &display_handshake,
                  &display_pause, &surfaces_changed, &display_resting})
    f->store(0);
  frames_published.store(0);
  display_mode.store(1);
}

void display_handshake_begin() {
  // In manual mode the builder runs only on the caller's own thread.
  if (display_mode.load(std::memory_order_acquire) == 0) return;
  // Raise the word before looking for the display thread: one that starts later sees it
  // and builds nothing until display_handshake_end, so only a running one is waited for.
  display_handshake.store(1, std::memory_order_seq_cst);
  if (!display_thread_exists()) return;
  display_wake();
  while (display_handshake.load(std::memory_order_acquire) != 2) {
    if (shutting_down.load(std::memory_order_acquire) != 0) return;
    platform_sleep_ms(0);
  }
}

void display_handshake_end() {
  display_handshake.store(0, std::memory_order_release);
  display_wake();  // the new screen is to be shown
}
