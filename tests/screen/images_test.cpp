// Surfaces and modes: SCREEN, pages and PCOPY, image handles, WIDTH, PALETTE, palettes,
// glyph tables and alpha blending.
#include <cmath>
#include <cstring>

#include "frame/error_codes.h"
#include "frame/lowmem.h"
#include "screen/draw.h"
#include "screen_fixture.h"

namespace {

using Images = ScreenTest;

// Start-up state: eight 80 x 25 text pages placed 4096 bytes apart from 0xB8000 in low memory.
// Each page needs only 80 x 25 x 2 = 4000 bytes. The last byte of the 64 KiB region from 0xB8000
// must read 7, and auto_resize must be set.
TEST_F(Images, StartupIsEightTextPagesInLowMemory) {
  RtImage* p0 = write_page;
  ASSERT_NE(p0, nullptr);
  EXPECT_TRUE(p0->is_text);
  EXPECT_EQ(p0->width, 80);
  EXPECT_EQ(p0->height, 25);
  EXPECT_EQ(p0->font, 16u);
  EXPECT_EQ(page_table_slot(0), 2);  // slots 0 and 1 are never images
  // Page p of the page table points at 0xB8000 + p x 4096, so page 7 starts at offset 28672.
  for (int p = 0; p < 8; ++p)
    EXPECT_EQ(image_slot(page_table_slot(p))->pixels, low_memory + 0xB8000 + p * 4096) << p;
  EXPECT_EQ(low_memory[0xB8000 + 65535], 7);
  EXPECT_EQ(auto_resize, 1);
}

// After SCREEN 12 one image is the write, read and display page. With font 16 the 640 x 480
// surface gives 640 / 8 = 80 columns and 480 / 16 = 30 rows. The print view stops at row 29, one
// above the last row.
TEST_F(Images, Screen12AfterStartup) {
  screen12();
  ASSERT_EQ(take_error(), 0);
  RtImage* im = write_page;
  EXPECT_EQ(display_page(), im);
  EXPECT_EQ(read_page, im);
  EXPECT_EQ(im->width, 640);
  EXPECT_EQ(im->height, 480);
  EXPECT_EQ(im->bits_per_pixel, 4);
  EXPECT_EQ(im->font, 16u);
  EXPECT_EQ(image_columns(im), 80);
  EXPECT_EQ(image_rows(im), 30);
  EXPECT_EQ(im->view_top_row, 1);
  EXPECT_EQ(im->view_bottom_row, 29);
  EXPECT_EQ(im->cursor_row, 1);
  EXPECT_EQ(im->cursor_col, 1);
  EXPECT_EQ(im->fore_color, 15u);
  EXPECT_EQ(im->back_color, 0u);
  const uint32_t listed[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                               0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                               0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  // Every listed colour must carry an opaque alpha byte; the table holds only the RGB part.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(im->palette[i], 0xFF000000u | listed[i]) << i;
  EXPECT_EQ(image_width(0, 0), 640);
  // A mode change leaves page 0 as the only page, and it clears auto_resize.
  EXPECT_EQ(page_count(), 1);
  EXPECT_EQ(auto_resize, 0);
}

// Modes 3 and 14 are refused. So is an active page of -1 on a valid mode.
TEST_F(Images, ScreenModeErrorsAndRepeats) {
  SCREEN(3, 0, 0, 0, 0, SCREEN_MODE);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  SCREEN(14, 0, 0, 0, 0, SCREEN_MODE);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  screen12();
  SCREEN(12, 0, -1, 0, 0, SCREEN_MODE | SCREEN_ACTIVE);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);

  // SCREEN 12 again is no mode change: page 1 made by PCOPY survives.
  PCOPY(0, 1);
  int32_t page1 = page_table_slot(1);
  ASSERT_NE(page1, 0);
  screen12();
  EXPECT_EQ(page_table_slot(1), page1);
  SCREEN(13, 0, 0, 0, 0, SCREEN_MODE);  // a mode change frees it
  EXPECT_EQ(page_table_slot(1), 0);
  // The SCREEN 13 write page lies at 0xA0000 in low memory, unlike the text pages at 0xB8000.
  EXPECT_EQ(write_page->pixels, low_memory + 0xA0000);

  // A freed image handle passed as the SCREEN mode is reported as an invalid handle rather than an
  // illegal call.
  int32_t h = image_create(8, 8, 12, IMAGE_MODE_GIVEN);
  image_free(h, IMAGE_GIVEN);
  SCREEN(h, 0, 0, 0, 0, SCREEN_MODE);
  EXPECT_EQ(take_error(), ERR_INVALID_HANDLE);
}

// A marker pixel at offset 1234 checks the copy in both directions. PCOPY(0, 1) also creates page
// 1 as a screen page that borrows page 0's palette.
TEST_F(Images, PcopyCreatesAndCopiesPages) {
  screen12();
  RtImage* p0 = write_page;
  p0->pixels[1234] = 9;
  PCOPY(0, 1);
  ASSERT_EQ(take_error(), 0);
  RtImage* p1 = image_slot(page_table_slot(1));
  EXPECT_EQ(p1->width, 640);
  EXPECT_EQ(p1->mode, 12);
  EXPECT_EQ(p1->palette, p0->palette);  // shares page 0's palette
  EXPECT_FALSE(p1->flags & IMAGE_OWNS_PALETTE);
  EXPECT_TRUE(p1->flags & IMAGE_SCREEN_PAGE);
  EXPECT_EQ(p1->pixels[1234], 9);
  p0->pixels[1234] = 0;
  PCOPY(1, 0);
  EXPECT_EQ(p0->pixels[1234], 9);
  PCOPY(0, 0);
  EXPECT_EQ(take_error(), 0);

  // PCOPY also takes image handles as page numbers. A smaller destination is refused, and so is
  // mode 11 as a destination. Copying from the mode 11 image into page 0 is accepted.
  int32_t small = image_create(320, 200, 12, IMAGE_MODE_GIVEN);
  PCOPY(0, small);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  int32_t two_colour = image_create(640, 480, 11, IMAGE_MODE_GIVEN);
  PCOPY(0, two_colour);  // destination holds fewer colours
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  PCOPY(two_colour, 0);
  EXPECT_EQ(take_error(), 0);
  PCOPY(0, -4000);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
}

// image_create with mode and flags 0 copies the write page's mode (12 here). Handles are negative:
// slot = -handle, and the result must be below -1.
TEST_F(Images, HandlesFreeAndSelection) {
  screen12();
  int32_t h = image_create(100, 50, 0, 0);  // takes the write page's mode and colours
  ASSERT_LT(h, -1);
  EXPECT_EQ(image_width(h, IMAGE_GIVEN), 100);
  EXPECT_EQ(image_slot(-h)->mode, 12);
  select_dest(h);
  EXPECT_EQ(dest_handle(), h);
  // Flags 0 with handle 0 names the current write page, here the image h. Freeing it makes the
  // display page the write page and frees h's slot for reuse.
  image_free(0, 0);  // frees the write page: the display page becomes the write page
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(write_page, display_page());
  EXPECT_EQ(image_create(100, 50, 0, 0), h);  // the freed slot is taken again

  // With IMAGE_GIVEN, handle 0 is refused, a screen page cannot be freed, and -1 is invalid
  // because slot 1 is never an image.
  image_free(0, IMAGE_GIVEN);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  image_free(-display_page_slot(), IMAGE_GIVEN);  // a screen page
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  image_free(-1, IMAGE_GIVEN);
  EXPECT_EQ(take_error(), ERR_INVALID_HANDLE);
  select_source(-9999);
  EXPECT_EQ(take_error(), ERR_INVALID_HANDLE);
  // Zero width and the unsupported mode 5 both return handle 0 and set an error.
  EXPECT_EQ(image_create(0, 5, 12, IMAGE_MODE_GIVEN), 0);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  EXPECT_EQ(image_create(5, 5, 5, IMAGE_MODE_GIVEN), 0);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);

