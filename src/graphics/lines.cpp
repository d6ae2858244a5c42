// LINE: lines, boxes and filled boxes in user coordinates, the styled line, the pixel
// line, and the segment clipper the other drawing statements reuse.
#include <bit>
#include <cmath>
#include <cstdlib>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "graphics/graphics.h"
#include "graphics/graphics_internal.h"

namespace {

// Moves the end (x, y) of a segment toward its other end (ox, oy) onto the first edge of the
// box whose crossing lies within the other axis's bounds; false when none does. The slopes
// are taken before the move: sy = dy / |dx|, sx = dx / |dy|. An edge qualifies only when
// the segment heads toward it, so its divisor is never zero.
bool move_to_edge(double x, double y, double ox, double oy, const ClipRect& b, double* nx,
                  double* ny) {
  double sx = (ox - x) / std::fabs(oy - y), sy = (oy - y) / std::fabs(ox - x);
  if (x > b.x2 && ox < x) {
    double c = std::nearbyint(y + sy * (x - b.x2));
    if (c >= b.y1 && c <= b.y2) return *nx = b.x2, *ny = c, true;
  }
  if (x < b.x1 && ox > x) {
    double c = std::nearbyint(y + sy * (b.x1 - x));
    if (c >= b.y1 && c <= b.y2) return *nx = b.x1, *ny = c, true;
  }
  if (y < b.y1 && oy > y) {
    double c = std::nearbyint(x + sx * (b.y1 - y));
    if (c >= b.x1 && c <= b.x2) return *nx = c, *ny = b.y1, true;
  }
  if (y > b.y2 && oy < y) {
    double c = std::nearbyint(x + sx * (y - b.y2));
    if (c >= b.x1 && c <= b.x2) return *nx = c, *ny = b.y2, true;
  }
  return false;
}

// Rounds half away from zero in single precision (add or subtract 0.5, drop the fraction).
inline int32_t round_away(float v) { return int32_t(v >= 0 ? v + 0.5f : v - 0.5f); }

// Draws a clipped segment: d + 1 pixels along the longer axis, the other coordinate a
// single-precision value growing by its total change / d each step. A pixel is drawn when
// the pattern, rotated left by one first, has its lowest bit set. A minor coordinate that
// single-precision drift carries past the box is not drawn.
void draw_segment(RtImage* im, const ClippedSegment& s, const ClipRect& b, uint32_t colour,
                  uint32_t pattern) {
  int32_t dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  int32_t d = std::max(std::abs(dx), std::abs(dy));
  bool x_major = std::abs(dx) >= std::abs(dy);
  int32_t major = x_major ? s.x1 : s.y1, major_step = (x_major ? dx : dy) < 0 ? -1 : 1;
  float minor = float(x_major ? s.y1 : s.x1);
  float inc = d == 0 ? 0.0f : float(x_major ? dy : dx) / float(d);
  int32_t lo = x_major ? b.y1 : b.x1;
  uint32_t span = uint32_t((x_major ? b.y2 : b.x2) - lo);
  size_t width = im->width;
  bool fast = pattern == 0xFFFFFFFFu && im->bytes_per_pixel == 1;
  if (fast) {
    uint8_t byte = uint8_t(colour & im->color_mask);
    uint8_t* px = im->pixels;
    if (x_major) {
      for (int32_t k = 0; k <= d; ++k, major += major_step, minor += inc) {
        int32_t m = round_away(minor);
        if (uint32_t(m - lo) <= span) image_store(px[size_t(m) * width + size_t(major)], byte);
      }
    } else {
      for (int32_t k = 0; k <= d; ++k, major += major_step, minor += inc) {
        int32_t m = round_away(minor);
        if (uint32_t(m - lo) <= span) image_store(px[size_t(major) * width + size_t(m)], byte);
      }
    }
    return;
  }
  for (int32_t k = 0; k <= d; ++k, major += major_step, minor += inc) {
    pattern = std::rotl(pattern, 1);
    if (!(pattern & 1)) continue;
    int32_t m = round_away(minor);
    if (uint32_t(m - lo) > span) continue;
    if (x_major) put_pixel(im, major, m, colour);
    else put_pixel(im, m, major, colour);
  }
}

}  // namespace

