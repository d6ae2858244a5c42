// Every drawing statement against a slow, obvious reference written straight from the
// rules (point-by-point mapping, clipping, stepping, tracing and breadth-first filling on a
// private copy of the page), compared pixel for pixel after thousands of random calls on
// 1-byte and 32-bit pages, with and without a viewport and a window.
#include <cstring>
#include <numbers>
#include <random>

#include "pixel_fixture.h"

namespace {

// ---- The reference --------------------------------------------------------------------------

struct Ref {
  // Page.
  int w, h, bpp;
  uint32_t mask;
  bool blend_off;
  int mode;
  uint32_t fore, back;
  std::vector<uint8_t> px;  // same layout as the page
  // Graphics state.
  int vx1, vy1, vx2, vy2, ox, oy, state;
  float sx, sy, sox, soy, gx, gy;
  uint32_t draw_color;

  static Ref of(const RtImage* im) {
    Ref r;
    r.w = im->width, r.h = im->height, r.bpp = im->bytes_per_pixel, r.mask = im->color_mask;
    r.blend_off = im->blend_off, r.mode = im->mode, r.fore = im->fore_color, r.back = im->back_color;
    r.px.assign(im->pixels, im->pixels + size_t(r.w) * r.h * r.bpp);
    r.vx1 = im->view_x1, r.vy1 = im->view_y1, r.vx2 = im->view_x2, r.vy2 = im->view_y2;
    r.ox = im->view_offset_x, r.oy = im->view_offset_y, r.state = im->view_state;
    r.sx = im->scale_x, r.sy = im->scale_y, r.sox = im->scale_offset_x, r.soy = im->scale_offset_y;
    r.gx = im->gfx_x, r.gy = im->gfx_y, r.draw_color = im->draw_color;
    return r;
  }

  uint32_t get(int x, int y) const {
    size_t i = size_t(y) * w + x;
    if (bpp == 1) return px[i];
    uint32_t v;
    std::memcpy(&v, &px[i * 4], 4);
    return v;
  }
  void set(int x, int y, uint32_t v) {
    size_t i = size_t(y) * w + x;
    if (bpp == 1) px[i] = uint8_t(v);
    else std::memcpy(&px[i * 4], &v, 4);
  }
  // pixel_write: page bounds only.
  void write(long long x, long long y, uint32_t c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    if (bpp == 1) set(int(x), int(y), c & mask);
    else set(int(x), int(y), blend_off ? c : blend_pixel(c, get(int(x), int(y))));
  }
  // Inclusive on all four edges, so a point exactly on vx2 or vy2 is drawn.
  bool in_view(double x, double y) const { return x >= vx1 && x <= vx2 && y >= vy1 && y <= vy2; }
  void write_clipped(long long x, long long y, uint32_t c) {
    if (in_view(double(x), double(y))) write(x, y, c);
  }
  // With state 0 the coordinates are only rounded; a nonzero state adds the view offset, and state
  // 2 also scales first. nearbyint uses the current rounding mode, by default ties to even, so 2.5
  // gives 2 and 3.5 gives 4. Example: state 2, sx 2, sox 10, x 1.25 gives 12.5, then 12, then 12 +
  // ox. A NaN or infinite result after scaling returns false, and the caller then draws nothing.
  bool map(float x, float y, double* px_, double* py_) const {
    float fx = x, fy = y;
    if (state == 2) {
      fx = x * sx + sox;
      fy = y * sy + soy;
    }
    if (std::isnan(fx) || std::isnan(fy) || std::isinf(fx) || std::isinf(fy)) return false;
    *px_ = std::nearbyint(double(fx)) + (state ? ox : 0);
    *py_ = std::nearbyint(double(fy)) + (state ? oy : 0);
    return true;
  }

