// LINE: dash styles with and without clipping, single pixels, the graphics cursor and STEP,
// boxes (corners blended twice), filled boxes, and lines far outside the viewport.
#include "frame/error_codes.h"
#include "pixel_fixture.h"

namespace {

using Lines = PixelTest;

// One row of the drawing table: a callback that draws on a fresh screen 13 page, and the pixels
// lit() must then list, in page order.
struct LineCase {
  const char* name;
  void (*draw)();
  std::vector<std::string> want;
};

// The dash cases show how the 16-bit style is read: the most significant bit comes first, one bit
// per pixel stepped. For example, 0xF0F0 from x 0 to 9 lights bits 0-3 and 8-9. Clipped cases keep
// the phase. From x -10, pixel 0 is step 10, so it takes bit 10, which is set. Going right to left
// from x 13 with 0xC000, pixel 12 is step 1, the only other set bit. The diagonal from (3, -3)
// reaches (6, 0) at step 3, where 0x1000 has its one bit.
TEST_F(Lines, EdgeCasesAgainstPixels) {
  const LineCase cases[] = {
      {"dash F0F0", [] { LINE(0, 0, 9, 0, 1, LINE_SEGMENT, 0xF0F0, LINE_FIRST_POINT | LINE_COLOUR | LINE_STYLE); },
       {"0,0", "1,0", "2,0", "3,0", "8,0", "9,0"}},
      {"dash phase kept by clipping at the page edge",
       [] { LINE(-10, 0, 9, 0, 1, LINE_SEGMENT, 0xF0F0, LINE_FIRST_POINT | LINE_COLOUR | LINE_STYLE); },
       {"0,0", "1,0", "6,0", "7,0", "8,0", "9,0"}},
      {"dash phase kept by clipping at a viewport",
       [] { VIEW(5, 0, 20, 5, 0, 0, VIEW_COORDS | VIEW_SCREEN); LINE(0, 0, 30, 0, 1, LINE_SEGMENT, 0xF0F0, LINE_FIRST_POINT | LINE_COLOUR | LINE_STYLE); },
       {"8,0", "9,0", "10,0", "11,0", "16,0", "17,0", "18,0", "19,0"}},
      {"dash phase, clipped from the right going left",
       [] { VIEW(0, 0, 12, 5, 0, 0, VIEW_COORDS | VIEW_SCREEN); LINE(13, 1, 0, 1, 1, LINE_SEGMENT, 0xC000, LINE_FIRST_POINT | LINE_COLOUR | LINE_STYLE); },
       {"12,1"}},
      {"dash phase, diagonal clipped at the top",
       [] { LINE(3, -3, 6, 0, 1, LINE_SEGMENT, 0x1000, LINE_FIRST_POINT | LINE_COLOUR | LINE_STYLE); }, {"6,0"}},
      {"one pixel", [] { LINE(5, 5, 5, 5, 1, LINE_SEGMENT, 0, LINE_FIRST_POINT | LINE_COLOUR); }, {"5,5"}},
      {"from the cursor", [] { PSET(2, 2, 0, PSET_COLOUR); LINE(0, 0, 4, 4, 1, LINE_SEGMENT, 0, LINE_COLOUR); },
       {"2,2", "3,3", "4,4"}},
      {"step on both points", [] { PSET(2, 2, 0, PSET_COLOUR); LINE(1, 0, 0, 2, 1, LINE_SEGMENT, 0, LINE_FIRST_POINT | LINE_STEP_SECOND | LINE_STEP_FIRST | LINE_COLOUR); },
       {"3,2", "3,3", "3,4"}},
      {"minor axis rounds half away",
       [] { LINE(0, 0, 4, 1, 1, LINE_SEGMENT, 0, LINE_FIRST_POINT | LINE_COLOUR); }, {"0,0", "1,0", "2,1", "3,1", "4,1"}},
      {"steep, going up-left",
       [] { LINE(2, 4, 0, 0, 1, LINE_SEGMENT, 0, LINE_FIRST_POINT | LINE_COLOUR); }, {"0,0", "1,1", "1,2", "2,3", "2,4"}},
      {"box", [] { LINE(1, 1, 3, 2, 1, LINE_BOX, 0, LINE_FIRST_POINT | LINE_COLOUR); },
       {"1,1", "2,1", "3,1", "1,2", "2,2", "3,2"}},
      {"filled box ignores the style", [] { LINE(3, 2, 1, 1, 1, LINE_FILLED_BOX, 0, LINE_FIRST_POINT | LINE_COLOUR | LINE_STYLE); },
       {"1,1", "2,1", "3,1", "1,2", "2,2", "3,2"}},
      {"wholly left of the viewport",
       [] { VIEW(10, 0, 20, 20, 0, 0, VIEW_COORDS | VIEW_SCREEN); LINE(0, 0, 9, 9, 1, LINE_SEGMENT, 0, LINE_FIRST_POINT | LINE_COLOUR); }, {}},
      {"through a viewport corner only",
       [] { VIEW(10, 10, 20, 20, 0, 0, VIEW_COORDS | VIEW_SCREEN); LINE(0, 20, 20, 0, 1, LINE_SEGMENT, 0, LINE_FIRST_POINT | LINE_COLOUR); },
       {"10,10"}},
      {"far ends are clipped, not walked",
       [] { VIEW(2, 2, 6, 4, 0, 0, VIEW_COORDS | VIEW_SCREEN); LINE(-1e9f, 3, 1e9f, 3, 1, LINE_SEGMENT, 0, LINE_FIRST_POINT | LINE_COLOUR); },
       {"2,3", "3,3", "4,3", "5,3", "6,3"}},
      {"far diagonal keeps its slope",
       [] { VIEW(2, 2, 6, 4, 0, 0, VIEW_COORDS | VIEW_SCREEN); LINE(-1e9f, -1e9f, 1e9f, 1e9f, 1, LINE_SEGMENT, 0, LINE_FIRST_POINT | LINE_COLOUR); },
       {"2,2", "3,3", "4,4"}},
      {"nan end draws nothing", [] { LINE(0, 0, NAN, 3, 1, LINE_SEGMENT, 0, LINE_FIRST_POINT | LINE_COLOUR); }, {}},
      {"box with a nan corner draws its finite side",
       [] { LINE(1, 1, NAN, 2, 1, LINE_BOX, 0, LINE_FIRST_POINT | LINE_COLOUR); }, {"1,1", "1,2"}},
  };
  // screen(13) resets the whole runtime each time, so a viewport or cursor set by one case never
  // reaches the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen(13);
    c.draw();
    EXPECT_EQ(take_error(), 0);
    // An empty want list means the call drew nothing and still raised no error.
    EXPECT_EQ(lit(), c.want);
  }
}

