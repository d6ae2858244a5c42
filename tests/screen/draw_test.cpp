// Drawing primitives: glyphs at any pixel position with clipping, in every print mode, on
// palette and 32-bit surfaces; exclusive-or and filled rectangles.
#include <vector>

#include "screen/draw.h"
#include "screen_fixture.h"

namespace {

using Draw = ScreenTest;

constexpr int W = 21, H = 19;  // odd sizes: no row is 8-byte aligned after the first

// A fresh surface of the given mode (256: 8-bit, 32: 32-bit) as the write page, every pixel
// set to `ground`.
RtImage* surface(int32_t mode, uint32_t ground) {
  select_dest(image_create(W, H, mode, IMAGE_MODE_GIVEN));
  RtImage* im = write_page;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (mode == 32) reinterpret_cast<uint32_t*>(im->pixels)[y * W + x] = ground;
      else im->pixels[y * W + x] = uint8_t(ground);
    }
  return im;
}

uint32_t pixel(const RtImage* im, int x, int y) {
  if (im->bytes_per_pixel == 4) return reinterpret_cast<const uint32_t*>(im->pixels)[y * W + x];
  return im->pixels[y * W + x];
}

// Every pixel of the surface against a glyph drawn one pixel at a time by the rules.
TEST_F(Draw, GlyphsAtAnyPositionAreClippedAndFollowThePrintMode) {
  struct Case {
    uint32_t font;
    int x, y;
    ClipRect clip;
  };
  const ClipRect all{0, 0, W - 1, H - 1};
  const Case cases[] = {
      {16, 0, 0, all},        {16, 3, 2, all},   {16, -5, -7, all},  {16, 16, 10, all},
      {8, W - 1, H - 1, all}, {8, -7, 0, all},   {14, 5, -13, all},  {9, 7, 3, all},
      {17, -9, 4, all},       {16, 2, 1, {4, 3, 8, 9}},              {8, 0, 0, {5, 5, 4, 9}},
      {16, W, 0, all},        {16, 0, -16, all}, {16, -8, 0, all},
  };
  const uint8_t code = 'A' + 1;
  for (int32_t mode : {256, 32})
    for (uint8_t print_mode : {1, 2, 3})
      for (const Case& c : cases) {
        const uint32_t ground = mode == 32 ? 0xFF102030u : 7u;
        const GlyphPen pen = mode == 32 ? GlyphPen{0xFFAABBCCu, 0xFF000011u, print_mode}
                                        : GlyphPen{0x10Fu, 0x102u, print_mode};  // masked
        RtImage* im = surface(mode, ground);
        im->blend_off = 1;
        glyph_draw(im, c.font, code, c.x, c.y, pen, c.clip);
        const uint8_t* g = font_glyph(c.font, code);
        int fw = font_metrics[c.font].width, fh = font_metrics[c.font].height;
        uint32_t mask = mode == 32 ? 0xFFFFFFFFu : 0xFFu;
        for (int y = 0; y < H; ++y)
          for (int x = 0; x < W; ++x) {
            uint32_t want = ground;
            int i = x - c.x, r = y - c.y;
            bool inside = i >= 0 && i < fw && r >= 0 && r < fh && x >= c.clip.x1 &&
                          x <= c.clip.x2 && y >= c.clip.y1 && y <= c.clip.y2;
            if (inside) {
              bool set = g[r * 8 + (fw == 16 ? i / 2 : i)] != 0;
              if (set && print_mode != 2) want = pen.fore & mask;
              if (!set && print_mode != 1) want = pen.back & mask;
            }
            ASSERT_EQ(pixel(im, x, y), want)
                << "mode " << mode << " print mode " << int(print_mode) << " font " << c.font
                << " at " << c.x << "," << c.y << ": pixel " << x << "," << y;
          }
      }
}

TEST_F(Draw, GlyphsBlendOn32BitSurfacesUnlessBlendingIsOff) {
  RtImage* im = surface(32, 0xFF000000u);
  const GlyphPen pen{0x80FF0000u, 0x00000000u, 3};  // half red; transparent back
  glyph_draw(im, 16, 219, 0, 0, pen, surface_rect(im));  // 219: the solid block
  EXPECT_EQ(pixel(im, 0, 8), blend_pixel(0x80FF0000u, 0xFF000000u));
  EXPECT_EQ(pixel(im, 10, 8), 0xFF000000u);  // right of the glyph, untouched
  im->blend_off = 1;
  glyph_draw(im, 16, ' ', 0, 0, pen, surface_rect(im));
  EXPECT_EQ(pixel(im, 0, 8), 0u);  // the back colour stored as it is
}

TEST_F(Draw, NothingIsDrawnOnTextPagesOrWithoutABuiltInFont) {
  RtImage* text = write_page;  // the start-up text page
  std::vector<uint8_t> before(text->pixels, text->pixels + size_t(text->width) * text->height * 2);
  glyph_draw(text, 16, 'X', 0, 0, GlyphPen{15, 0, 3}, ClipRect{0, 0, 100, 100});
  rect_xor(text, 0, 0, 4, 4, 0xFF);
  rect_fill(text, 0, 0, 4, 4, 0xFF);
  surface_pixel_write(text, 0, 0, 0xFF);
  EXPECT_EQ(std::vector<uint8_t>(text->pixels, text->pixels + before.size()), before);
  RtImage* im = surface(256, 3);
  glyph_draw(im, 32, 'X', 0, 0, GlyphPen{15, 0, 3}, surface_rect(im));  // a loaded font
  EXPECT_EQ(pixel(im, 0, 0), 3u);
}

// An exclusive-or rectangle drawn twice restores the surface; it is clipped, masked on
// palette surfaces and never blended.
TEST_F(Draw, ExclusiveOrRectanglesUndoThemselves) {
  for (int32_t mode : {256, 32}) {
    RtImage* im = surface(mode, 0x80123456u);
    im->blend_off = 0;
    uint32_t colour = 0x4000FF0Fu;
    std::vector<uint32_t> before;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) before.push_back(pixel(im, x, y));
    rect_xor(im, W - 2, -1, 5, 3, colour);  // cut on the right and at the top
    uint32_t want = mode == 32 ? 0x80123456u ^ colour : (0x56u ^ 0x0Fu);
    EXPECT_EQ(pixel(im, W - 1, 0), want) << mode;
    EXPECT_EQ(pixel(im, W - 2, 1), want) << mode;
    EXPECT_EQ(pixel(im, W - 3, 1), before[1 * W + W - 3]) << mode;
    EXPECT_EQ(pixel(im, W - 1, 2), before[2 * W + W - 1]) << mode;
    rect_xor(im, W - 2, -1, 5, 3, colour);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) ASSERT_EQ(pixel(im, x, y), before[y * W + x]) << mode;
  }
}

TEST_F(Draw, FilledRectanglesAreClippedToTheSurface) {
  RtImage* im = surface(256, 1);
  rect_fill(im, -3, H - 2, 5, 100, 9);
  rect_fill(im, 0, 0, 0, 5, 9);  // empty
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      ASSERT_EQ(pixel(im, x, y), (x < 2 && y >= H - 2) ? 9u : 1u) << x << "," << y;
}

}  // namespace
