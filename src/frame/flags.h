// Run-control flags: the words the four threads use to steer each other.
// Each is written by single stores and polled by the other threads; no lock guards them.
#pragma once
#include <atomic>
#include <cstdint>

extern std::atomic<int32_t> event_pending;     // next statement check calls check_event
extern std::atomic<int32_t> pending_error;     // error waiting to be reported; 0 = none
extern std::atomic<int32_t> error_line;        // line shown after "Line:"
extern std::atomic<int32_t> pause_flag;        // the program is paused (Pause key)
extern std::atomic<int32_t> quit_request;      // end the program
extern std::atomic<int32_t> shutting_down;     // the process is ending: park or return
extern std::atomic<int32_t> threads_finished;  // bit 0 program parked, bit 1 timer returned
extern std::atomic<int32_t> exit_trapped;      // close requests and Break are only recorded
extern std::atomic<int32_t> exit_request;      // bit 0 close, bit 1 Break while trapped
extern std::atomic<int32_t> window_hidden;
extern std::atomic<int32_t> window_allowed;
extern std::atomic<int32_t> window_created;
extern std::atomic<int32_t> display_thread_started;
extern std::atomic<uint32_t> frames_published;  // counts the frames handed to the window

// The statement protocol: after every statement of the program module.
void check_event(int line);
inline void statement_end(int line) {
  if (event_pending.load(std::memory_order_acquire)) check_event(line);
}