  // clip_segment, rule by rule.
  bool edge(double& x, double& y, double ox_, double oy_) const {
    // A zero denominator only happens on an axis whose branches are then skipped, because each
    // branch needs the other point to lie strictly beyond on that axis.
    double slx = (ox_ - x) / std::fabs(oy_ - y), sly = (oy_ - y) / std::fabs(ox_ - x);
    if (x > vx2 && ox_ < x) {
      double c = std::nearbyint(y + sly * (x - vx2));
      if (c >= vy1 && c <= vy2) { x = vx2; y = c; return true; }
    }
    if (x < vx1 && ox_ > x) {
      double c = std::nearbyint(y + sly * (vx1 - x));
      if (c >= vy1 && c <= vy2) { x = vx1; y = c; return true; }
    }
    if (y < vy1 && oy_ > y) {
      double c = std::nearbyint(x + slx * (vy1 - y));
      if (c >= vx1 && c <= vx2) { y = vy1; x = c; return true; }
    }
    if (y > vy2 && oy_ < y) {
      double c = std::nearbyint(x + slx * (y - vy2));
      if (c >= vx1 && c <= vx2) { y = vy2; x = c; return true; }
    }
    return false;
  }
  // skipped is the Chebyshev distance the start point moved, and line_user spends it on the style
  // pattern. The segment is rejected if it is a single point out of view, if both ends lie beyond
  // the same edge, or if an end cannot reach the viewport.
  bool clip(double& x1, double& y1, double& x2, double& y2, double& skipped) const {
    skipped = 0;
    double ox1 = x1, oy1 = y1;
    if (!in_view(x1, y1)) {
      if (x1 == x2 && y1 == y2) return false;
      if ((x1 < vx1 && x2 < vx1) || (x1 > vx2 && x2 > vx2) || (y1 < vy1 && y2 < vy1) ||
          (y1 > vy2 && y2 > vy2))
        return false;
      double bx = x1, by = y1;
      if (!edge(x1, y1, x2, y2)) return false;
      skipped = std::max(std::fabs(x1 - bx), std::fabs(y1 - by));
    }
    // The end is clipped toward the saved original start, not the moved one, so both crossings
    // come from the same slope.
    if (!in_view(x2, y2) && !edge(x2, y2, ox1, oy1)) return false;
    return true;
  }
  // Steps along the longer axis with a single-precision other coordinate.
  void walk(int x1, int y1, int x2, int y2, uint32_t c, uint32_t pattern) {
    int d = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    bool xm = std::abs(x2 - x1) >= std::abs(y2 - y1);
    float other = float(xm ? y1 : x1);
    float inc = d ? float(xm ? y2 - y1 : x2 - x1) / float(d) : 0.0f;
    int major = xm ? x1 : y1, dir = (xm ? x2 - x1 : y2 - y1) < 0 ? -1 : 1;
    for (int k = 0; k <= d; ++k) {
      // Rotating before the test means the first pixel uses the incoming pattern's top bit.
      pattern = (pattern << 1) | (pattern >> 31);
      int o = other >= 0 ? int(other + 0.5f) : int(other - 0.5f);
      if (pattern & 1) {
        if (xm) write(major, o, c);
        else write(o, major, c);
      }
      major += dir;
      other += inc;
    }
  }
  // The 16-bit style is doubled into 32 bits so that the rotation repeats it every 16 pixels. The
  // pattern is then advanced by skipped mod 16 so that pixels clipped away still use up their
  // bits; for example, skipped 20 gives 4 rotations.
  void line_user(float x1, float y1, float x2, float y2, uint32_t c, uint32_t style) {
    double ax, ay, bx, by, skipped;
    if (!map(x1, y1, &ax, &ay) || !map(x2, y2, &bx, &by)) return;
    if (!clip(ax, ay, bx, by, skipped)) return;
    uint32_t p = ((style & 0xFFFF) << 16) | (style & 0xFFFF);
    for (int k = 0; k < int(std::fmod(skipped, 16)); ++k) p = (p << 1) | (p >> 31);
    walk(int(ax), int(ay), int(bx), int(by), c, p);
  }
  // Takes page coordinates with no mapping and always draws solid; CIRCLE uses it for its radius
  // lines.
  void line_pixels(double x1, double y1, double x2, double y2, uint32_t c) {
    double skipped;
    if (clip(x1, y1, x2, y2, skipped)) walk(int(x1), int(y1), int(x2), int(y2), c, 0xFFFFFFFFu);
  }
  // Fills the inclusive rectangle between the mapped corners, point by point, clipped to the
  // viewport.
  void box_fill_user(float x1, float y1, float x2, float y2, uint32_t c) {
    double ax, ay, bx, by;
    if (!map(x1, y1, &ax, &ay) || !map(x2, y2, &bx, &by)) return;
    for (long long y = std::llround(std::min(ay, by)); y <= std::llround(std::max(ay, by)); ++y)
      for (long long x = std::llround(std::min(ax, bx)); x <= std::llround(std::max(ax, bx)); ++x)
        if (in_view(double(x), double(y))) write(x, y, c);
  }

