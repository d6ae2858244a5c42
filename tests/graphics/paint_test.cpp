// PAINT: closed outlines, a one-pixel gap, the colour already under the point, viewport
// edges, corner-touching regions, blending once per pixel, and regions whose frontier is
// wider than the old fixed queues.
#include "frame/error_codes.h"
#include "pixel_fixture.h"

namespace {

using Paint = PixelTest;

// Draws rows of a picture ('#' colour 4, '.' 0, digits as themselves) at the top-left.
void picture(const std::vector<std::string>& rows) {
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) {
      char c = rows[y][x];
      uint32_t v = c == '#' ? 4 : c == '.' ? 0 : uint32_t(c - '0');
      pixel_write(int32_t(x), int32_t(y), v);
    }
}
std::vector<std::string> snapshot(int w, int h) {
  std::vector<std::string> rows;
  for (int y = 0; y < h; ++y) {
    std::string r;
    for (int x = 0; x < w; ++x) {
      uint32_t v = PixelTest::pix(x, y);
      r += v == 4 ? '#' : v == 0 ? '.' : char('0' + v);
    }
    rows.push_back(r);
  }
  return rows;
}

struct PaintCase {
  const char* name;
  std::vector<std::string> before;
  void (*paint)();
  std::vector<std::string> after;
};

TEST_F(Paint, RegionsAgainstPixels) {
  const PaintCase cases[] = {
      {"closed outline fills its inside",
       {"......", ".####.", ".#..#.", ".#.##.", ".###..", "......"},
       [] { PAINT(2, 2, 2, 4, PAINT_FILL | PAINT_BORDER); },
       {"......", ".####.", ".#22#.", ".#2##.", ".###..", "......"}},
      {"a one-pixel gap lets it out",
       {"......", ".####.", ".#....", ".#.##.", ".###..", "......"},
       [] { PAINT(2, 2, 2, 4, PAINT_FILL | PAINT_BORDER); },
       {"222222", "2####2", "2#2222", "2#2##2", "2###22", "222222"}},
      {"a diagonal gap does not",
       {"......", ".####.", ".#..#.", ".#.#..", ".###..", "......"},
       [] { PAINT(2, 2, 2, 4, PAINT_FILL | PAINT_BORDER); },
       {"......", ".####.", ".#22#.", ".#2#..", ".###..", "......"}},
      {"corner-touching regions stay apart",
       {"..#...", "..#...", "###...", "...###", "...#..", "...#.."},
       [] { PAINT(0, 0, 2, 4, PAINT_FILL | PAINT_BORDER); },
       {"22#...", "22#...", "###...", "...###", "...#..", "...#.."}},
      {"no border: the fill colour bounds it",
       {"......", "..33..", "..3.3.", "..33..", "......", "......"},
       [] { PAINT(0, 0, 3, 0, PAINT_FILL); },
       {"333333", "333333", "333.33", "333333", "333333", "333333"}},
      {"fill already under the point, no border: nothing",
       {"......", ".####.", "......", "......", "......", "......"},
       [] { PAINT(0, 0, 0, 0, PAINT_FILL); },
       {"......", ".####.", "......", "......", "......", "......"}},
      {"start on the border: nothing",
       {"......", ".####.", "......", "......", "......", "......"},
       [] { PAINT(1, 1, 2, 4, PAINT_FILL | PAINT_BORDER); },
       {"......", ".####.", "......", "......", "......", "......"}},
      {"the viewport stops it",
       {"......", "......", "..#...", "......", "......", "......"},
       [] { VIEW(1, 1, 3, 3, 0, 0, VIEW_COORDS | VIEW_SCREEN); PAINT(1, 1, 2, 4, PAINT_FILL | PAINT_BORDER); },
       {"......", ".222..", ".2#2..", ".222..", "......", "......"}},
      {"outside the viewport: nothing",
       {"......", "......", "......", "......", "......", "......"},
       [] { VIEW(1, 1, 3, 3, 0, 0, VIEW_COORDS | VIEW_SCREEN); PAINT(5, 5, 2, 4, PAINT_FILL | PAINT_BORDER); },
       {"......", "......", "......", "......", "......", "......"}},
      {"step from the cursor, in viewport coordinates",
       {"....#.", "....#.", "....#.", "#####.", "......", "......"},
       [] { VIEW(1, 1, 5, 5, 0, 0, VIEW_COORDS); PSET(0, 0, 0, PSET_COLOUR); PAINT(1, 1, 2, 4, PAINT_STEP | PAINT_FILL | PAINT_BORDER); },
       {"....#.", ".222#.", ".222#.", "#####.", "......", "......"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen(13);
    VIEW(0, 0, 5, 5, 0, 0, VIEW_COORDS | VIEW_SCREEN);  // keep the fills on the picture
    picture(c.before);
    c.paint();
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(snapshot(6, 6), c.after);
    if (std::string(c.name).find("nothing") == std::string::npos) {
      EXPECT_EQ(write_page->draw_color, 2u + (c.after[0][0] == '3'));
    }
  }
}

TEST_F(Paint, ThirdArgumentAndTextPage) {
  screen(12);
  PAINT(1, 1, 2, 4, PAINT_FILL | PAINT_BORDER | PAINT_BACKGROUND);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  EXPECT_TRUE(lit().empty());
}

TEST_F(Paint, BlendsEachPixelOnceOn32Bit) {
  page32(5, 4);
  LINE(2, 0, 2, 3, 0xFFFFFFFFu, LINE_SEGMENT, 0, LINE_FIRST_POINT | LINE_COLOUR);
  PAINT(0, 0, 0x80FF0000u, 0xFFFFFFFFu, PAINT_FILL | PAINT_BORDER);
  EXPECT_EQ(take_error(), 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(pix(x, y), x < 2 ? 0xFF7F0000u : x == 2 ? 0xFFFFFFFFu : 0xFF000000u);
  // A blended pixel that comes out as the stop colour does not stop the fill, and the
  // fill never comes back to it.
  page32(3, 1, 0xFF000000u);
  PAINT(0, 0, 0x80000000u, 0xFF000000u, PAINT_FILL | PAINT_BORDER);   // start on the stop colour: nothing
  EXPECT_EQ(pix(0, 0), 0xFF000000u);
  page32(3, 1, 0xFF101010u);
  PAINT(0, 0, 0x00000000u, 0xFF000000u, PAINT_FILL | PAINT_BORDER);   // alpha 0: walks all, changes nothing
  EXPECT_EQ(pix(2, 0), 0xFF101010u);
}

// A comb whose every tooth is its own branch: the frontier holds thousands of runs at once
// on a page wider than the 16-bit fixed queues were made for.
TEST_F(Paint, WideCombOnALargePage) {
  int32_t handle = image_create(20000, 40, 256, IMAGE_MODE_GIVEN);
  select_dest(handle);
  for (int x = 1; x < 20000; x += 2) LINE(float(x), 1, float(x), 39, 4, LINE_SEGMENT, 0, LINE_FIRST_POINT | LINE_COLOUR);
  int64_t n = paint_region(0, 39, 2, 4);
  EXPECT_EQ(n, 10000 * 40 + 10000);  // the even columns and the top row
  for (int x = 0; x < 20000; x += 2) ASSERT_EQ(pix(x, 39), 2u) << x;
  EXPECT_EQ(pix(19999, 39), 4u);
  // The visited map was cleared: painting again with another colour reaches everything.
  EXPECT_EQ(paint_region(0, 39, 3, 4), n);
}

}  // namespace