  // The copy gets its own pixel buffer and is not flagged as a screen page. images_reset then
  // invalidates it but leaves the write page valid.
  int32_t copy = image_copy(0, IMAGE_GIVEN);
  EXPECT_NE(image_slot(-copy)->pixels, write_page->pixels);
  EXPECT_FALSE(image_slot(-copy)->flags & IMAGE_SCREEN_PAGE);
  images_reset();
  EXPECT_FALSE(image_slot(-copy)->valid);
  EXPECT_TRUE(write_page->valid);
}

// A new 32-bit image has opaque white on opaque black, no palette, and all 4 x 3 x 4 bytes zeroed.
TEST_F(Images, New32BitImage) {
  int32_t h = image_create(4, 3, 32, IMAGE_MODE_GIVEN);
  RtImage* im = image_slot(-h);
  EXPECT_EQ(im->fore_color, 0xFFFFFFFFu);
  EXPECT_EQ(im->back_color, 0xFF000000u);
  EXPECT_EQ(im->palette, nullptr);
  for (int i = 0; i < 4 * 3 * 4; ++i) EXPECT_EQ(im->pixels[i], 0) << i;
}

// The blend against its formulas, for a = 0, 127, 128, 255 and others.
TEST_F(Images, BlendingFollowsTheFormulas) {
  // Expected results: alpha 0 leaves the old pixel, and 255 replaces it. For 127 and 128 each
  // component is the average of the two values with their low bits cleared. Any other alpha gives
  // a rounded linear mix. The new alpha is 1 - (1 - a)(1 - old a).
  int32_t h = image_create(2, 1, 32, IMAGE_MODE_GIVEN);
  select_dest(h);
  const uint32_t old = 0x80C81E64;  // alpha 0x80, r 200, g 30, b 100
  const uint32_t rgb = 0x0032F00A;  // r 50, g 240, b 10
  for (uint32_t a : {0u, 1u, 77u, 127u, 128u, 200u, 255u}) {
    uint32_t* px = reinterpret_cast<uint32_t*>(write_page->pixels);
    px[0] = old;
    pixel_write(0, 0, (a << 24) | rgb);
    uint32_t got = px[0];
    uint32_t want;
    if (a == 0) {
      want = old;
    } else if (a == 255) {
      want = (a << 24) | rgb;
    } else {
      // Example for a = 128: red (200 + 50) / 2 = 125, green (30 + 240) / 2 = 135, blue (100 + 10)
      // / 2 = 55. Alpha is round((1 - (127/255)^2) x 255) = round(191.75) = 192. The expected
      // pixel is 0xC07D8737.
      auto comp = [&](int s) -> uint32_t {
        uint32_t o = (old >> s) & 255, n = (rgb >> s) & 255;
        if (a == 127 || a == 128) return ((o & 0xFE) + (n & 0xFE)) / 2;
        return uint32_t(std::lround(a / 255.0 * n + (1 - a / 255.0) * o));
      };
      uint32_t al = uint32_t(std::lround((1 - (1 - a / 255.0) * (1 - 0x80 / 255.0)) * 255));
      want = (al << 24) | (comp(16) << 16) | (comp(8) << 8) | comp(0);
    }
    EXPECT_EQ(got, want) << "a=" << a;
  }
  // With blending off the value is stored unchanged, alpha included.
  write_page->blend_off = 1;
  pixel_write(1, 0, 0x10203040);
  EXPECT_EQ(reinterpret_cast<uint32_t*>(write_page->pixels)[1], 0x10203040u);
  // The image is 2 pixels wide, so x = 2 and x = -1 are outside and must be ignored without an
  // error.
  pixel_write(2, 0, 0xFFFFFFFF);  // outside: nothing is written
  pixel_write(-1, 0, 0xFFFFFFFF);
}

