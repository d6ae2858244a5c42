// CIRCLE: aspect by mode and by argument, arcs with radius lines, wrapping arcs, angle
// errors, radius 0, the viewport box test, very large radii, and PAINT inside circles.
#include <chrono>

#include "frame/error_codes.h"
#include "pixel_fixture.h"

namespace {

using Circles = PixelTest;

// The start values let the first matching pixel replace every bound, so x2 staying -1 means no
// pixel of that colour was found.
struct Extent {
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
  int count = 0;
};
// Scans the whole write page for one colour, giving its bounding box and pixel count.
Extent extent(uint32_t colour) {
  Extent e;
  for (int y = 0; y < write_page->height; ++y)
    for (int x = 0; x < write_page->width; ++x)
      if (PixelTest::pix(x, y) == colour) {
        e.x1 = std::min(e.x1, x);
        e.x2 = std::max(e.x2, x);
        e.y1 = std::min(e.y1, y);
        e.y2 = std::max(e.y2, y);
        ++e.count;
      }
  return e;
}

// SCREEN 13 with no aspect keeps 50 across but about 41.7 down, so rows 58 to 142. Aspect 2 halves
// x to 50, giving columns 270 to 370. Aspect 0.5 halves y, giving rows 190 to 290. An aspect of
// 1e30 shrinks x to nothing, leaving a vertical line at column 320. A NaN aspect draws the true
// circle.
TEST_F(Circles, AspectByModeAndArgument) {
  struct Case {
    int mode;
    double x, y, r, aspect;
    int flags;
    int x1, y1, x2, y2;
  } cases[] = {
      {12, 320, 240, 100, 0, 2, 220, 140, 420, 340},       // true circle
      {13, 160, 100, 50, 0, 2, 110, 58, 210, 142},         // 50 across, 41.7 down
      {12, 320, 240, 100, 0.5, 2 | 16, 220, 190, 420, 290},
      {12, 320, 240, 100, 2, 2 | 16, 270, 140, 370, 340},  // above 1 narrows x
      {12, 320, 240, 100, -0.25, 2 | 16, 220, 165, 420, 315},
      {12, 320, 240, 100, 1e30, 2 | 16, 320, 140, 320, 340},
      {12, 320, 240, 100, NAN, 2 | 16, 220, 140, 420, 340},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " aspect " + std::to_string(c.aspect));
    screen(c.mode);
    CIRCLE(c.x, c.y, c.r, 9, 0, 0, c.aspect, c.flags);
    EXPECT_EQ(take_error(), 0);
    Extent e = extent(9);
    EXPECT_EQ(e.x1, c.x1);
    EXPECT_EQ(e.y1, c.y1);
    EXPECT_EQ(e.x2, c.x2);
    EXPECT_EQ(e.y2, c.y2);
    // Mirror symmetry about the centre.
    for (int y = e.y1; y <= e.y2; ++y)
      for (int x = e.x1; x <= e.x2; ++x)
        ASSERT_EQ(pix(x, y) == 9, pix(2 * int(c.x) - x, 2 * int(c.y) - y) == 9) << x << "," << y;
  }
}

TEST_F(Circles, ArcsAndRadiusLines) {
  // Looks for colour 9 in the 3 x 3 block around the point at angle a. Row y is subtracted because
  // rows grow downward.
  auto on = [](double a, double rx, double ry) {
    int x = 160 + int(std::lround(rx * std::cos(a))), y = 100 - int(std::lround(ry * std::sin(a)));
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (pix(x + dx, y + dy) == 9) return true;
    return false;
  };
  // This is the vertical radius SCREEN 13 gives a 50 radius with no aspect.
  const double ry = 50 * 0.8333333333333334;
  struct Case {
    const char* name;
    double start, end;
    bool lines;
    std::vector<double> drawn, blank;
  } cases[] = {
      {"arc 0.5 to 2 with radius lines", -0.5, -2, true, {0.6, 1, 1.57, 1.9}, {0.2, 3, 4.7, 6}},
      {"arc 0.5 to 2", 0.5, 2, false, {0.6, 1, 1.9}, {0.2, 3, 4.7, 6}},
      {"wrapping arc 2 to 0.5", 2, 0.5, false, {0, 0.3, 2.2, 3.14, 4.7, 6}, {1, 1.57}},
  };
  // The first case passes negative angles, which ask for an arc with radius lines at 0.5 and 2.
  // The third case starts past its end, so its arc wraps through 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen(13);
    CIRCLE(160, 100, 50, 9, c.start, c.end, 0, CIRCLE_COLOUR | CIRCLE_START | CIRCLE_END);
    EXPECT_EQ(take_error(), 0);
    for (double a : c.drawn) EXPECT_TRUE(on(a, 50, ry)) << a;
    for (double a : c.blank) EXPECT_FALSE(on(a, 50, ry)) << a;
    // Radius lines: the centre and points half way out along 0.5 and 2 radians.
    EXPECT_EQ(pix(160, 100) == 9, c.lines);
    EXPECT_EQ(on(0.5, 25, ry / 2), c.lines);
    EXPECT_EQ(on(2, 25, ry / 2), c.lines);
    // After an arc, the graphics cursor's x is back at the centre.
    EXPECT_EQ(write_page->gfx_x, 160);
  }
}