// After screen(12) the graphics cursor starts at the page centre (320, 240).
TEST_F(Lines, CursorColourAndErrors) {
  screen(12);
  // With no flags, the line starts at the cursor and uses the foreground colour. Both ends are
  // lit, and the cursor moves to the second point.
  LINE(0, 0, 10, 10, 0, LINE_SEGMENT, 0, 0);  // LINE -(10, 10) from the centre, in fore_color
  EXPECT_EQ(write_page->gfx_x, 10);
  EXPECT_EQ(write_page->gfx_y, 10);
  EXPECT_EQ(pix(320, 240), 15u);
  EXPECT_EQ(pix(10, 10), 15u);
  // The colour of the last drawing is kept in draw_color, so a later LINE without a colour reuses
  // 15 here.
  EXPECT_EQ(write_page->draw_color, 15u);
  LINE(0, 0, 1, 1, 3, LINE_SEGMENT, 0, LINE_FIRST_POINT | LINE_COLOUR);
  EXPECT_EQ(write_page->draw_color, 3u);
  // The test expects a kind argument of 3 to be refused with ERR_ILLEGAL_FUNCTION_CALL.
  LINE(0, 0, 1, 1, 3, 3, 0, LINE_FIRST_POINT);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
}

// Each box side is drawn on its own, so the four corners get the half-alpha white twice.
TEST_F(Lines, BoxCornersBlendTwice) {
  page32(8, 8);
  LINE(1, 1, 4, 3, 0x80FFFFFFu, LINE_BOX, 0, LINE_FIRST_POINT | LINE_COLOUR);
  EXPECT_EQ(take_error(), 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool corner = (x == 1 || x == 4) && (y == 1 || y == 3);
      bool edge = ((x == 1 || x == 4) && y >= 1 && y <= 3) || ((y == 1 || y == 3) && x >= 1 && x <= 4);
      // One blend over black gives 0x7F a channel. The second blend at a corner gives 0xBE.
      uint32_t want = corner ? 0xFFBEBEBEu : edge ? 0xFF7F7F7Fu : 0xFF000000u;
      EXPECT_EQ(pix(x, y), want) << x << "," << y;
    }
}

// clip_segment returns the visible part's integer ends and how many steps along the line come
// before the first visible pixel. The dash phase depends on this count.
TEST_F(Lines, ClipSegmentReportsSkippedPixels) {
  const ClipRect b{0, 0, 99, 99};
  struct Case {
    double x1, y1, x2, y2;
    bool visible;
    int cx1, cy1, cx2, cy2;
    // Steps skipped from the first end, counted along the major axis. From x -10 it is 10, and
    // from x 150 back to 99 it is 51. The far case gives exactly 1e30.
    double skipped;
  } cases[] = {
      {-10, 0, 9, 0, true, 0, 0, 9, 0, 10},
      {150, 50, 50, 50, true, 99, 50, 50, 50, 51},
      {50, -20, 50, 200, true, 50, 0, 50, 99, 20},
      {-1e30, 5, 1e30, 5, true, 0, 5, 99, 5, 1e30},
      {-5, -5, -5, -5, false, 0, 0, 0, 0, 0},
      {-5, 10, -1, 90, false, 0, 0, 0, 0, 0},
      {120, 10, 110, 90, false, 0, 0, 0, 0, 0},
      {150, 100, 50, 300, false, 0, 0, 0, 0, 0},      // misses the bottom-right corner
      {5, 5, 5, 5, true, 5, 5, 5, 5, 0},
  };
  for (const auto& c : cases) {
    ClippedSegment s = clip_segment(c.x1, c.y1, c.x2, c.y2, b);
    SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1));
    ASSERT_EQ(s.visible, c.visible);
    // When nothing is visible, the clipped ends carry no meaning, so only the flag is checked.
    if (!s.visible) continue;
    EXPECT_EQ(s.x1, c.cx1);
    EXPECT_EQ(s.y1, c.cy1);
    EXPECT_EQ(s.x2, c.cx2);
    EXPECT_EQ(s.y2, c.cy2);
    EXPECT_EQ(s.skipped, c.skipped);
  }
}

}  // namespace