TEST_F(Images, DefaultPalettes) {
  // VGA default palette: grey ramp, hue ramps, black tail.
  EXPECT_EQ(palette_256[16], 0xFF000000u);
  // The expected 256-colour entries scale a 6-bit level by 255 / 63 and round it: 14 gives 56.7,
  // which rounds to 57 (0x39).
  EXPECT_EQ(palette_256[20], 0xFF393939u);  // 6-bit 14
  EXPECT_EQ(palette_256[31], 0xFFFFFFFFu);
  EXPECT_EQ(palette_256[32], 0xFF0000FFu);
  EXPECT_EQ(palette_256[40], 0xFFFF0000u);
  EXPECT_EQ(palette_256[44], 0xFFFFFF00u);
  EXPECT_EQ(palette_256[48], 0xFF00FF00u);
  EXPECT_EQ(palette_256[104], 0xFF000071u);  // 6-bit 28
  EXPECT_EQ(palette_256[247], 0xFF2D3141u);  // 6-bit (11, 12, 16)
  EXPECT_EQ(palette_256[248], 0xFF000000u);
  EXPECT_EQ(palette_64[20], 0xFFAA5500u);
  EXPECT_EQ(palette_64[63], 0xFFFFFFFFu);
  EXPECT_EQ(palette_64[9], 0xFF0000FFu);

  // In SCREEN 9, attributes 6 and 8 take palette_64 entries 20 and 56. In SCREEN 10 the entries
  // are small numbers rather than ARGB colours. SCREEN 1 attribute 3 takes palette_256 entry 7.
  SCREEN(9, 0, 0, 0, 0, SCREEN_MODE);
  EXPECT_EQ(write_page->palette[6], palette_64[20]);
  EXPECT_EQ(write_page->palette[8], palette_64[56]);
  SCREEN(10, 0, 0, 0, 0, SCREEN_MODE);
  EXPECT_EQ(write_page->palette[4], 0u);
  EXPECT_EQ(write_page->palette[7], 8u);
  SCREEN(1, 0, 0, 0, 0, SCREEN_MODE);
  EXPECT_EQ(write_page->palette[3], palette_256[7]);
}

