// Helpers shared by the graphics modules only.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphics/graphics.h"

// The rectangle drawing may touch: the viewport, cut to the page (a viewport is always on
// its page; the cut keeps a stale one from reaching outside the pixels).
inline ClipRect drawing_box(const RtImage* im) {
  return ClipRect{std::max(im->view_x1, 0), std::max(im->view_y1, 0),
                 std::min<int32_t>(im->view_x2, im->width - 1),
                 std::min<int32_t>(im->view_y2, im->height - 1)};
}
inline bool in_box(const ClipRect& b, double x, double y) {
  return x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2;
}

// The write page when it is a pixel surface; error 5 for a text page, null with nothing
// raised when there is none.
RtImage* pixel_write_page();

// Moves the graphics cursor to (x, y), or by (x, y) with STEP.
inline void move_pen(RtImage* im, float x, float y, bool step) {
  if (step) {
    im->gfx_x += x;
    im->gfx_y += y;
  } else {
    im->gfx_x = x;
    im->gfx_y = y;
  }
}

// Writes one pixel known to lie on the page, by the rules of pixel_write.
inline void put_pixel(RtImage* im, int32_t x, int32_t y, uint32_t colour) {
  size_t i = size_t(y) * im->width + size_t(x);
  if (im->bytes_per_pixel == 1) {
    image_store(im->pixels[i], uint8_t(colour & im->color_mask));
    return;
  }
  uint32_t* p = reinterpret_cast<uint32_t*>(im->pixels) + i;
  image_store(*p, im->blend_off ? colour : blend_pixel(colour, image_load(*p)));
}

// Releases the flood fill's work storage.
void paint_storage_release();
