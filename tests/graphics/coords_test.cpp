// Coordinates, viewport and window: where PSET lands, what POINT reads, VIEW and WINDOW
// errors, the graphics cursor across WINDOW changes, VIEW fill and border, box fills and
// CLS on a viewport and on 32-bit pages.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "frame/error_codes.h"
#include "pixel_fixture.h"
#include "screen/text.h"

namespace {

using Coords = PixelTest;

struct Landing {
  const char* name;
  void (*setup)();
  float x, y;
  int px, py;  // -1: nothing drawn
};

TEST_F(Coords, PsetLandsWhereMappingSays) {
  const Landing cases[] = {
      {"window up, origin", [] { WINDOW(0, 0, 100, 100, WINDOW_COORDS); }, 0, 0, 0, 479},
      {"window up, far corner", [] { WINDOW(0, 0, 100, 100, WINDOW_COORDS); }, 100, 100, 639, 0},
      {"window corners given reversed", [] { WINDOW(100, 100, 0, 0, WINDOW_COORDS); }, 0, 0, 0, 479},
      {"window screen, origin", [] { WINDOW(0, 0, 100, 100, WINDOW_COORDS | WINDOW_SCREEN); }, 0, 0, 0, 0},
      {"window screen, far corner", [] { WINDOW(0, 0, 100, 100, WINDOW_COORDS | WINDOW_SCREEN); }, 100, 100, 639, 479},
      {"window, middle rounds", [] { WINDOW(0, 0, 100, 100, WINDOW_COORDS | WINDOW_SCREEN); }, 50, 50, 320, 240},
      {"view offsets", [] { VIEW(10, 10, 109, 109, 0, 0, VIEW_COORDS); }, 0, 0, 10, 10},
      {"view clips", [] { VIEW(10, 10, 109, 109, 0, 0, VIEW_COORDS); }, 100, 0, -1, -1},
      {"view screen, outside", [] { VIEW(10, 10, 109, 109, 0, 0, VIEW_COORDS | VIEW_SCREEN); }, 0, 0, -1, -1},
      {"view screen, inside", [] { VIEW(10, 10, 109, 109, 0, 0, VIEW_COORDS | VIEW_SCREEN); }, 10, 10, 10, 10},
      {"view then window", [] { VIEW(10, 10, 109, 109, 0, 0, VIEW_COORDS); WINDOW(0, 0, 1, 1, WINDOW_COORDS | WINDOW_SCREEN); },
       1, 1, 109, 109},
      {"window then view", [] { WINDOW(0, 0, 1, 1, WINDOW_COORDS | WINDOW_SCREEN); VIEW(10, 10, 109, 109, 0, 0, VIEW_COORDS); },
       1, 1, 109, 109},
      {"ties to even", [] {}, 2.5f, 3.5f, 2, 4},
      {"off page", [] {}, -1, 0, -1, -1},
      {"huge", [] {}, 1e30f, 0, -1, -1},
      {"nan", [] {}, NAN, 0, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen(12);
    c.setup();
    ASSERT_EQ(take_error(), 0);
    PSET(c.x, c.y, 9, PSET_COLOUR);
    EXPECT_EQ(take_error(), 0);
    std::vector<std::string> want;
    if (c.px >= 0) want.push_back(std::to_string(c.px) + "," + std::to_string(c.py));
    EXPECT_EQ(lit(), want);
    EXPECT_EQ(write_page->draw_color, 9u);
  }
}

TEST_F(Coords, PsetStepPresetAndDefaults) {
  screen(12);
  PSET(5, 5, 0, 0);        // fore colour 15
  PSET(2, 3, 4, PSET_STEP | PSET_COLOUR);    // STEP from (5, 5)
  PRESET(7, 8, 0, PSET_STEP);      // back colour at (14, 16), over nothing visible
  PSET(14, 16, 3, PSET_COLOUR);
  PRESET(0, 0, 0, PSET_STEP);      // back colour erases it
  EXPECT_EQ(pix(5, 5), 15u);
  EXPECT_EQ(pix(7, 8), 4u);
  EXPECT_EQ(pix(14, 16), 0u);
  EXPECT_EQ(write_page->draw_color, 0u);
  EXPECT_EQ(POINT(2.0), 14);
  EXPECT_EQ(POINT(3.0), 16);
}

TEST_F(Coords, PointReadsAndRefuses) {
  screen(12);
  PSET(20, 30, 12, PSET_COLOUR);
  EXPECT_EQ(POINT(20.0f, 30.0f), 12);
  EXPECT_EQ(POINT(-1.0f, 0.0f), -1);
  EXPECT_EQ(POINT(0.0f, NAN), -1);
  VIEW(10, 10, 109, 109, 0, 0, VIEW_COORDS);
  EXPECT_EQ(POINT(10.0f, 20.0f), 12);   // (20, 30) in viewport coordinates
  EXPECT_EQ(POINT(100.0f, 0.0f), -1);   // outside the viewport, though on the page
  EXPECT_EQ(take_error(), 0);
  for (double n : {4.0, -1.0, 3.5, static_cast<double>(NAN)}) {
    POINT(n);
    EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL) << n;
  }
  page32(8, 8, 0xFF102030u);
  EXPECT_EQ(POINT(1.0f, 1.0f), double(0xFF102030u));
}

TEST_F(Coords, WindowCursorStaysInPixels) {
  screen(12);
  PSET(64, 48, 1, PSET_COLOUR);
  WINDOW(0, 0, 10, 10, WINDOW_COORDS);
  EXPECT_NEAR(POINT(2.0), 64 / 63.9, 1e-4);            // 63.9 pixels a unit across
  EXPECT_NEAR(POINT(3.0), (48 - 479) / -47.9, 1e-4);  // y up from the bottom row
  EXPECT_EQ(POINT(0.0), 64);
  EXPECT_EQ(POINT(1.0), 48);
  WINDOW(0, 0, 0, 0, 0);
  EXPECT_EQ(write_page->view_state, 0);
  EXPECT_NEAR(write_page->gfx_x, 64, 1e-3);
  EXPECT_NEAR(write_page->gfx_y, 48, 1e-3);
  // The identity window is no window; after a viewport, no window leaves view_state 1.
  WINDOW(0, 0, 639, 479, WINDOW_COORDS | WINDOW_SCREEN);
  EXPECT_EQ(write_page->view_state, 0);
  VIEW(5, 5, 50, 50, 0, 0, VIEW_COORDS);
  WINDOW(0, 0, 1, 1, WINDOW_COORDS);
  EXPECT_EQ(write_page->view_state, 2);
  WINDOW(0, 0, 0, 0, 0);
  EXPECT_EQ(write_page->view_state, 1);
  EXPECT_EQ(take_error(), 0);
}

TEST_F(Coords, ViewAndWindowErrorsChangeNothing) {
  struct Bad {
    const char* name;
    void (*call)();
  } cases[] = {
      {"view x 640", [] { VIEW(0, 0, 640, 10, 0, 0, VIEW_COORDS); }},
      {"view y -1", [] { VIEW(0, -1, 10, 10, 0, 0, VIEW_COORDS); }},
      {"view screen without coordinates", [] { VIEW(0, 0, 0, 0, 0, 0, VIEW_SCREEN); }},
      {"view fill without coordinates", [] { VIEW(0, 0, 0, 0, 1, 0, VIEW_FILL); }},
      {"view border without coordinates", [] { VIEW(0, 0, 0, 0, 0, 1, VIEW_BORDER); }},
      {"window x1 = x2", [] { WINDOW(5, 1, 5, 9, WINDOW_COORDS); }},
      {"window y1 = y2", [] { WINDOW(1, 5, 9, 5, WINDOW_COORDS); }},
      {"window screen without coordinates", [] { WINDOW(0, 0, 0, 0, WINDOW_SCREEN); }},
      {"window infinite", [] { WINDOW(0, 0, INFINITY, 1, WINDOW_COORDS); }},
      {"window nan", [] { WINDOW(0, NAN, 1, 1, WINDOW_COORDS); }},
      {"window too narrow for single precision", [] { WINDOW(0, 0, 1e-37f, 1, WINDOW_COORDS); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen(12);
    RtImage before = *write_page;
    c.call();
    EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
    EXPECT_EQ(std::memcmp(&before.view_x1, &write_page->view_x1,
                          offsetof(RtImage, draw_angle) - offsetof(RtImage, view_x1)),
              0);
    EXPECT_TRUE(lit().empty());
  }
}

TEST_F(Coords, TextPageRefusesEveryStatement) {
  void (*calls[])() = {
      [] { PSET(0, 0, 0, 0); }, [] { PRESET(0, 0, 0, 0); }, [] { POINT(0.0f, 0.0f); },
      [] { POINT(0.0); }, [] { VIEW(0, 0, 0, 0, 0, 0, 0); }, [] { WINDOW(0, 0, 0, 0, 0); },
      [] { LINE(0, 0, 1, 1, 0, LINE_SEGMENT, 0, LINE_FIRST_POINT); },
      [] { PAINT(0, 0, 0, 0, 0); },
      [] { CIRCLE(0, 0, 1, 0, 0, 0, 0, 0); },
  };
  for (auto call : calls) {
    call();
    EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  }
}

TEST_F(Coords, ViewFillAndBorder) {
  screen(13);
  VIEW(1, 1, 3, 2, 5, 7, VIEW_COORDS | VIEW_FILL | VIEW_BORDER);
  ASSERT_EQ(take_error(), 0);
  const char* want[] = {"77777", "75557", "75557", "77777", "....."};
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      char c = want[y][x] == '.' ? 0 : char(want[y][x] - '0');
      EXPECT_EQ(pix(x, y), uint32_t(c)) << x << "," << y;
    }
  // A border at the page edge is drawn only where it lies on the page.
  VIEW(0, 0, 319, 199, 0, 9, VIEW_COORDS | VIEW_BORDER);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(pix(0, 0), 7u);
  // With a window in force the fill covers the whole new viewport.
  WINDOW(-1, -1, 1, 1, WINDOW_COORDS);
  VIEW(10, 10, 20, 15, 4, 0, VIEW_COORDS | VIEW_FILL);
  for (int y = 9; y <= 16; ++y)
    for (int x = 9; x <= 21; ++x)
      EXPECT_EQ(pix(x, y), (x >= 10 && x <= 20 && y >= 10 && y <= 15) ? 4u : 0u) << x << "," << y;
}

TEST_F(Coords, BoxFillsClipBlendAndCls) {
  page32(16, 8, 0xFF000000u);
  write_page->back_color = 0x80FFFFFFu;
  VIEW(4, 2, 11, 5, 0, 0, VIEW_COORDS);
  box_fill_user(-100, -100, 1e30f, 1e30f, 0x80FF0000u);  // clipped to the viewport
  EXPECT_EQ(pix(4, 2), 0xFF7F0000u);
  EXPECT_EQ(pix(11, 5), 0xFF7F0000u);
  EXPECT_EQ(pix(3, 2), 0xFF000000u);
  EXPECT_EQ(pix(12, 5), 0xFF000000u);
  box_fill_user(0, 0, NAN, 1, 0xFFFFFFFFu);              // no box at all
  box_fill_user(-5, -5, -1, -1, 0xFFFFFFFFu);            // misses the viewport
  EXPECT_EQ(pix(4, 2), 0xFF7F0000u);
  // CLS fills the viewport storing the translucent colour unblended.
  CLS(0, 0, 0);
  EXPECT_EQ(pix(4, 2), 0x80FFFFFFu);
  EXPECT_EQ(pix(11, 5), 0x80FFFFFFu);
  EXPECT_EQ(pix(3, 2), 0xFF000000u);
  // box_fill takes pixels, ignores the viewport, blends.
  box_fill(15, 7, 0, 7, 0x80000000u);
  EXPECT_EQ(pix(0, 7), 0xFF000000u);
  EXPECT_EQ(pix(15, 7), 0xFF000000u);
  box_fill(0, 0, 0, 0, 0x00FFFFFFu);                      // alpha 0 leaves it
  EXPECT_EQ(pix(0, 0), 0xFF000000u);
  EXPECT_EQ(take_error(), 0);
}

}  // namespace

TEST_F(Coords, PmapMapsBothWays) {
  screen(12);
  EXPECT_EQ(PMAP(10.4f, 0), 10);  // no window: pixels are user coordinates
  EXPECT_EQ(PMAP(7.5f, 3), 7.5f);
  VIEW(100, 50, 299, 149, 0, 0, 1);
  WINDOW(-1, -1, 1, 1, 1);  // upward y over a 200 x 100 viewport
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(PMAP(-1, 0), 0);
  EXPECT_EQ(PMAP(1, 0), 199);
  EXPECT_EQ(PMAP(1, 1), 0);
  EXPECT_EQ(PMAP(-1, 1), 99);
  for (float u : {-1.0f, -0.25f, 0.0f, 0.5f, 1.0f}) {
    EXPECT_NEAR(PMAP(PMAP(u, 0), 2), u, 0.01f) << u;
    EXPECT_NEAR(PMAP(PMAP(u, 1), 3), u, 0.02f) << u;
  }
  // The point PMAP names is the pixel PSET draws.
  PSET(0.5f, 0.5f, 14, 2);
  EXPECT_EQ(pix(100 + int(PMAP(0.5f, 0)), 50 + int(PMAP(0.5f, 1))), 14u);
  PMAP(0, 4);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  fresh();  // SCREEN 0: a text page
  PMAP(0, 0);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
}