TEST_F(Images, PaletteStatement) {
  screen12();
  // In VGA form red sits in bits 0-5, green in bits 8-13 and blue in bits 16-21. Each is scaled
  // from 6 to 8 bits: red 1 gives 4, green 32 gives 130, blue 63 gives 255. The alpha byte of the
  // result stays 0.
  PALETTE(1, 63, PALETTE_ENTRY);  // red 63 in VGA form
  EXPECT_EQ(write_page->palette[1], 0x00FF0000u);
  PALETTE(2, 0x3F0000 | 0x2000 | 1, PALETTE_ENTRY);  // blue 63, green 32, red 1
  EXPECT_EQ(write_page->palette[2], (4u << 16) | (130u << 8) | 255u);
  PALETTE(1, 64, PALETTE_ENTRY);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  PALETTE(16, 0, PALETTE_ENTRY);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  // PALETTE with no flags restores the defaults, so entry 1 is opaque 0x0000AA again.
  PALETTE(0, 0, 0);
  EXPECT_EQ(write_page->palette[1], 0xFF0000AAu);
  // On the text screen the value is an index into palette_64, so 63 is the highest accepted value.
  // On a 32-bit destination PALETTE is refused outright.
  SCREEN(0, 0, 0, 0, 0, SCREEN_MODE);
  PALETTE(3, 63, PALETTE_ENTRY);
  EXPECT_EQ(write_page->palette[3], palette_64[63]);
  PALETTE(3, 64, PALETTE_ENTRY);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  int32_t h = image_create(4, 4, 32, IMAGE_MODE_GIVEN);
  select_dest(h);
  PALETTE(1, 1, PALETTE_ENTRY);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
}

// mode is the SCREEN mode set before WIDTH (0 keeps the start-up text screen). passed is the flag
// value given to WIDTH, and want_error is compared with take_error() as a number.
struct WidthCase {
  int mode;
  int cols, rows, passed;
  int want_error;
  int want_mode, want_w, want_h, want_font;
};

