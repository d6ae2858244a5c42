// The display thread's loop and the frame builder: turns the display page into frames
// in the frame ring, about 31 times a second in automatic mode while the page changes, or
// on demand. While nothing it shows can change, the display thread rests: until
// display_wake (frame/flags.h), a write to a page, or the next change of the blink phase.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "frame/flags.h"

// The display mode and the hand-shake words that stop the builder (display_mode,
// display_handshake, display_pause, surfaces_changed) are run-control words: frame/flags.h.

// 1 at the end of every frame-builder run; cleared by a caller that waits for the next run.
extern std::atomic<int32_t> frame_done;
// One more per frame step of the display loop, in every mode; bit 3 is the blink phase.
// While the display thread rests it adds the steps its rest stood for when it wakes (one
// per 32 ms), so the blink keeps its pace.
extern std::atomic<int32_t> frame_counter;
// The emulated vertical retrace (port 0x3DA bit 3 reads 1 while either is set).
extern std::atomic<int32_t> retrace_latch;
extern std::atomic<int32_t> in_retrace;
// 1 once a frame has been published from the current caches; cleared (the next frame is
// drawn whole) when the builder takes surfaces_changed or cannot get a ring slot.
extern std::atomic<int32_t> cache_valid;
// Set by an operation that runs a system command: -1 keeps the display loop idle (64 ms
// passes), any other non-zero value makes the next pass build one frame at once.
extern std::atomic<int32_t> display_suspend;

// SCREEN 10: the two colours of each monochrome colour number, shown alternately.
extern uint32_t mono_blink_table[2][9];

inline bool blink_on() { return (frame_counter.load(std::memory_order_relaxed) & 8) != 0; }

void display_init();       // start-up: mono_blink_table and the builder's caches
// Tests: free every frame, empty the ring and the caches, put the words at their start values.
void display_reset();
void display_loop();       // the display thread's loop; returns when the process is to end
// The key layer's lock-key synchronisation, run every second pass of the display loop while
// it does not rest; set at start-up (input_connect, input/keyboard.h). None until then.
void display_set_lock_sync(void (*step)());
// Composes the display page into the ring if anything changed; true when the page showed
// nothing new (so the display thread may rest).
bool build_frame();
// The screen mode of the page the calling thread's last build_frame looked at; -1 when it
// looked at none (no page, a hand-shake, a hidden window).
int32_t last_built_mode();
void display_now();        // manual display: present a frame now
// Switch to manual display: the display thread ends the frame step it is in (composing its
// frame) and answers. False when there is no display thread (the mode is manual at once).
bool display_manual();
void display_auto();       // back to automatic display
void wait_next_frame();    // wait until the display thread has composed its next frame


// Frame tap (tests and screenshots): a copy of the newest published frame.
struct TappedFrame {
  int32_t width = 0;
  int32_t height = 0;
  int32_t slot = 0;               // ring slot it came from; 0 = none yet
  std::vector<uint32_t> pixels;   // 0xAARRGGBB, row 0 at the top
};
bool display_tap_frame(TappedFrame& out);          // false when nothing is published yet
bool display_tap_write_ppm(const char* path);      // newest frame as a binary PPM file
