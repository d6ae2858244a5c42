// Graphics primitives on pixel pages: coordinates, viewport and window, points, lines and
// boxes, circles and arcs, flood fill, the DRAW language, colour values and image
// attributes, and text at a graphics point. Every operation works on the write page (or
// the image it names) and returns at once, doing nothing, while an error is pending.
#pragma once
#include <cstdint>

#include "screen/draw.h"
#include "screen/screen.h"

// ---- Coordinates, points, viewport and window ---------------------------------------------

// A user point becomes a pixel: with a window (view_state 2) px = [x * scale_x +
// scale_offset_x] + view_offset_x, with a viewport only px = [x] + view_offset_x, else
// px = [x] (likewise y); [v] is the nearest integer, ties to even. Pixels are drawn only
// inside the viewport (the whole page when view_state is 0).
//
// Pixel coordinates travel as doubles holding whole numbers, so coordinates far beyond any
// page (1e30) keep their exact relation to the page and are clipped, never wrapped. A
// NaN or infinite coordinate maps to no pixel: statements given one draw nothing.

// Maps a user point with an image's mapping; false when a coordinate is NaN or infinite.
bool map_user_point(const RtImage* im, float x, float y, double* px, double* py);
// The same mapping without the rounding (window: x * scale + scale offset + view offset).
void map_user_exact(const RtImage* im, double x, double y, double* px, double* py);
// True when the pixel lies inside the image's viewport.
inline bool in_viewport(const RtImage* im, double px, double py) {
  return px >= im->view_x1 && px <= im->view_x2 && py >= im->view_y1 && py <= im->view_y2;
}

// PSET and PRESET: flags bit 0 STEP, bit 1 colour given. PRESET's default colour is
// back_color. Both set draw_color and move the graphics cursor.
void PSET(float x, float y, uint32_t colour, int32_t flags);
void PRESET(float x, float y, uint32_t colour, int32_t flags);
// POINT (x, y): the read page's pixel (byte AND color_mask, or the 32-bit value), -1
// outside the viewport. POINT (n): 0, 1 the graphics cursor in viewport pixels, 2, 3 in
// user coordinates; anything else is error 5.
double POINT(float x, float y);
double POINT(double n);
// VIEW: flags bit 0 coordinates, bit 1 SCREEN form, bit 2 fill given, bit 3 border given.
void VIEW(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill, uint32_t border,
          int32_t flags);
// WINDOW: flags bit 0 coordinates, bit 1 SCREEN form (y grows downward).
void WINDOW(float x1, float y1, float x2, float y2, int32_t flags);

// Filled rectangle in user coordinates, mapped and clipped to the viewport.
void box_fill_user(float x1, float y1, float x2, float y2, uint32_t colour);
// Filled rectangle in pixels on the write page, no mapping and no viewport clipping (it is
// still cut to the page).
void box_fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
// pixel_write only inside the write page's viewport.
void pixel_write_clipped(int64_t x, int64_t y, uint32_t colour);

// Puts the graphics tables back to their start-up state (the flood fill's work storage is
// released).
void graphics_reset();


// ---- Lines and boxes -----------------------------------------------------------------------

// LINE: kind 0 line, 1 box (B), 2 filled box (BF); flags bit 0 first point given, bit 1
// STEP on the second point, bit 2 STEP on the first point, bit 3 colour given, bit 4 style
// given. A style is 16 bits read from the top bit, repeating every 16 pixels.
void LINE(float x1, float y1, float x2, float y2, uint32_t colour, int32_t kind,
          uint32_t style, int32_t flags);
// Mapped, clipped, styled line in user coordinates on the write page.
void line_user(float x1, float y1, float x2, float y2, uint32_t colour, uint32_t style);
// Clipped solid line between pixels (whole numbers) on the write page.
void line_pixels(double x1, double y1, double x2, double y2, uint32_t colour);

// A segment between whole-numbered pixel ends clipped to an inclusive rectangle.
struct ClippedSegment {
  bool visible;
  int32_t x1, y1, x2, y2;  // clipped ends, inside the box when visible
  double skipped;          // pixels cut from the start (whole number, may exceed 2^31)
};
ClippedSegment clip_segment(double x1, double y1, double x2, double y2, const ClipRect& box);


// ---- Circles, ellipses and arcs ------------------------------------------------------------

// CIRCLE: flags bit 0 STEP, bit 1 colour given, bit 2 start given, bit 3 end given, bit 4
// aspect given. A negative start or end draws a radius line to that end; angles above 2 pi
// are error 5; end < start draws the arc that wraps through angle 0.
void CIRCLE(double x, double y, double radius, uint32_t colour, double start, double end,
            double aspect, int32_t flags);


// ---- Flood fill ----------------------------------------------------------------------------

// PAINT (colour form): fills the 4-connected region around the point that does not have
// the border colour (the fill colour when no border is given), within the viewport.
// flags bit 0 STEP, bit 1 fill given, bit 2 border given, bit 3 the third argument given
// (a tile-pattern form, error 5 here).
void PAINT(float x, float y, uint32_t fill, uint32_t border, int32_t flags);
// The fill itself from a pixel of the write page, with stored values (colours already
// masked); returns the number of pixels painted.
int64_t paint_region(int32_t px, int32_t py, uint32_t fill, uint32_t stop);


// ---- The DRAW language ---------------------------------------------------------------------



// ---- Colour values and image attributes ----------------------------------------------------



// ---- Text at a graphics point --------------------------------------------------------------


