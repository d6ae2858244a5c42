// PAINT in its colour form: the 4-connected region around a point that does not have the
// stop colour, within the viewport, painted once per pixel.
//
// The traversal runs breadth-first in generations, as the point-by-point fill would, but
// its entries are horizontal runs: each run found is marked in the visited map and painted
// whole, and the rows above and below are searched for further runs. An entry remembers
// the run it came from, so the way back is searched only where it reaches past that run.
// The pixel set is the one the point-by-point fill paints: every pixel of the region once,
// blended once on 32-bit pages. Queues grow as needed and coordinates are 32-bit, so any
// region on any page size is filled.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "graphics/graphics.h"
#include "graphics/graphics_internal.h"

namespace {

struct Run {
  int32_t x1, x2, y;        // the run, inclusive
  int32_t from_x1, from_x2;  // the run it was found from (empty for the first)
  int32_t dir;              // -1 found upward, +1 downward, 0 the first
};

// Work storage kept between fills: the visited map (one byte a pixel, all zero between
// fills) and the two generations.
uint8_t* visited = nullptr;
size_t visited_size = 0;
std::vector<Run> current, next;

bool visited_for(size_t pixels) {
  if (pixels <= visited_size) return true;
  std::free(visited);
  visited = static_cast<uint8_t*>(std::calloc(pixels, 1));
  visited_size = visited ? pixels : 0;
  return visited != nullptr;
}

template <typename Pixel>
struct Filler {
  RtImage* im;
  Pixel* px;
  size_t width;
  ClipRect box;
  Pixel stop;
  uint32_t fill;
  bool store;  // 1-byte page, blend_off or an opaque colour: the fill is stored
  int32_t top, bottom, left, right;  // rows and columns touched (for clearing the map)
  int64_t painted = 0;

  bool open(size_t i) const { return !visited[i] && image_load(px[i]) != stop; }

  void paint(int32_t y, int32_t x1, int32_t x2) {
    size_t i = size_t(y) * width + size_t(x1), n = size_t(x2 - x1 + 1);
    std::memset(visited + i, 1, n);
    painted += int64_t(n);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
    left = std::min(left, x1);
    right = std::max(right, x2);
    if constexpr (sizeof(Pixel) == 1) {
      surface_fill(px + i, uint8_t(fill), n);
    } else if (store) {
      surface_fill32(px + i, fill, n);
    } else if (fill >> 24) {
      for (size_t k = 0; k < n; ++k) image_store(px[i + k], blend_pixel(fill, image_load(px[i + k])));
    }
  }

  // The run through the open pixel (x, y): widened both ways, painted, queued.
  int32_t take_run(int32_t x, int32_t y, const Run* from, int32_t dir) {
    size_t row = size_t(y) * width;
    int32_t a = x, b = x;
    while (a > box.x1 && open(row + size_t(a - 1))) --a;
    while (b < box.x2 && open(row + size_t(b + 1))) ++b;
    paint(y, a, b);
    next.push_back(Run{a, b, y, from ? from->x1 : 1, from ? from->x2 : 0, dir});
    return b;
  }

  // Searches row y between x1 and x2 for open pixels; each starts a run.
  void search(int32_t y, int32_t x1, int32_t x2, const Run& from, int32_t dir) {
    if (y < box.y1 || y > box.y2) return;
    x1 = std::max(x1, box.x1);
    x2 = std::min(x2, box.x2);
    size_t row = size_t(y) * width;
    for (int32_t x = x1; x <= x2; ++x)
      if (open(row + size_t(x))) x = take_run(x, y, &from, dir) + 1;
  }

  void run(int32_t sx, int32_t sy) {
    top = bottom = sy;
    left = right = sx;
    take_run(sx, sy, nullptr, 0);
    while (!next.empty()) {
      current.swap(next);
      next.clear();
      for (size_t k = 0; k < current.size(); ++k) {
        const Run r = current[k];
        for (int32_t dir : {-1, 1}) {
          if (dir == -r.dir && r.from_x1 <= r.from_x2) {
            // The way back: only where this run reaches past the one it came from.
            search(r.y + dir, r.x1, r.from_x1 - 1, r, dir);
            search(r.y + dir, r.from_x2 + 1, r.x2, r, dir);
          } else {
            search(r.y + dir, r.x1, r.x2, r, dir);
          }
        }
      }
    }
    current.clear();
    for (int32_t y = top; y <= bottom; ++y)
      std::memset(visited + size_t(y) * width + size_t(left), 0, size_t(right - left + 1));
  }
};

}  // namespace

void paint_storage_release() {
  std::free(visited);
  visited = nullptr;
  visited_size = 0;
  std::vector<Run>().swap(current);
  std::vector<Run>().swap(next);
}

int64_t paint_region(int32_t x, int32_t y, uint32_t fill, uint32_t stop) {
  if (error_pending()) return 0;
  RtImage* im = write_page;
  if (!im || im->is_text || !im->pixels) return 0;
  ClipRect box = drawing_box(im);
  if (!in_box(box, x, y)) return 0;
  if (!visited_for(size_t(im->width) * im->height)) {
    critical_error(CRITICAL_PAINT_MAP);
    return 0;
  }
  if (im->bytes_per_pixel == 1) {
    Filler<uint8_t> f{im, im->pixels, im->width, box, uint8_t(stop), fill & im->color_mask,
                      true, 0, 0, 0, 0};
    if (image_load(f.px[size_t(y) * f.width + size_t(x)]) == f.stop) return 0;
    f.run(x, y);
    return f.painted;
  }
  Filler<uint32_t> f{im, reinterpret_cast<uint32_t*>(im->pixels), im->width, box, stop, fill,
                     im->blend_off || (fill >> 24) == 255, 0, 0, 0, 0};
  if (image_load(f.px[size_t(y) * f.width + size_t(x)]) == f.stop) return 0;
  f.run(x, y);
  return f.painted;
}

void PAINT(float x, float y, uint32_t fill, uint32_t border, int32_t flags) {
  if (error_pending()) return;
  RtImage* im = pixel_write_page();
  if (!im) return;
  if (flags & PAINT_BACKGROUND) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  if (!(flags & PAINT_FILL)) fill = im->fore_color;
  if (im->bytes_per_pixel == 1) fill &= im->color_mask;
  im->draw_color = fill;
  uint32_t stop = (flags & PAINT_BORDER) ? border : fill;
  if (im->bytes_per_pixel == 1) stop &= im->color_mask;
  move_pen(im, x, y, flags & PAINT_STEP);
  double px, py;
  if (!map_user_point(im, im->gfx_x, im->gfx_y, &px, &py)) return;
  if (!in_box(drawing_box(im), px, py)) return;
  paint_region(int32_t(px), int32_t(py), fill, stop);
}