  // Flag 1 moves the cursor relatively, and flag 2 keeps the given colour instead of fore. The
  // cursor and draw_color change even when the point fails to map or falls out of view.
  void PSET(float x, float y, uint32_t c, int flags) {
    if (flags & 1) gx += x, gy += y;
    else gx = x, gy = y;
    if (!(flags & 2)) c = fore;
    draw_color = c;
    double a, b;
    if (map(gx, gy, &a, &b) && in_view(a, b)) write((long long)a, (long long)b, c);
  }
  // Flag 1 gives a start point (relative to the cursor with flag 4), flag 2 makes the end
  // relative, flag 8 gives the colour and flag 16 the style. kind 0 is a line, 1 a box outline and
  // 2 a filled box.
  void LINE(float x1, float y1, float x2, float y2, uint32_t c, int kind, uint32_t style,
            int flags) {
    float ax = gx, ay = gy;
    if (flags & 1) {
      ax = (flags & 4) ? gx + x1 : x1;
      ay = (flags & 4) ? gy + y1 : y1;
    }
    // The cursor moves to the start before the end is worked out, so a relative end counts from
    // the start point.
    gx = ax, gy = ay;
    float bx = (flags & 2) ? gx + x2 : x2, by = (flags & 2) ? gy + y2 : y2;
    gx = bx, gy = by;
    if (!(flags & 8)) c = fore;
    draw_color = c;
    if (!(flags & 16)) style = 0xFFFF;
    if (kind == 0) line_user(ax, ay, bx, by, c, style);
    if (kind == 1) {
      // Each edge clips and restarts its style on its own. Corners shared by two edges can be
      // written twice, and on a blending 32-bit page that means they are blended twice.
      line_user(ax, ay, bx, ay, c, style);
      line_user(bx, ay, bx, by, c, style);
      line_user(bx, by, ax, by, c, style);
      line_user(ax, by, ax, ay, c, style);
    }
    if (kind == 2) box_fill_user(ax, ay, bx, by, c);
  }
  // Flags 1, 2, 4, 8 and 16 give a relative centre, the colour, start, end and aspect. A negative
  // angle asks for a radius line at its absolute value.
  void CIRCLE(double x, double y, double radius, uint32_t c, double start, double end,
              double aspect, int flags) {
    const double two_pi = 6.283185307179586, pi = std::numbers::pi;
    if (!(flags & 4)) start = 0;
    if (!(flags & 8)) end = two_pi;
    bool sl = start < 0, el = end < 0;
    start = std::fabs(start), end = std::fabs(end);
    // Example: start 5, end 1 is swapped to 1..5 with wrap set, and in_arc then accepts angles up
    // to 1 or from 5. The radius-line signs travel with their angles.
    bool wrap = end < start;
    if (wrap) std::swap(start, end), std::swap(sl, el);
    if (flags & 1) x += gx, y += gy;
    gx = float(x), gy = float(y);
    // The radius is measured by mapping x + radius, so only the x scale and offset shape it, and
    // it stays fractional. Example: state 2 with sx 10 turns radius 3 into 30.
    double mx = x, my = y, mr = x + radius;
    if (state == 2) mx = x * sx + sox, my = y * sy + soy, mr = (x + radius) * sx + sox;
    if (state) mx += ox, my += oy, mr += ox;
    double r = std::fabs(mr - mx);
    // std::round rounds ties away from zero, unlike map's nearbyint.
    double pcx = std::round(mx), pcy = std::round(my);
    if (!(flags & 16)) {
      aspect = 1;
      if (mode == 1 || mode == 7 || mode == 13) aspect = 0.8333333333333334;
      if (mode == 2 || mode == 8) aspect = 0.4166666666666667;
      if (mode == 9 || mode == 10) aspect = 0.7291666666666666;
    }
    // An aspect in (-1, 0) sets ry to r * (aspect + 1), one in (0, 1) sets ry to r * aspect, and
    // one above 1 divides rx. Exactly 0, 1 or at most -1 leaves a circle. Example: 2 gives rx r/2,
    // and -0.5 gives ry r/2.
    double rx = r, ry = r;
    if (aspect > -1 && aspect < 0) ry = r * (aspect + 1);
    if (aspect > 0 && aspect < 1) ry = r * aspect;
    if (aspect > 1) rx = r / aspect;
    // A wholly invisible ellipse returns here, after the cursor moved but before draw_color
    // changes.
    if (pcx + rx + 0.5 < vx1 || pcx - rx - 0.5 > vx2 || pcy + ry + 0.5 < vy1 ||
        pcy - ry - 0.5 > vy2)
      return;
    if (!(flags & 2)) c = fore;
    draw_color = c;
    // n is the number of steps per quarter, about a quarter of the circumference. Example: r 10
    // gives 15.7 + 0.5, which is 16.
    long long n = (long long)(two_pi * r / 4 + 0.5);
    double step = (pi / 2) / double(n), cs = std::cos(step), sn = std::sin(step);
    auto radius_line = [&](double a) {
      line_pixels(pcx, pcy, pcx + std::trunc(rx * std::cos(a) + 0.5),
                  pcy - std::trunc(ry * std::sin(a) - 0.5), c);
    };
    if (sl) radius_line(start);
    // The four mirrored points each carry their own angle: a0 climbs from 0, a1 falls from pi, a2
    // climbs from pi and a3 falls from 2pi.
    auto in_arc = [&](double a) { return wrap ? (a <= start || a >= end) : (start <= a && a <= end); };
    double a0 = 0, a1 = pi, a2 = pi, a3 = two_pi;
    auto draw = [&](long long px_, long long py_) {
      if (in_arc(a0)) write_clipped((long long)pcx + px_, (long long)pcy + py_, c);
      if (in_arc(a1)) write_clipped((long long)pcx - px_, (long long)pcy + py_, c);
      if (in_arc(a2)) write_clipped((long long)pcx - px_, (long long)pcy - py_, c);
      if (in_arc(a3)) write_clipped((long long)pcx + px_, (long long)pcy - py_, c);
    };
    // The rotation turns co and si clockwise, so si, and with it py_, is zero or negative; pcy +
    // py_ therefore lies above the centre, matching angles that increase upward.
    double co = 1, si = 0;
    long long lx = 0, ly = 0, qx = 0, qy = 0;
    for (long long k = 0; k <= n; ++k) {
      long long px_ = (long long)(rx * co + 0.5), py_ = (long long)(ry * si - 0.5);
      if (k == 0) {
        draw(px_, py_);
        lx = px_, ly = py_;
      } else if (!(std::llabs(px_ - lx) <= 1 && std::llabs(py_ - ly) <= 1)) {
        draw(qx, qy);
        lx = qx, ly = qy;
      }
      qx = px_, qy = py_;
      double c2 = cs * co + sn * si;
      si = cs * si - sn * co;
      co = c2;
      // draw is called with the previous iteration's point, and skipping the update at k == 0
      // keeps each angle in step with it. The final draw after the loop then sees n * step.
      if (k > 0) a0 += step, a2 += step, a1 -= step, a3 -= step;
    }
    // At k == 0, py_ is 0, so a0 and a3 can both write the same pixel, blending it twice on a
    // 32-bit page.
    draw(qx, qy);
    if (el) radius_line(end);
  }
  // The point-by-point breadth-first fill with direction masks and a visited map.
  void PAINT(float x, float y, uint32_t fill, uint32_t border, int flags) {
    if (!(flags & 2)) fill = fore;
    if (bpp == 1) fill &= mask;
    draw_color = fill;
    uint32_t stop = (flags & 4) ? border : fill;
    if (bpp == 1) stop &= mask;
    if (flags & 1) gx += x, gy += y;
    else gx = x, gy = y;
    double a, b;
    if (!map(gx, gy, &a, &b) || !in_view(a, b) || get(int(a), int(b)) == stop) return;
    auto paint = [&](int px_, int py_) {
      if (bpp == 1) set(px_, py_, fill);
      else set(px_, py_, blend_off ? fill : blend_pixel(fill, get(px_, py_)));
    };
    // Every neighbour tried is marked visited before its colour is tested, so each pixel is looked
    // at once, whether it is painted or is a border.
    std::vector<uint8_t> visited(size_t(w) * h);
    struct P { int x, y, m; };
    std::vector<P> cur{{int(a), int(b), 15}}, nxt;
    paint(int(a), int(b));
    visited[size_t(b) * w + size_t(a)] = 1;
    // Direction bits are 0 left, 1 right, 2 up and 3 down. Each mask drops the way back, so left
    // gives 13, that is left, up and down.
    const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1}, masks[4] = {13, 14, 7, 11};
    while (!cur.empty()) {
      for (const P& p : cur)
        for (int d = 0; d < 4; ++d) {
          if (!(p.m & (1 << d))) continue;
          int nx = p.x + dx[d], ny = p.y + dy[d];
          if (!in_view(nx, ny) || visited[size_t(ny) * w + nx]) continue;
          visited[size_t(ny) * w + nx] = 1;
          if (get(nx, ny) == stop) continue;
          paint(nx, ny);
          nxt.push_back({nx, ny, masks[d]});
        }
      cur.swap(nxt);
      nxt.clear();
    }
  }
};

