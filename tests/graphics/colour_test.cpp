// Colour constructors and readers on palette and 32-bit surfaces, and the attributes of an
// image: transparency, alpha, blending, print mode, palette entries and fonts.
#include <gtest/gtest.h>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "graphics/graphics.h"
#include "screen/screen_fixture.h"
#include "screen/text.h"

namespace {

struct ColourTest : ScreenTest {
  // A 32-bit image, a 256-colour image and the SCREEN 12 page 0.
  int32_t rgb = 0, indexed = 0;
  void SetUp() override {
    ScreenTest::SetUp();
    screen12();
    rgb = image_create(4, 2, 32, IMAGE_MODE_GIVEN);
    indexed = image_create(4, 2, 256, IMAGE_MODE_GIVEN);
  }
  uint32_t* px(int32_t handle) {
    return reinterpret_cast<uint32_t*>(image_slot(-handle)->pixels);
  }
};

TEST_F(ColourTest, ConstructorsOnBothSurfaceKinds) {
  struct Row {
    int32_t r, g, b, a;  // a < 0: color_rgb
    int32_t image;       // 0: the SCREEN 12 write page
    uint32_t expected;
  };
  const Row rows[] = {
      {170, 0, 0, -1, 0, 4},         // exact match
      {200, 10, 10, -1, 0, 4},       // distance 50, not 12 at 205
      {255, 255, 255, -1, 0, 15},
      {-9, -9, -9, -1, 0, 0},        // clamped
      {300, -5, 128, -1, 1, 0xFFFF0080},
      {1, 2, 3, 0x40, 1, 0x40010203},
      {1, 2, 3, 999, 1, 0xFF010203},
      {0, 0, 0xAA, 0, 0, 1},         // no transparent colour: alpha ignored
      {0x55, 0x55, 0x55, -1, 2, 8},  // 256 colours: an exact match ends the search
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.r << "," << r.g << "," << r.b << "," << r.a);
    int32_t image = r.image == 1 ? rgb : r.image == 2 ? indexed : 0;
    uint32_t v = r.a < 0 ? color_rgb(r.r, r.g, r.b, image, r.image != 0)
                         : color_rgba(r.r, r.g, r.b, r.a, image, r.image != 0);
    EXPECT_EQ(v, r.expected);
    EXPECT_EQ(take_error(), 0);
  }
  // Equal distances go to the lower index; a 16-colour page searches only its 16 entries.
  EXPECT_EQ(color_rgb(85, 0, 0, 0, 0), 0u);  // 85 from black and from 170, 0, 0
  uint32_t grey = palette_256[22];
  int32_t r = int32_t(grey >> 16 & 255), g = int32_t(grey >> 8 & 255), b = int32_t(grey & 255);
  EXPECT_EQ(color_rgb(r, g, b, indexed, IMAGE_GIVEN), 22u);
  EXPECT_EQ(color_rgb(r, g, b, 0, 0), 8u);
  set_clear_color(3, 0, CLEAR_COLOUR_GIVEN);
  EXPECT_EQ(color_rgba(255, 255, 255, 0, 0, 0), 3u);
  EXPECT_EQ(color_rgba(255, 255, 255, 1, 0, 0), 15u);
  EXPECT_EQ(color_rgb(1, 2, 3, -999, IMAGE_GIVEN), 0u);
  EXPECT_EQ(take_error(), ERR_INVALID_HANDLE);
}

TEST_F(ColourTest, ReadersOnBothSurfaceKinds) {
  // 32-bit: the colour's own bytes.
  EXPECT_EQ(color_alpha(0x80112233, rgb, IMAGE_GIVEN), 0x80);
  EXPECT_EQ(color_red(0x80112233, rgb, IMAGE_GIVEN), 0x11);
  EXPECT_EQ(color_green(0x80112233, rgb, IMAGE_GIVEN), 0x22);
  EXPECT_EQ(color_blue(0x80112233, rgb, IMAGE_GIVEN), 0x33);
  // Palette: the entry's bytes.
  uint32_t e20 = palette_256[20];
  EXPECT_EQ(color_red(20, indexed, IMAGE_GIVEN), int32_t((e20 >> 16) & 255));
  EXPECT_EQ(color_green(20, indexed, IMAGE_GIVEN), int32_t((e20 >> 8) & 255));
  EXPECT_EQ(color_blue(12, 0, 0), 0x55);
  EXPECT_EQ(color_alpha(5, 0, 0), 255);
  set_clear_color(5, 0, CLEAR_COLOUR_GIVEN);
  EXPECT_EQ(color_alpha(5, 0, 0), 0);
  EXPECT_EQ(take_error(), 0);
  // An index beyond the palette of a 16-colour page.
  struct Bad {
    int32_t (*reader)(uint32_t, int32_t, int32_t);
    uint32_t colour;
  };
  const Bad bad[] = {{color_red, 20}, {color_green, 16}, {color_blue, 0xFFFFFFFF}, {color_alpha, 16}};
  for (const Bad& b : bad) {
    EXPECT_EQ(b.reader(b.colour, 0, 0), 0);
    EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL) << b.colour;
  }
  EXPECT_EQ(color_red(256, indexed, IMAGE_GIVEN), 0);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
}

