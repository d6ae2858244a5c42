// The mouse queue: every pointer event from the window layer, replayed one by one by the
// program. The window thread appends; the program thread steps through it.
#pragma once
#include <cstdint>

// Window thread (FreeGLUT callbacks and the event hook). Buttons are FreeGLUT numbers:
// 0 left, 1 middle, 2 right, 4 and 5 the wheel; anything else counts as left.
void mouse_button_down(int button, int x, int y);
void mouse_button_up(int button, int x, int y);
void mouse_wheel_step(int direction, int x, int y);  // > 0 one notch forward
void mouse_motion(int x, int y);
void mouse_raw_move(int dx, int dy);

// Program thread: the current entry.
int32_t mouse_input();               // -1 stepped to a newer entry, 0 none
int32_t mouse_button(int32_t n);     // 1 left, 2 right, 3 middle; error 5 below 1
int32_t mouse_wheel();               // -1, 0 or 1
int32_t mouse_movement_x();
int32_t mouse_movement_y();
int32_t mouse_raw_x();               // window pixel position of the current entry
int32_t mouse_raw_y();

void mouse_reset();                  // start-up: empty queue, entry 0 all zero