// ---- Random calls -----------------------------------------------------------------------------

struct Surface {
  // Used as the test-name suffix and by PrintTo.
  const char* name;
  int kind;    // 0 mode 13, 1 32-bit 200 x 150 image
  int layout;  // 0 none, 1 viewport, 2 viewport + upward window, 3 viewport SCREEN + window SCREEN
};

// Lets googletest print a parameter by its name.
void PrintTo(const Surface& s, std::ostream* os) { *os << s.name; }

class Reference : public PixelTest, public ::testing::WithParamInterface<Surface> {};

void setup(const Surface& s) {
  if (s.kind == 0) {
    PixelTest::screen(13);
  } else {
    PixelTest::fresh();
    PixelTest::page32(200, 150, 0xFF000000u);
  }
  if (s.layout == 1) VIEW(20, 15, 150, 110, 0, 0, VIEW_COORDS);
  if (s.layout == 2) {
    VIEW(20, 15, 150, 110, 0, 0, VIEW_COORDS);
    WINDOW(-10, -8, 10, 8, WINDOW_COORDS);
  }
  if (s.layout == 3) {
    VIEW(30, 10, 170, 120, 0, 0, VIEW_COORDS | VIEW_SCREEN);
    WINDOW(0, 0, 1000, 700, WINDOW_COORDS | WINDOW_SCREEN);
  }
  ASSERT_EQ(take_error(), 0);
}

