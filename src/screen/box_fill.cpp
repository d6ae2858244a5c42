// The box fill of pixel surfaces: one filled rectangle, row by row, by the rules of
// pixel_write. CLS clears through it; the graphics statements fill their boxes with it.
#include <algorithm>

#include "screen/draw.h"
#include "screen/screen.h"

void surface_box_fill(RtImage* im, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      uint32_t colour, bool blend) {
  if (!im || im->is_text || !im->pixels) return;
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min<int32_t>(x2, im->width - 1);
  y2 = std::min<int32_t>(y2, im->height - 1);
  if (x2 < x1 || y2 < y1) return;
  size_t n = size_t(x2 - x1 + 1);
  if (im->bytes_per_pixel == 1) {
    uint8_t byte = uint8_t(colour & im->color_mask);
    for (int32_t y = y1; y <= y2; ++y)
      surface_fill(im->pixels + size_t(y) * im->width + size_t(x1), byte, n);
    return;
  }
  uint32_t alpha = colour >> 24;
  if (blend && alpha == 0) return;
  for (int32_t y = y1; y <= y2; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(im->pixels) + size_t(y) * im->width + x1;
    if (!blend || alpha == 255) {
      surface_fill32(row, colour, n);
      continue;
    }
    for (size_t i = 0; i < n; ++i) image_store(row[i], blend_pixel(colour, image_load(row[i])));
  }
}