ClippedSegment clip_segment(double x1, double y1, double x2, double y2, const ClipRect& b) {
  ClippedSegment r{false, 0, 0, 0, 0, 0};
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
    return r;
  double ox1 = x1, oy1 = y1;
  if (!in_box(b, x1, y1)) {
    if ((x1 == x2 && y1 == y2) || (x1 < b.x1 && x2 < b.x1) || (x1 > b.x2 && x2 > b.x2) ||
        (y1 < b.y1 && y2 < b.y1) || (y1 > b.y2 && y2 > b.y2))
      return r;
    double nx, ny;
    if (!move_to_edge(x1, y1, x2, y2, b, &nx, &ny)) return r;
    r.skipped = std::max(std::fabs(nx - x1), std::fabs(ny - y1));
    x1 = nx;
    y1 = ny;
  }
  if (!in_box(b, x2, y2)) {
    double nx, ny;
    if (!move_to_edge(x2, y2, ox1, oy1, b, &nx, &ny)) return r;
    x2 = nx;
    y2 = ny;
  }
  r.visible = true;
  r.x1 = int32_t(x1);
  r.y1 = int32_t(y1);
  r.x2 = int32_t(x2);
  r.y2 = int32_t(y2);
  return r;
}

void line_pixels(double x1, double y1, double x2, double y2, uint32_t colour) {
  if (error_pending()) return;
  RtImage* im = write_page;
  if (!im || im->is_text) return;
  ClipRect b = drawing_box(im);
  ClippedSegment s = clip_segment(x1, y1, x2, y2, b);
  if (s.visible) draw_segment(im, s, b, colour, 0xFFFFFFFFu);
}

void line_user(float x1, float y1, float x2, float y2, uint32_t colour, uint32_t style) {
  if (error_pending()) return;
  RtImage* im = write_page;
  if (!im || im->is_text) return;
  double ax, ay, bx, by;
  if (!map_user_point(im, x1, y1, &ax, &ay) || !map_user_point(im, x2, y2, &bx, &by)) return;
  ClipRect b = drawing_box(im);
  ClippedSegment s = clip_segment(ax, ay, bx, by, b);
  if (!s.visible) return;
  uint32_t pattern = (style & 0xFFFF) * 0x10001u;
  pattern = std::rotl(pattern, int(std::fmod(s.skipped, 16.0)));
  draw_segment(im, s, b, colour, pattern);
}

void LINE(float x1, float y1, float x2, float y2, uint32_t colour, int32_t kind,
          uint32_t style, int32_t flags) {
  if (error_pending()) return;
  RtImage* im = pixel_write_page();
  if (!im) return;
  if (kind < LINE_SEGMENT || kind > LINE_FILLED_BOX) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  float ax = im->gfx_x, ay = im->gfx_y;
  if (flags & LINE_FIRST_POINT) {
    ax = (flags & LINE_STEP_FIRST) ? im->gfx_x + x1 : x1;
    ay = (flags & LINE_STEP_FIRST) ? im->gfx_y + y1 : y1;
  }
  bool step = flags & LINE_STEP_SECOND;
  float bx = step ? ax + x2 : x2, by = step ? ay + y2 : y2;
  im->gfx_x = bx;
  im->gfx_y = by;
  if (!(flags & LINE_COLOUR)) colour = im->fore_color;
  im->draw_color = colour;
  if (!(flags & LINE_STYLE)) style = 0xFFFF;
  if (kind == LINE_SEGMENT) {
    line_user(ax, ay, bx, by, colour, style);
  } else if (kind == LINE_BOX) {
    line_user(ax, ay, bx, ay, colour, style);
    line_user(bx, ay, bx, by, colour, style);
    line_user(bx, by, ax, by, colour, style);
    line_user(ax, by, ax, ay, colour, style);
  } else {
    box_fill_user(ax, ay, bx, by, colour);
  }
}