// In mode 12, WIDTH 80,25 and 80,50 switch to text mode 0, while 80,60 stays in mode 12 with 480 /
// 60 = 8-pixel rows. A refused 70,30 leaves mode 12 as it was. Mode 9 at 43 rows keeps 640 x 350
// with font 8.
TEST_F(Images, WidthRequests) {
  const WidthCase cases[] = {
      {0, 40, 0, 1, 0, 0, 40, 25, 17},
      {0, 80, 50, 3, 0, 0, 80, 50, 8},
      {0, 80, 43, 3, 0, 0, 80, 43, 14},
      {0, 0, 0, 0, 5, 0, 80, 25, 16},
      {0, 0, 25, 3, 5, 0, 80, 25, 16},
      {12, 80, 60, 3, 0, 12, 640, 480, 8},
      {12, 80, 25, 3, 0, 0, 80, 25, 16},
      {12, 80, 50, 3, 0, 0, 80, 50, 8},
      {12, 70, 30, 3, 5, 12, 640, 480, 16},
      {9, 80, 43, 3, 0, 9, 640, 350, 8},
      {13, 40, 25, 3, 0, 13, 320, 200, 8},
  };
  for (const WidthCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " WIDTH " << c.cols << "," << c.rows);
    // Each case starts from the start-up screen; without this the previous case's mode and size
    // would carry over.
    screen_startup();
    if (c.mode) SCREEN(c.mode, 0, 0, 0, 0, SCREEN_MODE);
    WIDTH(0, c.cols, c.rows, c.passed);
    EXPECT_EQ(take_error(), c.want_error);
    EXPECT_EQ(write_page->mode, c.want_mode);
    EXPECT_EQ(write_page->width, c.want_w);
    EXPECT_EQ(write_page->height, c.want_h);
    EXPECT_EQ(write_page->font, uint32_t(c.want_font));
  }
  // Pages of an 80 x 50 screen (8,000 bytes) all lie at 0xB8000 + page x 8,000.
  screen_startup();
  // An 80 x 50 text page takes 80 x 50 x 2 = 8000 bytes, so page 7 starts 56000 bytes past
  // 0xB8000.
  WIDTH(0, 80, 50, WIDTH_COLUMNS | WIDTH_ROWS);
  EXPECT_EQ(image_slot(page_table_slot(7))->pixels, low_memory + 0xB8000 + 7 * 8000);
  // Device 2 sets printer_width; 256 is out of range.
  WIDTH(2, 132, 0, WIDTH_COLUMNS);
  EXPECT_EQ(printer_width, 132);
  WIDTH(2, 256, 0, WIDTH_COLUMNS);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);

  // A 256-colour screen made from an image takes a new pixel size.
  int32_t h = image_create(64, 32, 256, IMAGE_MODE_GIVEN);
  SCREEN(h, 0, 0, 0, 0, SCREEN_MODE);
  WIDTH(0, 20, 0, WIDTH_COLUMNS);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(write_page->width, 160);
  EXPECT_EQ(write_page->height, 32);
}

// WIDTH with only the columns or only the rows on a text screen: the missing value follows
// the text-mode rules (from the replaced screen's size), not the current page.
TEST_F(Images, TextWidthWithOneValue) {
  // Each case first sets cols1 x rows1 with both values, then calls WIDTH with only one value
  // chosen by passed2.
  struct Case {
    int cols1, rows1;
    int cols2, rows2, passed2;
    int want_w, want_h, want_font;
  };
  const Case cases[] = {
      {80, 30, 40, 0, 1, 40, 25, 17},
      {60, 25, 0, 30, 2, 80, 30, 16},
      {80, 50, 40, 0, 1, 40, 50, 9},
      {40, 25, 0, 43, 2, 40, 43, 15},
      {80, 43, 80, 0, 1, 80, 43, 14},
  };
  // For example, 80 x 30 followed by WIDTH 40 must give 40 x 25 with font 17. The row count is not
  // kept at 30.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "WIDTH " << c.cols1 << "," << c.rows1 << " then "
                                    << c.cols2 << "," << c.rows2);
    screen_startup();
    WIDTH(0, c.cols1, c.rows1, WIDTH_COLUMNS | WIDTH_ROWS);
    WIDTH(0, c.cols2, c.rows2, c.passed2);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(write_page->width, c.want_w);
    EXPECT_EQ(write_page->height, c.want_h);
    EXPECT_EQ(write_page->font, uint32_t(c.want_font));
  }
}

