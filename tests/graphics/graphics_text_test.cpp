// Text at a graphics point: where the glyphs land, clipping to the page and the viewport,
// print modes, STEP and the graphics cursor, and the text cursor left alone.
#include <string>

#include "frame/error_codes.h"
#include "pixel_fixture.h"
#include "screen/text.h"

namespace {

struct GraphicsText : PixelTest {
  static RtString* text(const std::string& s) {
    return string_from_bytes(s.data(), int32_t(s.size()));
  }
  // Pixel (x, y) of character c drawn at (x0, y0) in font 16 (or 8), with the colours
  // of print mode 3; -1 where the glyph does not cover (x, y).
  static int64_t glyph_pixel(uint8_t c, int32_t x0, int32_t y0, int32_t x, int32_t y,
                             uint32_t fore, uint32_t back, int32_t font = 16) {
    int32_t fh = font == 8 ? 8 : 16;
    if (x < x0 || x >= x0 + 8 || y < y0 || y >= y0 + fh) return -1;
    const uint8_t* g = font_glyph(uint32_t(font), c);
    return g[(y - y0) * 8 + (x - x0)] ? fore : back;
  }
  // Every pixel of the write page is what the characters drawn from (x0, y0) give, inside
  // the rectangle `clip`, and `blank` elsewhere.
  static void expect_text(const std::string& s, int32_t x0, int32_t y0, uint32_t fore,
                          uint32_t back, ClipRect clip, uint32_t blank) {
    const RtImage* im = write_page;
    int bad = 0;
    for (int32_t y = 0; y < im->height; ++y)
      for (int32_t x = 0; x < im->width; ++x) {
        int64_t want = -1;
        bool in = x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2;
        for (size_t i = 0; in && i < s.size() && want < 0; ++i)
          want = glyph_pixel(uint8_t(s[i]), x0 + int32_t(i) * 8, y0, x, y, fore, back);
        uint32_t expected = want < 0 ? blank : uint32_t(want);
        if (pix(x, y) != expected && bad++ < 5)
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << pix(x, y) << ", want "
                        << expected;
      }
  }
};

TEST_F(GraphicsText, GlyphsLandAtTheMappedPointAndAreClipped) {
  struct Case {
    const char* name;
    void (*setup)();
    float x, y;
    std::string s;
    int32_t x0, y0;  // where the first glyph's top-left pixel lands
    ClipRect clip;
  };
  const ClipRect page{0, 0, 639, 479};
  const Case cases[] = {
      {"plain", [] {}, 100, 50, "Hi!", 100, 50, page},
      {"only the first of ten fits", [] {}, 632, 0, "ABCDEFGHIJ", 632, 0, page},
      {"control bytes are glyphs", [] {}, 0, 0, "\r\n\x07\x1b", 0, 0, page},
      {"rounded to the nearest pixel", [] {}, 10.5f, 11.5f, "x", 10, 12, page},
      {"left and bottom edges", [] {}, -5, 470, "ab", -5, 470, page},
      {"viewport offset and clip", [] { VIEW(20, 30, 33, 40, 0, 0, VIEW_COORDS); }, 0, 0, "MW", 20, 30,
       ClipRect{20, 30, 33, 40}},
      {"SCREEN viewport clips only", [] { VIEW(12, 0, 639, 479, 0, 0, VIEW_COORDS | VIEW_SCREEN); }, 8, 0, "Q", 8, 0,
       ClipRect{12, 0, 639, 479}},
      {"window coordinates", [] { WINDOW(0, 0, 639, 479, WINDOW_COORDS); }, 100, 479, "w", 100, 0, page},
      {"far away", [] {}, -1e30f, 1e30f, "far", 0, 0, ClipRect{1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen(12);
    c.setup();
    print_at_point(c.x, c.y, text(c.s), 0, 0);
    EXPECT_EQ(take_error(), 0);
    expect_text(c.s, c.x0, c.y0, 15, 0, c.clip, 0);
  }
}

TEST_F(GraphicsText, PrintModesAndBlendingOn32BitPages) {
  struct Case {
    int32_t kind;  // set_print_mode kind: 1 both, 2 foreground only, 3 background only
    uint32_t fore, back;
  };
  const uint32_t blank = 0xFF204060;
  for (const Case& c : {Case{1, 0xFFFFFFFF, 0xFF000000}, Case{2, 0xFF00FF00, 0xFF000000},
                        Case{3, 0xFF00FF00, 0xFF0000FF}}) {
    fresh();
    page32(40, 20, blank);
    write_page->fore_color = c.fore;
    write_page->back_color = c.back;
    set_print_mode(c.kind, 0, 0);
    print_at_point(4, 2, text("%"), 0, 0);
    for (int32_t y = 2; y < 18; ++y)
      for (int32_t x = 4; x < 12; ++x) {
        bool set = font_glyph(16, '%')[(y - 2) * 8 + (x - 4)] != 0;
        uint32_t want = set ? (c.kind == 3 ? blank : c.fore) : (c.kind == 2 ? blank : c.back);
        ASSERT_EQ(pix(x, y), want) << "kind " << c.kind << " at " << x << "," << y;
      }
  }
  // A translucent foreground blends with what is under it.
  fresh();
  page32(16, 16, 0xFF000000);
  write_page->fore_color = 0x80FFFFFF;
  set_print_mode(2, 0, 0);
  print_at_point(0, 0, text("\xDB"), 0, 0);  // full block
  EXPECT_EQ(pix(3, 3), 0xFF7F7F7Fu);
}

TEST_F(GraphicsText, StepCursorsAndTheImageArgument) {
  screen(12);
  LOCATE(7, 9, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
  PSET(40, 30, 0, PSET_COLOUR);
  print_at_point(10, -4, text("s"), 0, AT_POINT_STEP);
  EXPECT_EQ(write_page->gfx_x, 50);
  EXPECT_EQ(write_page->gfx_y, 26);
  expect_text("s", 50, 26, 15, 0, ClipRect{0, 0, 639, 479}, 0);
  // The text cursor stays where it was.
  EXPECT_EQ(write_page->cursor_row, 7);
  EXPECT_EQ(write_page->cursor_col, 9);
  EXPECT_EQ(CSRLIN(), 7);
  // Without STEP the graphics cursor does not move either.
  print_at_point(300, 300, text("t"), 0, 0);
  EXPECT_EQ(write_page->gfx_x, 50);

  // Another image: its own font, colours and cursor; the write page is untouched.
  int32_t h = image_create(32, 16, 13, IMAGE_MODE_GIVEN);
  RtImage* im = image_slot(-h);
  im->fore_color = 9;
  std::vector<uint32_t> before = page_pixels();
  print_at_point(1, 1, text("ok"), h, AT_POINT_IMAGE);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(page_pixels(), before);
  const uint8_t* g = font_glyph(8, 'k');
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x)
      EXPECT_EQ(im->pixels[size_t(1 + y) * 32 + 9 + x], g[y * 8 + x] ? 9 : 0);
}

TEST_F(GraphicsText, Refusals) {
  fresh();  // the start-up text screen
  print_at_point(0, 0, text("x"), 0, 0);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  screen(12);
  print_at_point(0, 0, text("x"), -999, AT_POINT_IMAGE);
  EXPECT_EQ(take_error(), ERR_INVALID_HANDLE);
  PSET(5, 5, 0, PSET_COLOUR);
  print_at_point(3, 3, text(""), 0, AT_POINT_STEP);  // empty: nothing, not even the cursor move
  EXPECT_EQ(write_page->gfx_x, 5);
  raise_error(ERR_OVERFLOW);
  print_at_point(0, 0, text("x"), 0, 0);
  EXPECT_EQ(take_error(), ERR_OVERFLOW);
  EXPECT_EQ(lit(), std::vector<std::string>{});
}

}  // namespace
