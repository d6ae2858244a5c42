// The display thread's loop and the frame builder: turns the display page into frames
// in the frame ring, about 31 times a second in automatic mode, or on demand.
#pragma once
#include <atomic>
#include <cstdint>

// 1 automatic (start), 0 manual, -1 switching to manual (the next frame step sets 0).
extern std::atomic<int32_t> display_mode;
// Hand-shake words: the requester sets 1, the display thread answers 2 and stops,
// the requester sets 0 when done.
extern std::atomic<int32_t> display_handshake;  // SCREEN and WIDTH against the builder
extern std::atomic<int32_t> display_pause;

void display_init();       // start-up: mono_blink_table and the builder's caches
void display_loop();       // the display thread's loop; returns when the process is to end
void build_frame();        // compose the display page into the ring if anything changed
void display_now();        // manual display: present a frame now
void display_auto();       // back to automatic display
void wait_next_frame();    // wait until the display thread has composed its next frame

// Requester side of display_handshake (SCREEN, WIDTH): returns once the builder has stopped.
void display_handshake_begin();
void display_handshake_end();