TEST_F(ColourTest, TransparencyAndAlphaOfPixels) {
  uint32_t* p = px(rgb);
  const uint32_t start[8] = {0xFF102030, 0x80102030, 0xFF112233, 0xFF000000,
                             0xFF204060, 0xFF304050, 0x00102030, 0xFFFFFFFF};
  auto load = [&] { std::copy(start, start + 8, p); };

  load();
  set_clear_color(0x00102030, rgb, CLEAR_COLOUR_GIVEN | CLEAR_IMAGE_GIVEN);  // every pixel of that RGB loses its alpha
  EXPECT_EQ(p[0], 0x00102030u);
  EXPECT_EQ(p[1], 0x00102030u);
  EXPECT_EQ(p[2], 0xFF112233u);
  EXPECT_EQ(clear_color(rgb, IMAGE_GIVEN), 0);  // nothing is remembered

  struct Row {
    int32_t flags;  // bit 0 colour1, bit 1 colour2
    uint32_t c1, c2;
    uint32_t changed;  // bit i: pixel i gets the alpha
  };
  const Row rows[] = {
      {0, 0, 0, 0xFF},
      {1, 0xFF102030, 0, 0x01},
      {2, 0, 0xFF000000, 0x08},
      {3, 0xFF102030, 0xFF102030, 0x01},
      {3, 0xFF304060, 0x80102030, 0x37},  // bytes between: 10-30, 20-40, 30-60, 80-FF
  };
  for (const Row& r : rows) {
    load();
    set_alpha(0x44, r.c1, r.c2, rgb, r.flags | 4);
    ASSERT_EQ(take_error(), 0);
    for (int i = 0; i < 8; ++i) {
      uint32_t want = (r.changed >> i & 1) ? (start[i] & 0xFFFFFF) | 0x44000000 : start[i];
      EXPECT_EQ(p[i], want) << "flags " << r.flags << " pixel " << i;
    }
  }
  set_alpha(256, 0, 0, rgb, ALPHA_IMAGE);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  set_alpha(10, 0, 0, 0, 0);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);

  // Palette pages remember an index; a text page only accepts "none".
  set_clear_color(7, indexed, CLEAR_COLOUR_GIVEN | CLEAR_IMAGE_GIVEN);
  EXPECT_EQ(clear_color(indexed, IMAGE_GIVEN), 7);
  set_clear_color(0, indexed, CLEAR_IMAGE_GIVEN);
  EXPECT_EQ(clear_color(indexed, IMAGE_GIVEN), -1);
  set_clear_color(256, indexed, CLEAR_COLOUR_GIVEN | CLEAR_IMAGE_GIVEN);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  int32_t text = image_create(10, 5, 0, IMAGE_MODE_GIVEN);
  set_clear_color(0, text, CLEAR_IMAGE_GIVEN);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(clear_color(text, IMAGE_GIVEN), -1);
  set_clear_color(1, text, CLEAR_COLOUR_GIVEN | CLEAR_IMAGE_GIVEN);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
}

TEST_F(ColourTest, BlendingPixelSizeAndPrintMode) {
  int32_t text = image_create(10, 5, 0, IMAGE_MODE_GIVEN);
  struct Row {
    int32_t image;
    int32_t size;
  };
  for (const Row& r : {Row{rgb, 4}, Row{indexed, 1}, Row{text, 0}})
    EXPECT_EQ(pixel_size(r.image, IMAGE_GIVEN), r.size);

  EXPECT_EQ(blend_state(rgb, IMAGE_GIVEN), -1);
  blend_off_set(rgb, IMAGE_GIVEN);
  EXPECT_EQ(blend_state(rgb, IMAGE_GIVEN), 0);
  blend_on(rgb, IMAGE_GIVEN);
  EXPECT_EQ(blend_state(rgb, IMAGE_GIVEN), -1);
  blend_off_set(indexed, IMAGE_GIVEN);  // no effect, no error
  EXPECT_EQ(take_error(), 0);
  blend_on(indexed, IMAGE_GIVEN);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  EXPECT_EQ(blend_state(indexed, IMAGE_GIVEN), 0);

  const int32_t mode_of_kind[4] = {0, 3, 1, 2};
  for (int32_t kind = 1; kind <= 3; ++kind) {
    set_print_mode(kind, 0, 0);
    EXPECT_EQ(print_mode_of(0, 0), mode_of_kind[kind]);
  }
  set_print_mode(4, 0, 0);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  set_print_mode(2, text, IMAGE_GIVEN);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  set_print_mode(1, text, IMAGE_GIVEN);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(print_mode_of(text, IMAGE_GIVEN), 3);
}

