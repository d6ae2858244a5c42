// Run-control flags: the words the four threads use to steer each other. Every word, lock
// and wake-up the threads share is listed, with who writes and who reads, in frame/threads.h.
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

// ---- Display modes and the hand-shakes that stop the frame builder ----
// 1 automatic (start), 0 manual, -1 switching to manual (the next frame step sets 0).
extern std::atomic<int32_t> display_mode;
// Hand-shake words: the requester sets 1, the display thread answers 2 and stops,
// the requester sets 0 when done.
extern std::atomic<int32_t> display_handshake;  // SCREEN and WIDTH against the builder
extern std::atomic<int32_t> display_pause;
// Set by SCREEN and WIDTH (while the builder is stopped) when the surfaces changed under
// the frame builder; the builder takes it at its next run and draws that frame whole.
extern std::atomic<int32_t> surfaces_changed;

// Whether a display thread exists. Read after the caller's own store to a word that the
// display thread reads (store, then load, both sequentially consistent): when this reads 0,
// the display thread's first look at that word comes later and sees the store.
inline bool display_thread_exists() {
  return display_thread_started.load(std::memory_order_seq_cst) != 0;
}

// Requester side of display_handshake (SCREEN, WIDTH): returns once the builder has stopped.
// Asks only while the display thread is running and composing frames; gives up when the
// process is shutting down.
void display_handshake_begin();
void display_handshake_end();

// ---- Waking the display thread ----
// The display thread rests while nothing it shows can change. display_resting is 1 from
// just before it takes its last look until it wakes (2 instead in manual display mode, where
// page writes show nothing until the program asks for a frame, so they do not wake it);
// display_wakes counts wake-ups and is the word it sleeps on.
extern std::atomic<int32_t> display_resting;
extern std::atomic<uint32_t> display_wakes;
// Wakes the display thread to look at a change: a word it reads (close, END, Break, the
// display mode and pause, SCREEN's hand-shake, the window shown) must be stored first.
// Any thread, and signal handlers (async-signal-safe).
void display_wake();
// After stores to anything the frame builder reads (page pixels, cells, palette, cursor):
// one relaxed load, and a wake only while the display thread rests. The display thread's
// all-thread barrier before its last look orders the caller's stores before this load.
inline void display_note_write() {
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the load stays after the stores
  if (display_resting.load(std::memory_order_relaxed) == 1) [[unlikely]] display_wake();
}

// Every word above and below back at its start value (tests; start-up has them there).
void flags_reset();

// The statement protocol: after every statement of the program module.
void check_event(int line);
inline void statement_end(int line) {
  if (event_pending.load(std::memory_order_acquire)) check_event(line);
}
