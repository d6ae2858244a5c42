// The mouse queue: every pointer event from the window layer, replayed one by one by the
// program. The window thread appends; the program thread steps through it.
#pragma once
#include <cstdint>

// Window thread (FreeGLUT callbacks and the window watch). Buttons are FreeGLUT numbers:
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
// Position of the current entry on the visible page, through the window's pointer mapping:
// pixels on a pixel page; on a text page the 1-based column (row) under the pointer, kept
// 0.001 off a rounding tie so that rounding the value always gives that column (row).
float mouse_x();
float mouse_y();
// Moves the pointer over the given point of the visible page (units as mouse_x and mouse_y
// give them: pixels, or 1-based columns and rows on a text page). A point outside the page
// raises error 5; without a window nothing moves.
void mouse_move(int32_t x, int32_t y);

// One axis of mouse_x / mouse_y: the pointer's frame pixel (through the window's pointer
// mapping) on a page `page_pixels` wide (high) whose cells are `cell_pixels`; `text` selects
// the column (row) result.
float mouse_page_coordinate(int32_t frame_pixel, int32_t page_pixels, int32_t cell_pixels,
                            bool text);
// The reverse of the mapping (offset, scale) for mouse_move: a window coordinate over frame
// pixel `pixel`.
int32_t mouse_window_coordinate(int32_t pixel, int32_t offset, float scale);

void mouse_reset();                  // start-up: empty queue, entry 0 all zero
