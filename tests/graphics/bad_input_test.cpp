// Drawing statements thrown huge, infinite and NaN coordinates, radii, aspects and angles
// on pages of every kind: each finishes, draws at most inside the viewport, and leaves
// every pixel outside it as it was. Run under ASan+UBSan, it also shows that nothing
// outside the page is read or written and no conversion overflows.
#include <limits>
#include <random>

#include "frame/error_codes.h"
#include "pixel_fixture.h"

namespace {

using BadInput = PixelTest;

TEST_F(BadInput, RandomStatementsStayInsideTheViewport) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  const double wild[] = {0,      1,     -1,    0.5,   -0.5,  1e30,  -1e30,   1e9,
                         -1e9,   3e38,  -3e38, 1e300, -1e300, inf,  -inf,    nan,
                         65535,  65536, -65536, 2147483648.0, -2147483649.0, 1e-30, 4e9, 1e18};
  std::mt19937 rng(99);
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  for (int page = 0; page < 6; ++page) {
    SCOPED_TRACE(page);
    switch (page) {
      case 0: screen(13); break;
      case 1: screen(12); break;
      case 2: fresh(); page32(37, 23); break;
      case 3: fresh(); page32(1, 1); break;
      case 4: {
        fresh();
        int32_t h = image_create(3000, 3, 256, IMAGE_MODE_GIVEN);
        select_dest(h);
        select_source(h);
        break;
      }
      default: screen(2); break;
    }
    RtImage* im = write_page;
    int w = im->width, h = im->height;
    // A viewport with a margin all round (none on the 1 x 1 page), and a window on some.
    int vx1 = w > 4 ? 1 : 0, vy1 = h > 4 ? 1 : 0, vx2 = w > 4 ? w - 2 : w - 1,
        vy2 = h > 4 ? h - 2 : h - 1;
    VIEW(vx1, vy1, vx2, vy2, 0, 0, VIEW_COORDS | (page & 1 ? VIEW_SCREEN : 0));
    if (page >= 3) WINDOW(-1, -1, 1, 1, WINDOW_COORDS | (page == 4 ? WINDOW_SCREEN : 0));
    ASSERT_EQ(take_error(), 0);
    std::vector<uint32_t> before = page_pixels();
    auto value = [&]() -> double {
      if (pick(3) == 0) return std::uniform_real_distribution<double>(-2.0 * w, 2.0 * w)(rng);
      return wild[pick(int(std::size(wild)))];
    };
    auto colour = [&]() -> uint32_t {
      return pick(2) ? uint32_t(rng()) : 0x80000000u | uint32_t(pick(256));
    };
    for (int i = 0; i < 3000; ++i) {
      double a = value(), b = value(), c = value(), d = value(), e = value(), f = value();
      int flags = int(rng() & 31);
      switch (pick(6)) {
        case 0: LINE(float(a), float(b), float(c), float(d), colour(), pick(4), rng(), flags); break;
        case 1: CIRCLE(a, b, c, colour(), d, e, f, flags); break;
        case 2: CIRCLE(a, b, c, colour(), 0, 0, f, flags & ~(CIRCLE_START | CIRCLE_END)); break;
        case 3: PSET(float(a), float(b), colour(), flags & (PSET_STEP | PSET_COLOUR)); break;
        case 4: PAINT(float(a), float(b), colour(), colour(), flags & (PAINT_STEP | PAINT_FILL | PAINT_BORDER)); break;
        default: box_fill_user(float(a), float(b), float(c), float(d), colour()); break;
      }
      take_error();
      POINT(float(a), float(b));
      POINT(c);
      take_error();
    }
    std::vector<uint32_t> after = page_pixels();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (x < vx1 || x > vx2 || y < vy1 || y > vy2) {
          ASSERT_EQ(after[size_t(y) * w + x], before[size_t(y) * w + x]) << x << "," << y;
        }
  }
}

// Each kind of wild statement alone: what the rules give for the visible part.
TEST_F(BadInput, WildStatementsDrawTheirVisiblePart) {
  screen(13);
  LINE(-1e30f, 50, 1e30f, 50, 3, LINE_SEGMENT, 0, LINE_FIRST_POINT | LINE_COLOUR);            // the whole row
  for (int x = 0; x < 320; ++x) ASSERT_EQ(pix(x, 50), 3u) << x;
  LINE(-std::numeric_limits<float>::infinity(), 60, 10, 60, 3, LINE_SEGMENT, 0, LINE_FIRST_POINT | LINE_COLOUR);  // no line
  PSET(std::nanf(""), 0, 3, PSET_COLOUR);
  box_fill_user(-1e30f, 10, 1e30f, 10, 4);                // the whole row again
  for (int x = 0; x < 320; ++x) ASSERT_EQ(pix(x, 10), 4u) << x;
  CIRCLE(160, 100, 1e30, 5, 0, 0, 0, CIRCLE_COLOUR);                  // its outline misses the page
  CIRCLE(160, 100, 10, 5, 0, 0, std::nan(""), CIRCLE_COLOUR | CIRCLE_ASPECT);    // NaN aspect: a circle
  EXPECT_EQ(pix(170, 100), 5u);
  EXPECT_EQ(pix(160, 90), 5u);
  EXPECT_EQ(take_error(), 0);
  CIRCLE(160, 100, 10, 5, std::nan(""), 1, 0, CIRCLE_COLOUR | CIRCLE_START | CIRCLE_END);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
}

}  // namespace
