// CIRCLE: circles, ellipses and arcs with optional radius lines. The outline is traced by
// a rotation-stepped angle with mirrored quadrants and a one-point delay that keeps
// neighbouring points from being plotted twice.
//
// Outlines too large to trace step by step in bounded time (more than 2^20 steps a
// quadrant) are drawn where they cross the viewport instead: each viewport column and row
// takes the outline's point there, so the cost follows the viewport, not the radius.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "graphics/graphics.h"
#include "graphics/graphics_internal.h"

namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr double MAX_QUADRANT_STEPS = 1 << 20;

struct Arc {
  double start, end;
  bool wrap, full;
  bool inside(double a) const {
    return full || (wrap ? (a <= start || a >= end) : (start <= a && a <= end));
  }
};

double mode_aspect(uint16_t mode) {
  switch (mode) {
    case 1:
    case 7:
    case 13: return 0.8333333333333334;
    case 2:
    case 8: return 0.4166666666666667;
    case 9:
    case 10: return 0.7291666666666666;
    default: return 1;
  }
}

// The traced outline: n + 1 points a quadrant, each drawn in the quadrants whose angle lies
// on the arc, one point late so that a point next to the last one drawn is dropped.
void trace(RtImage* im, const ClipRect& b, double pcx, double pcy, double rx, double ry,
           int64_t n, const Arc& arc, uint32_t colour) {
  double step = (std::numbers::pi / 2) / double(n);
  double cs = std::cos(step), sn = std::sin(step);
  double c = 1, s = 0;
  double a0 = 0, a1 = std::numbers::pi, a2 = std::numbers::pi, a3 = TWO_PI;
  // The whole outline inside the box (a pixel of margin for the rounding): no clipping.
  bool inside = pcx - rx - 1 >= b.x1 && pcx + rx + 1 <= b.x2 && pcy - ry - 1 >= b.y1 &&
                pcy + ry + 1 <= b.y2;
  int64_t cx = int64_t(pcx), cy = int64_t(pcy);
  auto plot = [&](int64_t x, int64_t y) {
    if (inside || (x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2))
      put_pixel(im, int32_t(x), int32_t(y), colour);
  };
  auto draw = [&](int64_t px, int64_t py) {
    if (arc.inside(a0)) plot(cx + px, cy + py);
    if (arc.inside(a1)) plot(cx - px, cy + py);
    if (arc.inside(a2)) plot(cx - px, cy - py);
    if (arc.inside(a3)) plot(cx + px, cy - py);
  };
  int64_t last_x = 0, last_y = 0, pend_x = 0, pend_y = 0;
  for (int64_t k = 0; k <= n; ++k) {
    int64_t px = int64_t(rx * c + 0.5), py = int64_t(ry * s - 0.5);
    if (k == 0) {
      draw(px, py);
      last_x = px;
      last_y = py;
    } else if (std::abs(px - last_x) > 1 || std::abs(py - last_y) > 1) {
      draw(pend_x, pend_y);
      last_x = pend_x;
      last_y = pend_y;
    }
    pend_x = px;
    pend_y = py;
    double c2 = cs * c + sn * s;
    s = cs * s - sn * c;
    c = c2;
    if (k >= 1) {
      a0 += step;
      a2 += step;
      a1 -= step;
      a3 -= step;
    }
  }
  draw(pend_x, pend_y);
}

// The same trace for a full outline on a 1-byte page: no angles, direct stores. Coordinates
// fit 32 bits here (the radius is at most about 667,000 and the box meets the viewport).
template <bool Clip>
void trace_full_bytes(RtImage* im, const ClipRect& b, double pcx, double pcy, double rx,
                      double ry, int64_t n, uint32_t colour) {
  double step = (std::numbers::pi / 2) / double(n);
  double cs = std::cos(step), sn = std::sin(step);
  uint8_t* pixels = im->pixels;
  size_t width = im->width;
  uint8_t byte = uint8_t(colour & im->color_mask);
  int32_t cx = int32_t(pcx), cy = int32_t(pcy);
  uint32_t w = uint32_t(b.x2 - b.x1), h = uint32_t(b.y2 - b.y1);
  auto plot = [&](int32_t x, int32_t y) {
    if (!Clip || (uint32_t(x - b.x1) <= w && uint32_t(y - b.y1) <= h))
      image_store(pixels[size_t(y) * width + size_t(x)], byte);
  };
  // All four mirrors of (px, py) (py <= 0) lie inside when px <= reach_x and -py <= reach_y.
  int32_t reach_x = std::min(cx - b.x1, b.x2 - cx), reach_y = std::min(cy - b.y1, b.y2 - cy);
  auto draw = [&](int32_t px, int32_t py) {
    if (Clip && !(px <= reach_x && -py <= reach_y)) {
      plot(cx + px, cy + py);
      plot(cx - px, cy + py);
      plot(cx - px, cy - py);
      plot(cx + px, cy - py);
      return;
    }
    uint8_t* row_up = pixels + size_t(cy + py) * width;
    uint8_t* row_down = pixels + size_t(cy - py) * width;
    image_store(row_up[cx + px], byte);
    image_store(row_up[cx - px], byte);
    image_store(row_down[cx - px], byte);
    image_store(row_down[cx + px], byte);
  };
  double c = 1, s = 0;
  int32_t last_x = int32_t(rx + 0.5), last_y = 0, pend_x = last_x, pend_y = 0;
  draw(last_x, last_y);
  for (int64_t k = 1; k <= n; ++k) {
    double c2 = cs * c + sn * s;
    s = cs * s - sn * c;
    c = c2;
    int32_t px = int32_t(rx * c + 0.5), py = int32_t(ry * s - 0.5);
    if (uint32_t(px - last_x + 1) > 2 || uint32_t(py - last_y + 1) > 2) {
      draw(pend_x, pend_y);
      last_x = pend_x;
      last_y = pend_y;
    }
    pend_x = px;
    pend_y = py;
  }
  draw(pend_x, pend_y);
}