// default_color and background_color read the colours COLOR set on the image named (or the
// write page); a bad handle or a pending error gives 0.
TEST_F(ColourTest, DefaultAndBackgroundColours) {
  COLOR(14, 1, 0, COLOR_FOREGROUND | COLOR_BACKGROUND);  // the SCREEN 12 page
  select_dest(rgb);
  COLOR(0xFF112233, 0xFF445566, 0, COLOR_FOREGROUND | COLOR_BACKGROUND);
  select_dest(indexed);
  COLOR(200, 7, 0, COLOR_FOREGROUND | COLOR_BACKGROUND);
  select_dest(0);
  ASSERT_EQ(take_error(), 0);
  struct Row {
    const char* what;
    int32_t image, passed;
    int pending;  // an error already pending before the call
    uint32_t fore, back;
    int error;
  };
  const Row rows[] = {
      {"the write page", 0, 0, 0, 14, 1, 0},
      {"page 0 by number", 0, IMAGE_GIVEN, 0, 14, 1, 0},
      {"a 32-bit image", rgb, IMAGE_GIVEN, 0, 0xFF112233, 0xFF445566, 0},
      {"a 256-colour image", indexed, IMAGE_GIVEN, 0, 200, 7, 0},
      {"a handle not in use", -999, IMAGE_GIVEN, 0, 0, 0, ERR_INVALID_HANDLE},
      {"an error pending", rgb, IMAGE_GIVEN, ERR_OVERFLOW, 0, 0, ERR_OVERFLOW},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.pending) raise_error(r.pending);
    EXPECT_EQ(default_color(r.image, r.passed), r.fore);
    EXPECT_EQ(take_error(), r.error);
    if (r.pending) raise_error(r.pending);
    EXPECT_EQ(background_color(r.image, r.passed), r.back);
    EXPECT_EQ(take_error(), r.error);
  }
}

TEST_F(ColourTest, PaletteEntries) {
  EXPECT_EQ(palette_color(4, 0, 0), 0xFFAA0000u);
  PALETTE(4, 63, PALETTE_ENTRY);  // a VGA-form colour stores alpha 0; the reader forces 0xFF
  EXPECT_EQ(write_page->palette[4] >> 24, 0u);
  EXPECT_EQ(palette_color(4, 0, 0), 0xFFFF0000u);
  set_palette_color(200, 0x12345678, indexed, IMAGE_GIVEN);
  EXPECT_EQ(image_slot(-indexed)->palette[200], 0x12345678u);
  EXPECT_EQ(palette_color(200, indexed, IMAGE_GIVEN), 0xFF345678u);

  copy_palette(indexed, 0, COPY_PALETTE_SOURCE);  // to the write page (SCREEN 12 page 0)
  EXPECT_EQ(write_page->palette[200], 0x12345678u);
  EXPECT_EQ(write_page->palette[4], image_slot(-indexed)->palette[4]);

  for (int32_t index : {-1, 256}) {
    palette_color(index, 0, 0);
    EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
    set_palette_color(index, 0, 0, 0);
    EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  }
  palette_color(0, rgb, IMAGE_GIVEN);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  copy_palette(rgb, 0, COPY_PALETTE_SOURCE);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  copy_palette(0, rgb, COPY_PALETTE_DESTINATION);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
}

TEST_F(ColourTest, Fonts) {
  struct Row {
    int32_t font;
    int32_t width, height;  // 0: error 258
  };
  const Row rows[] = {{8, 8, 8}, {14, 8, 14}, {16, 8, 16}, {9, 0, 0}, {17, 0, 0}, {32, 0, 0}};
  for (const Row& r : rows) {
    EXPECT_EQ(font_width(r.font, FONT_GIVEN), r.width);
    EXPECT_EQ(take_error(), r.width ? 0 : 258) << r.font;
    EXPECT_EQ(font_height(r.font, FONT_GIVEN), r.height);
    EXPECT_EQ(take_error(), r.height ? 0 : 258) << r.font;
  }
  EXPECT_EQ(font_height(0, 0), 16);

  // A pixel page: the font, and the cursor and text view that go with it.
  LOCATE(10, 10, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
  set_font(8, 0, 0);
  EXPECT_EQ(write_page->font, 8u);
  EXPECT_EQ(write_page->cursor_row, 1);
  EXPECT_EQ(write_page->cursor_col, 1);
  EXPECT_EQ(write_page->view_bottom_row, 59);
  EXPECT_EQ(font_width(0, 0), 8);
  set_font(10, 0, 0);
  EXPECT_EQ(take_error(), ERR_INVALID_HANDLE);

  // The text screen: every page takes the font, the cursor stays.
  SCREEN(0, 0, 0, 0, 0, SCREEN_MODE);
  LOCATE(5, 7, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
  set_font(8, 0, 0);
  EXPECT_EQ(take_error(), 0);
  for (int32_t p = 0; p < page_count(); ++p) EXPECT_EQ(image_slot(page_table_slot(p))->font, 8u);
  EXPECT_EQ(write_page->cursor_row, 5);
  EXPECT_EQ(write_page->cursor_col, 7);
}

}  // namespace