TEST_F(Circles, AngleErrorsRadiusZeroAndTheViewportBox) {
  screen(13);
  // Angles of 7 and -7 lie beyond a full turn, and NaN is refused the same way.
  for (auto [s, e] : {std::pair{0.0, 7.0}, {-7.0, 1.0}, {static_cast<double>(NAN), 1.0}}) {
    CIRCLE(160, 100, 10, 9, s, e, 0, CIRCLE_COLOUR | CIRCLE_START | CIRCLE_END);
    EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL) << s << " " << e;
  }
  EXPECT_TRUE(lit().empty());
  // A radius of 0 lights only the centre pixel.
  CIRCLE(10, 10, 0, 9, 0, 0, 0, CIRCLE_COLOUR);
  EXPECT_EQ(lit(), std::vector<std::string>{"10,10"});
  // Box outside the viewport: nothing, draw_color untouched; a crossing circle is cut.
  screen(13);
  VIEW(100, 50, 200, 150, 0, 0, VIEW_COORDS | VIEW_SCREEN);
  // This circle's box reaches only to 50, short of the viewport's left edge at 100. So nothing is
  // drawn, and draw_color keeps its default of 15.
  CIRCLE(20, 20, 30, 9, 0, 0, 1, CIRCLE_COLOUR | CIRCLE_ASPECT);
  EXPECT_TRUE(lit().empty());
  EXPECT_EQ(write_page->draw_color, 15u);
  // The centre sits on the viewport's left edge, so only columns 100 to 130 show. The count is
  // then checked against the same circle drawn unclipped, counting only columns 100 and up.
  CIRCLE(100, 100, 30, 9, 0, 0, 1, CIRCLE_COLOUR | CIRCLE_ASPECT);
  EXPECT_EQ(write_page->draw_color, 9u);
  Extent cut = extent(9);
  EXPECT_EQ(cut.x1, 100);
  EXPECT_EQ(cut.x2, 130);
  screen(13);
  CIRCLE(100, 100, 30, 9, 0, 0, 1, CIRCLE_COLOUR | CIRCLE_ASPECT);
  int right_half = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 100; x < 320; ++x) right_half += pix(x, y) == 9;
  EXPECT_EQ(cut.count, right_half);
}

TEST_F(Circles, HugeRadiiCostTheViewportOnly) {
  auto t0 = std::chrono::steady_clock::now();
  screen(12);
  // Only the top of this huge circle crosses the page, as one flat row. The count of 640 shows
  // nothing else was lit.
  CIRCLE(320, 1e9 + 100, 1e9, 9, 0, 0, 0, CIRCLE_COLOUR);      // its top runs along row 100
  for (int x = 0; x < 640; ++x) ASSERT_EQ(pix(x, 100), 9u) << x;
  EXPECT_EQ(extent(9).count, 640);
  CIRCLE(320, 240, 1e9, 9, 0, 0, 0, CIRCLE_COLOUR);             // surrounds the page: nothing visible
  CIRCLE(320, 240, 1e300, 9, -1, -2, 0, CIRCLE_COLOUR | CIRCLE_START | CIRCLE_END);  // radius lines from the centre, clipped
  CIRCLE(1e30, 240, 5, 9, 0, 0, 0, CIRCLE_COLOUR);              // box far away
  CIRCLE(320, 240, INFINITY, 9, 0, 0, 0, CIRCLE_COLOUR);
  CIRCLE(320, 240, 100, 9, 0, 0, 0, CIRCLE_STEP | CIRCLE_COLOUR);         // STEP from a far cursor
  EXPECT_EQ(take_error(), 0);
  // The centre pixel was lit by the radius lines of the 1e300 arc.
  EXPECT_EQ(pix(320, 240), 9u);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
}

TEST_F(Circles, PaintInsideAClosedCircleAndThroughAGap) {
  screen(12);
  CIRCLE(320, 240, 100, 4, 0, 0, 0, CIRCLE_COLOUR);
  PAINT(320, 240, 2, 4, PAINT_FILL | PAINT_BORDER);
  // The circle is convex, so inside the outline each row is filled only strictly between its
  // leftmost and rightmost outline pixels.
  for (int y = 0; y < 480; ++y) {
    int l = 640, r = -1;
    for (int x = 0; x < 640; ++x)
      if (pix(x, y) == 4) l = std::min(l, x), r = std::max(r, x);
    for (int x = 0; x < 640; ++x) {
      uint32_t want = pix(x, y) == 4 ? 4u : (x > l && x < r) ? 2u : 0u;
      ASSERT_EQ(pix(x, y), want) << x << "," << y;
    }
  }
  screen(12);
  CIRCLE(320, 240, 100, 4, 0, 0, 0, CIRCLE_COLOUR);
  // Clearing one pixel of the outline lets the fill leak out and reach both page corners.
  pixel_write(420, 240, 0);  // one pixel out of the outline's right edge
  PAINT(320, 240, 2, 4, PAINT_FILL | PAINT_BORDER);
  EXPECT_EQ(pix(0, 0), 2u);
  EXPECT_EQ(pix(639, 479), 2u);
}

}  // namespace
