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
//
// The tile form fills the same region; each pixel takes the tile's colour at its place on
// the page (column x mod 8, row y mod the tile's rows), so neighbouring fills line up.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "graphics/graphics.h"
#include "graphics/graphics_internal.h"
#include "strings/strings.h"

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

// A tile: rows of eight pixel values, repeated over the page from its top-left corner.
struct Tile {
  int32_t rows = 0;
  uint32_t colour[64][8];
  uint64_t bytes[64];  // 1-byte pages: the row's eight values as eight bytes
};

// Relaxed-atomic stores of a tile row over pixels x1..x1 + n - 1 of a 1-byte row: single
// bytes up to an 8-byte boundary, then whole words, each the row turned to its column.
void tile_bytes(uint8_t* row, int32_t x1, size_t n, uint64_t pattern) {
  uint8_t* p = row + x1;
  size_t x = size_t(x1);
  auto byte_at = [&](size_t col) { return uint8_t(pattern >> (8 * (col & 7))); };
  while (n && (reinterpret_cast<uintptr_t>(p) & 7)) {
    image_store(*p++, byte_at(x++));
    --n;
  }
  unsigned r = unsigned(x & 7) * 8;
  uint64_t word = r ? (pattern >> r) | (pattern << (64 - r)) : pattern;
  for (; n >= 8; n -= 8, p += 8, x += 8) image_store(*reinterpret_cast<uint64_t*>(p), word);
  while (n--) image_store(*p++, byte_at(x++));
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
  const Tile* tile = nullptr;  // the tile form: paints the tile instead of the fill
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
    if (tile) {
      int32_t tr = y % tile->rows;
      if constexpr (sizeof(Pixel) == 1) {
        tile_bytes(px + size_t(y) * width, x1, n, tile->bytes[tr]);
      } else {
        const uint32_t* c = tile->colour[tr];
        for (size_t k = 0; k < n; ++k) {
          uint32_t v = c[(size_t(x1) + k) & 7];
          Pixel& p = px[i + k];
          image_store(p, im->blend_off ? v : blend_pixel(v, image_load(p)));
        }
      }
    } else if constexpr (sizeof(Pixel) == 1) {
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

namespace {

int64_t fill_region(int32_t x, int32_t y, uint32_t fill, uint32_t stop, const Tile* tile) {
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
    f.tile = tile;
    if (image_load(f.px[size_t(y) * f.width + size_t(x)]) == f.stop) return 0;
    f.run(x, y);
    return f.painted;
  }
  Filler<uint32_t> f{im, reinterpret_cast<uint32_t*>(im->pixels), im->width, box, stop, fill,
                     im->blend_off || (fill >> 24) == 255, 0, 0, 0, 0};
  f.tile = tile;
  if (image_load(f.px[size_t(y) * f.width + size_t(x)]) == f.stop) return 0;
  f.run(x, y);
  return f.painted;
}

// Bytes of one tile row on a page: 1 (2 colours), 2 (4 colours), 4 (the planes of 16
// colours), 8 (256 colours) or 32 (32-bit pages).
size_t tile_row_bytes(const RtImage* im) {
  if (im->bytes_per_pixel == 4) return 32;
  switch (im->bits_per_pixel) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 4;
    default: return 8;
  }
}

// The eight pixel values of a tile row given as `bytes` (row_bytes of them).
void tile_row(const RtImage* im, const uint8_t* b, uint32_t* out) {
  for (int j = 0; j < 8; ++j) {
    uint32_t v = 0;
    if (im->bytes_per_pixel == 4) {
      std::memcpy(&v, b + 4 * j, 4);
    } else if (im->bits_per_pixel == 1) {
      v = (b[0] >> (7 - j)) & 1;
    } else if (im->bits_per_pixel == 2) {
      v = (b[j / 4] >> (6 - 2 * (j % 4))) & 3;
    } else if (im->bits_per_pixel == 4) {
      for (int p = 0; p < 4; ++p) v |= uint32_t((b[p] >> (7 - j)) & 1) << p;
    } else {
      v = b[j];
    }
    out[j] = im->bytes_per_pixel == 4 ? v : v & im->color_mask;
  }
}

// The first `n` bytes of a string, zero-padded.
void padded(const RtString* s, size_t from, size_t n, uint8_t* out) {
  std::memset(out, 0, n);
  if (s && size_t(s->len) > from) std::memcpy(out, s->text + from, std::min(n, size_t(s->len) - from));
}

}  // namespace

int64_t paint_region(int32_t x, int32_t y, uint32_t fill, uint32_t stop) {
  return fill_region(x, y, fill, stop, nullptr);
}

void PAINT_TILE(float x, float y, RtString* tile, uint32_t border, RtString* background,
                int32_t flags) {
  if (error_pending()) return;
  RtImage* im = pixel_write_page();
  if (!im) return;
  if (!tile || tile->len < 1 || tile->len > 64) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  size_t rb = tile_row_bytes(im);
  static Tile t;
  t.rows = int32_t((size_t(tile->len) + rb - 1) / rb);
  uint8_t row[32], back[32];
  if (flags & TILE_BACKGROUND_GIVEN) padded(background, 0, rb, back);
  int32_t same_as_background = 0;
  for (int32_t r = 0; r < t.rows; ++r) {
    padded(tile, size_t(r) * rb, rb, row);
    // The background names a tile row the fill may meet on the page; a tile with more than
    // two such rows in a row is refused, as it always has been.
    same_as_background = (flags & TILE_BACKGROUND_GIVEN) && !std::memcmp(row, back, rb)
                             ? same_as_background + 1 : 0;
    if (same_as_background > 2) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    tile_row(im, row, t.colour[r]);
    uint8_t b8[8];
    for (int j = 0; j < 8; ++j) b8[j] = uint8_t(t.colour[r][j]);
    std::memcpy(&t.bytes[r], b8, 8);
  }
  uint32_t stop = (flags & TILE_BORDER_GIVEN) ? border : im->fore_color;
  if (im->bytes_per_pixel == 1) stop &= im->color_mask;
  move_pen(im, x, y, flags & TILE_STEP);
  double px, py;
  if (!map_user_point(im, im->gfx_x, im->gfx_y, &px, &py)) return;
  if (!in_box(drawing_box(im), px, py)) return;
  fill_region(int32_t(px), int32_t(py), 0, stop, &t);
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