TEST_P(Reference, RandomCallsMatchPixelForPixel) {
  const Surface& s = GetParam();
  setup(s);
  RtImage* im = write_page;
  bool window = s.layout >= 2;
  // User ranges that reach past the viewport on every side.
  float lo_x = window ? (s.layout == 2 ? -14.f : -150.f) : -60.f;
  float hi_x = window ? (s.layout == 2 ? 14.f : 1150.f) : float(im->width + 60);
  float lo_y = window ? (s.layout == 2 ? -11.f : -100.f) : -60.f;
  float hi_y = window ? (s.layout == 2 ? 11.f : 800.f) : float(im->height + 60);
  // unit is one three-hundredth of the x range, so short lines and radii scale with the window:
  // about 0.093 in layout 2 and about 4.3 in layout 3.
  float unit = window ? (hi_x - lo_x) / 300 : 1.0f;
  // Each surface has its own fixed seed, so a failure replays with the same calls.
  std::mt19937 rng(1234 + s.kind * 10 + s.layout);
  auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  auto coord = [&](float a, float b) {
    float v = uni(a, b);
    // One value in four is whole and one in four is a half, to reach rounding ties.
    switch (pick(4)) {
      case 0: return std::round(v);
      case 1: return std::round(v * 2) / 2;  // ties
      default: return v;
    }
  };
  auto colour = [&]() -> uint32_t {
    if (im->bytes_per_pixel == 1) return uint32_t(pick(6));  // few colours: regions to fill
    // Opaque 255 appears twice, so it is picked more often. 127 and 128 sit on either side of
    // half.
    static const uint32_t alphas[] = {0, 127, 128, 255, 255, 200, 40};
    // The base is white, black, or one or two times 0x3060C0.
    uint32_t base = (pick(2) ? 0xFFFFFFu : 0x3060C0u * uint32_t(pick(3))) & 0xFFFFFF;
    return (alphas[pick(7)] << 24) | base;
  };
  // Taken after setup. From here the reference changes only through its own calls, so a mismatch
  // shows up at the call that caused it.
  Ref ref = Ref::of(im);
  const int calls = 2500;
  for (int i = 0; i < calls; ++i) {
    // Out of 20 picks, 8 are LINE, 6 CIRCLE, 3 PSET and 3 PAINT.
    int what = pick(20);
    std::string call;
    if (what < 8) {
      float x1 = coord(lo_x, hi_x), y1 = coord(lo_y, hi_y), x2 = coord(lo_x, hi_x),
            y2 = coord(lo_y, hi_y);
      if (pick(4) == 0) x2 = x1 + coord(-5, 5) * unit, y2 = y1 + coord(-5, 5) * unit;  // short
      uint32_t c = colour(), style = pick(2) ? 0xFFFF : uint32_t(rng() & 0xFFFF);
      // One line in five is a box, outline or filled with equal odds.
      int kind = pick(5) == 0 ? 1 + pick(2) : 0;
      int flags = int(rng() & 31);
      // Clearing bits 2 and 4 removes the relative end and the relative start.
      if (pick(3) == 0) flags &= ~(2 | 4);  // mostly absolute points
      call = "LINE " + std::to_string(x1) + "," + std::to_string(y1) + " " + std::to_string(x2) +
             "," + std::to_string(y2) + " k" + std::to_string(kind) + " f" + std::to_string(flags);
      LINE(x1, y1, x2, y2, c, kind, style, flags);
      ref.LINE(x1, y1, x2, y2, c, kind, style, flags);
    } else if (what < 14) {
      double x = coord(lo_x, hi_x), y = coord(lo_y, hi_y);
      // One radius in eight is 0, 1 or 2, left unscaled; the rest go up to 120 units.
      double r = pick(8) == 0 ? pick(3) : uni(0, 120) * unit;
      // Angles of both signs in both orders reach radius lines and wrapped arcs.
      double start = uni(-6.28f, 6.28f), end = uni(-6.28f, 6.28f);
      static const double aspects[] = {0.5, 2, -0.5, 1, 0, 1.5, 0.9};
      double aspect = aspects[pick(7)];
      uint32_t c = colour();
      int flags = int(rng() & 31);
      if (pick(2)) flags &= ~1;
      call = "CIRCLE " + std::to_string(x) + "," + std::to_string(y) + " r" + std::to_string(r) +
             " " + std::to_string(start) + ".." + std::to_string(end) + " a" +
             std::to_string(aspect) + " f" + std::to_string(flags);
      CIRCLE(x, y, r, c, start, end, aspect, flags);
      ref.CIRCLE(x, y, r, c, start, end, aspect, flags);
    } else if (what < 17) {
      float x = coord(lo_x, hi_x), y = coord(lo_y, hi_y);
      uint32_t c = colour();
      int flags = int(rng() & 3);
      call = "PSET " + std::to_string(x) + "," + std::to_string(y);
      PSET(x, y, c, flags);
      ref.PSET(x, y, c, flags);
    } else {
      float x = coord(lo_x, hi_x), y = coord(lo_y, hi_y);
      uint32_t fill = colour(), border = colour();
      // Half the time on 32-bit pages, the border is taken from a colour already on the page, so
      // that it can actually stop the fill.
      if (im->bytes_per_pixel == 4 && pick(2)) border = ref.get(pick(im->width), pick(im->height));
      int flags = int(rng() & 7);
      if (pick(2)) flags &= ~1;
      call = "PAINT " + std::to_string(x) + "," + std::to_string(y) + " f" + std::to_string(flags);
      PAINT(x, y, fill, border, flags);
      ref.PAINT(x, y, fill, border, flags);
    }
    ASSERT_EQ(take_error(), 0) << i << " " << call;
    // On a mismatch, up to 8 differing pixels are listed before the call is named.
    if (std::memcmp(im->pixels, ref.px.data(), ref.px.size()) != 0) {
      int shown = 0;
      for (int y = 0; y < ref.h && shown < 8; ++y)
        for (int x = 0; x < ref.w && shown < 8; ++x)
          if (pix(x, y) != ref.get(x, y)) {
            ADD_FAILURE() << "pixel " << x << "," << y << " runtime " << std::hex << pix(x, y)
                          << " reference " << ref.get(x, y);
            ++shown;
          }
      FAIL() << "call " << i << ": " << call;
    }
    // The cursor and draw_color floats must match exactly, not just nearly.
    ASSERT_EQ(im->gfx_x, ref.gx) << i << " " << call;
    ASSERT_EQ(im->gfx_y, ref.gy) << i << " " << call;
    ASSERT_EQ(im->draw_color, ref.draw_color) << i << " " << call;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, Reference,
    ::testing::Values(Surface{"byte_page", 0, 0}, Surface{"byte_viewport", 0, 1},
                      Surface{"byte_window", 0, 2}, Surface{"byte_screen_window", 0, 3},
                      Surface{"rgba_page", 1, 0}, Surface{"rgba_viewport", 1, 1},
                      Surface{"rgba_window", 1, 2}, Surface{"rgba_screen_window", 1, 3}),
    [](const ::testing::TestParamInfo<Surface>& i) { return std::string(i.param.name); });

}  // namespace