// The outline of a very large ellipse where it crosses the box: for each column the rows
// where the outline meets it, for each row the columns, each pixel once.
void crossings(RtImage* im, const ClipRect& b, double pcx, double pcy, double rx, double ry,
               const Arc& arc, uint32_t colour) {
  std::vector<std::pair<int32_t, int32_t>> points;
  auto add = [&](double x, double y) {
    if (!in_box(b, x, y)) return;
    double a = std::atan2(-(y - pcy) / std::max(ry, 1e-300), (x - pcx) / std::max(rx, 1e-300));
    if (a < 0) a += TWO_PI;
    if (arc.inside(a)) points.emplace_back(int32_t(y), int32_t(x));
  };
  if (rx > 0)
    for (int32_t x = b.x1; x <= b.x2; ++x) {
      double u = (x - pcx) / rx;
      if (std::fabs(u) > 1) continue;
      double h = ry * std::sqrt(1 - u * u);
      add(x, std::round(pcy - h));
      add(x, std::round(pcy + h));
    }
  if (ry > 0)
    for (int32_t y = b.y1; y <= b.y2; ++y) {
      double v = (y - pcy) / ry;
      if (std::fabs(v) > 1) continue;
      double w = rx * std::sqrt(1 - v * v);
      add(std::round(pcx - w), y);
      add(std::round(pcx + w), y);
    }
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  for (auto [y, x] : points) put_pixel(im, x, y, colour);
}

// A radius line from the centre to the outline at angle a.
void radius_line(double pcx, double pcy, double rx, double ry, double a, uint32_t colour) {
  line_pixels(pcx, pcy, pcx + std::trunc(rx * std::cos(a) + 0.5),
              pcy - std::trunc(ry * std::sin(a) - 0.5), colour);
}

}  // namespace

void CIRCLE(double x, double y, double radius, uint32_t colour, double start, double end,
            double aspect, int32_t flags) {
  if (error_pending()) return;
  RtImage* im = pixel_write_page();
  if (!im) return;
  bool full = !(flags & CIRCLE_START) && !(flags & CIRCLE_END);
  if (!(flags & CIRCLE_START)) start = 0;
  if (!(flags & CIRCLE_END)) end = TWO_PI;
  bool start_line = start < 0, end_line = end < 0;
  start = std::fabs(start);
  end = std::fabs(end);
  if (!(start <= TWO_PI) || !(end <= TWO_PI)) {  // NaN is refused too
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  bool wrap = false;
  if (end < start) {
    std::swap(start, end);
    std::swap(start_line, end_line);
    wrap = true;
  }
  double cx = x, cy = y;
  if (flags & CIRCLE_STEP) {
    cx = im->gfx_x + x;
    cy = im->gfx_y + y;
  }
  im->gfx_x = float(cx);
  im->gfx_y = float(cy);
  double mx, my, mrx, unused;
  map_user_exact(im, cx, cy, &mx, &my);
  map_user_exact(im, cx + radius, cy, &mrx, &unused);
  double r = std::fabs(mrx - mx);
  if (!std::isfinite(mx) || !std::isfinite(my) || !std::isfinite(r)) return;
  double pcx = std::round(mx), pcy = std::round(my);
  if (!(flags & CIRCLE_ASPECT)) aspect = mode_aspect(im->mode);
  double rx = r, ry = r;
  if (aspect > -1 && aspect < 0) ry = r * (aspect + 1);
  else if (aspect > 0 && aspect < 1) ry = r * aspect;
  else if (aspect > 1) rx = r / aspect;
  ClipRect b = drawing_box(im);
  if (pcx + rx + 0.5 < b.x1 || pcx - rx - 0.5 > b.x2 || pcy + ry + 0.5 < b.y1 ||
      pcy - ry - 0.5 > b.y2)
    return;
  if (!(flags & CIRCLE_COLOUR)) colour = im->fore_color;
  im->draw_color = colour;
  double steps = std::trunc(TWO_PI * r / 4 + 0.5);
  Arc arc{start, end, wrap, full || (!wrap && start == 0 && end == TWO_PI)};
  if (start_line) radius_line(pcx, pcy, rx, ry, start, colour);
  if (steps > MAX_QUADRANT_STEPS) crossings(im, b, pcx, pcy, rx, ry, arc, colour);
  else if (arc.full && im->bytes_per_pixel == 1 && steps > 0) {
    // A pixel of margin for the rounding: wholly inside, no clipping.
    if (pcx - rx - 1 >= b.x1 && pcx + rx + 1 <= b.x2 && pcy - ry - 1 >= b.y1 &&
        pcy + ry + 1 <= b.y2)
      trace_full_bytes<false>(im, b, pcx, pcy, rx, ry, int64_t(steps), colour);
    else
      trace_full_bytes<true>(im, b, pcx, pcy, rx, ry, int64_t(steps), colour);
  }
  else trace(im, b, pcx, pcy, rx, ry, int64_t(steps), arc, colour);
  if (end_line) radius_line(pcx, pcy, rx, ry, end, colour);
}