// A page change carries the view and draw scale of the old write page over to page 1.
TEST_F(Images, PageChangesAndGraphicsState) {
  screen12();
  write_page->view_x1 = 5;
  write_page->draw_scale = 3.0;
  SCREEN(12, 0, 1, 1, 0, SCREEN_MODE | SCREEN_ACTIVE | SCREEN_VISUAL);  // write and show page 1
  EXPECT_EQ(take_error(), 0);
  RtImage* p1 = image_slot(page_table_slot(1));
  EXPECT_EQ(write_page, p1);
  EXPECT_EQ(display_page(), p1);
  EXPECT_EQ(p1->view_x1, 5);
  EXPECT_EQ(p1->draw_scale, 3.0);
  // Without SCREEN_MODE the mode argument 0 is ignored: the mode stays 12 and only the write and
  // display pages change.
  SCREEN(0, 0, 0, 1, 0, SCREEN_ACTIVE | SCREEN_VISUAL);  // write page 0, show page 1
  EXPECT_EQ(write_page_slot, page_table_slot(0));
  EXPECT_EQ(display_page(), p1);
}

TEST_F(Images, GlyphTablesAreCodePage437) {
  // Glyph tables store one byte per pixel and eight bytes per row, so 8 x 16 glyphs take 128 bytes
  // and 8 x 8 glyphs take 64. Each lambda packs one row into 8 bits with the leftmost pixel as the
  // top bit.
  auto row16 = [](int c, int r) {
    int bits = 0;
    for (int x = 0; x < 8; ++x) bits = bits << 1 | (glyphs_8x16[c * 128 + r * 8 + x] ? 1 : 0);
    return bits;
  };
  auto row8 = [](int c, int r) {
    int bits = 0;
    for (int x = 0; x < 8; ++x) bits = bits << 1 | (glyphs_8x8[c * 64 + r * 8 + x] ? 1 : 0);
    return bits;
  };
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(row16(0xDB, r), 0xFF);  // full block
    EXPECT_EQ(row16(' ', r), 0);
    // 0x18 is the two middle pixels of a row.
    EXPECT_EQ(row16(0xB3, r) & 0x18, 0x18);  // vertical line through every row
  }
  for (int r = 0; r < 8; ++r) EXPECT_EQ(row8(0xDB, r), 0xFF);
  // The positions where code page 865 differs: cent, yen, right guillemet.
  auto same8 = [&](int a, int b) {
    for (int r = 0; r < 8; ++r)
      if (row8(a, r) != row8(b, r)) return false;
    return true;
  };
  // In this table, cent (0x9B) differs from yen (0x9D) and from "o".
  EXPECT_FALSE(same8(0x9B, 0x9D));
  EXPECT_FALSE(same8(0x9B, 'o'));
  EXPECT_EQ(row8(0xAF, 1), 0xCC);  // "»": two chevrons
  // Every byte must be exactly 0 or 255, never a grey level.
  for (int i = 0; i < 256 * 128; ++i) ASSERT_TRUE(glyphs_8x16[i] == 0 || glyphs_8x16[i] == 255);
  // Font 14 starts one row, or 8 bytes, into each 8 x 16 glyph. Font 20 has no built-in glyphs.
  EXPECT_EQ(font_glyph(14, 'A'), glyphs_8x16 + 'A' * 128 + 8);
  EXPECT_EQ(font_glyph(20, 'A'), nullptr);
}

}  // namespace
