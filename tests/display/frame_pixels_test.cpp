// What the frame builder draws: palette pages, text cells with blinking, the text cursor,
// SCREEN 10's monochrome blink and 32-bit pages, and staying inside every buffer.
#include <gtest/gtest.h>

#include <random>

#include "display/builder.h"
#include "page_fixture.h"
#include "platform/platform_threads.h"

namespace {

using FramePixels = DisplayTest;

// The colour of frame pixel (x, y).
uint32_t at(const TappedFrame& f, int x, int y) { return f.pixels[size_t(y) * f.width + x]; }

// The 16-colour expansion (vectorised where the processor allows) against the plain loop:
// random pages at every alignment and length, some with stray indices above 15.
TEST(SharedExpand, SixteenColourPathGivesWhatThePlainLoopGives) {
  std::mt19937 rng(7);
  uint32_t palette[256];
  for (uint32_t& c : palette) c = uint32_t(rng());
  std::vector<uint8_t> page(3000 + 64);
  for (int trial = 0; trial < 300; trial++) {
    size_t offset = rng() % 64, n = rng() % 3000;
    bool stray = trial % 3 == 0;
    for (uint8_t& b : page) b = uint8_t(stray && rng() % 40 == 0 ? rng() : rng() % 16);
    std::vector<uint8_t> plain_cache(n), fast_cache(n);
    std::vector<uint32_t> plain(n), fast(n);
    shared_expand(page.data() + offset, plain_cache.data(), plain.data(), palette, n);
    shared_expand16(page.data() + offset, fast_cache.data(), fast.data(), palette, n);
    ASSERT_EQ(fast_cache, plain_cache) << "offset " << offset << ", " << n << " pixels";
    ASSERT_EQ(fast, plain) << "offset " << offset << ", " << n << " pixels";
  }
}

TEST_F(FramePixels, Screen12PageGivesItsPaletteColoursAtFullAlpha) {
  TestPage p;
  make_palette_page(p, 640, 480, 12, 4);
  // Every index in a pattern that differs across rows and columns.
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < 640; x++) p.pixels[size_t(y) * 640 + x] = uint8_t((x / 3 + y * 7) & 15);
  p.show();
  build_frame();
  TappedFrame f = tap();
  ASSERT_EQ(f.width, 640);
  ASSERT_EQ(f.height, 480);
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < 640; x++)
      ASSERT_EQ(at(f, x, y), kVga16[(x / 3 + y * 7) & 15]) << x << "," << y;
}

// A cell's pixels: 'F' where the colour is fore, 'B' where it is back, '?' otherwise.
std::string cell_map(const TappedFrame& f, int x0, int y0, int w, int h, uint32_t fore,
                     uint32_t back) {
  std::string s;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      uint32_t c = at(f, x0 + x, y0 + y);
      s += c == fore ? 'F' : c == back ? 'B' : '?';
    }
    s += '\n';
  }
  return s;
}

// The glyph of c as the same kind of map, each pixel repeated `across` times.
std::string glyph_map(const uint8_t* table, int stride, int first_row, int rows, uint8_t c,
                      int across) {
  std::string s;
  for (int y = 0; y < rows; y++) {
    for (int x = 0; x < 8; x++)
      for (int k = 0; k < across; k++)
        s += table[size_t(c) * stride + size_t(first_row + y) * 8 + x] ? 'F' : 'B';
    s += '\n';
  }
  return s;
}

TEST_F(FramePixels, TextCellsComeFromTheirFontAtSingleOrDoubleWidth) {
  struct Case { uint32_t font; int w, h; const uint8_t* table; int stride, first_row; };
  const Case cases[] = {
      {8, 8, 8, glyphs_8x8, 64, 0},    {9, 16, 8, glyphs_8x8, 64, 0},
      {14, 8, 14, glyphs_8x16, 128, 1}, {15, 16, 14, glyphs_8x16, 128, 1},
      {16, 8, 16, glyphs_8x16, 128, 0}, {17, 16, 16, glyphs_8x16, 128, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    display_reset();
    TestPage p;
    make_text_page(p, 40, 25, c.font);
    p.cell(3, 2)[0] = 'A';
    p.cell(3, 2)[1] = 0x1E;  // yellow on blue
    p.show();
    build_frame();
    TappedFrame f = tap();
    ASSERT_EQ(f.width, 40 * c.w);
    ASSERT_EQ(f.height, 25 * c.h);
    EXPECT_EQ(cell_map(f, 3 * c.w, 2 * c.h, c.w, c.h, kVga16[14], kVga16[1]),
              glyph_map(c.table, c.stride, c.first_row, c.h, 'A', c.w / 8));
  }
}

TEST_F(FramePixels, BlinkingTextShowsAndHidesItsForegroundWithThePhase) {
  TestPage p;
  make_text_page(p, 80, 25, 16);
  p.cell(0, 0)[0] = 219;  // full block: every pixel is foreground
  p.cell(0, 0)[1] = 0x9E; // blinking yellow on blue
  p.cell(1, 0)[0] = 219;
  p.cell(1, 0)[1] = 0x1E; // the same without blinking
  p.show();
  build_frame();  // frame_counter 0: blink off, everything visible
  TappedFrame off = tap();
  EXPECT_EQ(at(off, 4, 4), kVga16[14]);
  EXPECT_EQ(at(off, 12, 4), kVga16[14]);

  frame_counter.store(8);  // blink on: blinking foreground becomes the background
  build_frame();
  TappedFrame on = tap();
  ASSERT_NE(on.slot, off.slot);
  std::string all_back;
  for (int y = 0; y < 16; y++) all_back += "BBBBBBBB\n";
  EXPECT_EQ(cell_map(on, 0, 0, 8, 16, kVga16[14], kVga16[1]), all_back);
  EXPECT_EQ(at(on, 12, 4), kVga16[14]);

  frame_counter.store(16);  // and back
  build_frame();
  EXPECT_EQ(at(tap(), 4, 4), kVga16[14]);
}

// Rows of the cell at (0, 0) painted in the cursor colour, as a list.
std::vector<int> cursor_rows_drawn(int font, int s, int e) {
  TestPage p;
  display_reset();
  make_text_page(p, 4, 2, uint32_t(font));
  p.cell(0, 0)[1] = 0x0C;  // light red on black: the cursor takes the cell's foreground
  p.image.cursor_visible = 1;
  p.image.cursor_first_line = uint8_t(s);
  p.image.cursor_last_line = uint8_t(e);
  p.show();
  frame_counter.store(8);  // the cursor shows in the blink-on phase
  build_frame();
  TappedFrame f;
  EXPECT_TRUE(display_tap_frame(f));
  std::vector<int> rows;
  for (int y = 0; y < f.height / 2; y++) {
    bool full = true;
    for (int x = 0; x < 8; x++) full = full && at(f, x, y) == kVga16[12];
    if (full) rows.push_back(y);
  }
  return rows;
}

std::vector<int> span(int first, int last) {
  std::vector<int> v;
  for (int r = first; r <= last; r++) v.push_back(r);
  return v;
}

TEST_F(FramePixels, EachCursorShapePaintsItsRows) {
  struct Case { int s, e; std::vector<int> rows8, rows14, rows16; };
  const Case cases[] = {
      {0, 0, {0}, {0}, {0}},                                      // e = 0, s = 0
      {5, 0, {}, {}, {}},                                         // e = 0, s != 0
      {6, 2, span(2, 7), span(2, 13), span(2, 15)},               // e < s
      {10, 9, {}, span(9, 13), span(9, 15)},                      // e < s, start past the cell
      {2, 2, {2}, {2}, {2}},                                      // s = e <= 3
      {4, 4, {7}, {13}, {14}},                                    // s = e >= 4: one bottom row
      {12, 12, {}, {13}, {14}},                                   // a start row past the cell:
      {8, 8, {}, {13}, {14}},                                     // nothing
      {16, 16, {}, {}, {}},
      {17, 5, {}, {}, {}},
      {3, 4, span(6, 7), span(12, 13), span(13, 14)},             // two bottom rows
      {5, 7, span(5, 7), span(11, 13), span(12, 14)},             // three bottom rows
      {3, 7, span(4, 7), span(7, 13), span(8, 15)},               // lower half
      {0, 3, span(0, 3), span(0, 3), span(0, 3)},                 // s <= 1, e <= 3
      {1, 6, span(1, 7), span(1, 13), span(1, 15)},               // s <= 1, e >= 4
      {2, 3, span(2, 3), span(2, 3), span(2, 3)},
      {2, 4, span(5, 7), span(11, 13), span(12, 14)},             // s = 2, e = 4
      {2, 9, span(2, 7), span(2, 13), span(2, 15)},               // s = 2, e >= 5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "s=" << c.s << " e=" << c.e);
    EXPECT_EQ(cursor_rows_drawn(8, c.s, c.e), c.rows8);
    EXPECT_EQ(cursor_rows_drawn(14, c.s, c.e), c.rows14);
    EXPECT_EQ(cursor_rows_drawn(16, c.s, c.e), c.rows16);
  }
}

TEST_F(FramePixels, CursorShowsOnlyInTheBlinkOnPhase) {
  EXPECT_EQ(cursor_rows_drawn(16, 4, 4), std::vector<int>{14});
  TestPage p;
  display_reset();
  make_text_page(p, 4, 2, 16);
  p.image.cursor_visible = 1;
  p.show();
  build_frame();  // blink off
  EXPECT_NE(at(tap(), 0, 14), kVga16[7]);
}

TEST_F(FramePixels, HeldLineEndCursorShowsAtTheStartOfTheNextRow) {
  TestPage p;
  make_text_page(p, 80, 25, 16);
  p.image.cursor_visible = 1;
  p.image.cursor_col = 80;
  p.image.cursor_row = 3;
  p.image.cursor_held = 2;
  p.show();
  frame_counter.store(8);
  build_frame();
  TappedFrame f = tap();
  EXPECT_EQ(at(f, 0, 3 * 16 + 14), kVga16[7]);    // column 1 of row 4
  EXPECT_NE(at(f, 79 * 8, 2 * 16 + 14), kVga16[7]);

  // On the last row there is no next row: the cursor stays in its own cell. Its old cell
  // is cleared at once; the new one shows from the next blink-on phase.
  p.image.cursor_row = 25;
  build_frame();
  f = tap();
  EXPECT_NE(at(f, 0, 3 * 16 + 14), kVga16[7]);
  EXPECT_NE(at(f, 79 * 8, 24 * 16 + 14), kVga16[7]);
  frame_counter.store(16);
  build_frame();
  frame_counter.store(24);
  build_frame();
  EXPECT_EQ(at(tap(), 79 * 8, 24 * 16 + 14), kVga16[7]);
}

int64_t fake_ms = 0;
int64_t fake_clock() { return fake_ms; }

TEST_F(FramePixels, Screen10AttributesAlternateThroughTheMonoBlinkTable) {
  TestPage p;
  make_palette_page(p, 640, 350, 10, 2);
  const uint32_t numbers[4] = {0, 4, 6, 8};  // the mode's defaults
  for (int i = 0; i < 4; i++) p.palette[4 + i] = numbers[i];
  p.palette[6] = 5;                           // attribute 2: grey, then white
  for (int i = 0; i < 4; i++) p.pixels[i] = uint8_t(i);
  p.show();
  platform_set_clock(fake_clock);
  fake_ms = 0;  // bit 9 clear: the first colours
  build_frame();
  TappedFrame a = tap();
  EXPECT_EQ(a.pixels[1], 0x808080u);
  EXPECT_EQ(a.pixels[2], 0x808080u);
  EXPECT_EQ(a.pixels[3], 0xFFFFFFu);
  fake_ms = 512;  // bit 9 set: the second colours, a new frame
  build_frame();
  TappedFrame b = tap();
  EXPECT_NE(b.slot, a.slot);
  EXPECT_EQ(b.pixels[0], 0u);
  EXPECT_EQ(b.pixels[1], 0x808080u);
  EXPECT_EQ(b.pixels[2], 0xFFFFFFu);
  EXPECT_EQ(b.pixels[3], 0xFFFFFFu);
  platform_set_clock(nullptr);
}

TEST_F(FramePixels, ThirtyTwoBitPagesAreCopiedAndAlwaysPublished) {
  std::vector<uint32_t> px(5 * 3);
  for (size_t i = 0; i < px.size(); i++) px[i] = 0x01020304u * uint32_t(i + 1);
  TestPage p;
  RtImage& im = p.image;
  im.valid = 1;
  im.width = 5;
  im.height = 3;
  im.bytes_per_pixel = 4;
  im.bits_per_pixel = 32;
  im.mode = 32;
  im.pixels = reinterpret_cast<uint8_t*>(px.data());
  p.show();
  build_frame();
  TappedFrame a = tap();
  EXPECT_EQ(a.pixels, px);
  build_frame();
  EXPECT_NE(tap().slot, a.slot);
}

// Odd sizes, fonts and cursor values: nothing may read or write outside the page, the
// caches or the frame (the sanitizer build checks), and unusable pages give no frame.
TEST_F(FramePixels, AnyPageSizeFontOrCursorStaysInsideItsBuffers) {
  const uint32_t fonts[] = {0, 8, 9, 14, 15, 16, 17, 31, 32, 48, 49, 1000};
  const int sizes[][2] = {{1, 1}, {3, 1}, {1, 7}, {80, 25}, {41, 3}};
  const int cursors[][2] = {{1, 1}, {0, 0}, {-5, 3}, {200, 1}, {2, 300}, {99, 99}};
  for (uint32_t font : fonts)
    for (auto& sz : sizes)
      for (auto& cur : cursors) {
        for (int held = 0; held <= 2; held += 2) {
          TestPage p;
          make_text_page(p, sz[0], sz[1], font);
          for (size_t i = 0; i < p.pixels.size(); i++) p.pixels[i] = uint8_t(i * 37);
          p.image.cursor_visible = 1;
          p.image.cursor_col = int16_t(cur[0]);
          p.image.cursor_row = int16_t(cur[1]);
          p.image.cursor_held = uint8_t(held);
          p.image.cursor_first_line = uint8_t(cur[0] & 31);
          p.image.cursor_last_line = uint8_t(cur[1] & 31);
          p.show();
          for (int step = 0; step < 3; step++) {
            frame_counter.store(step * 8);
            build_frame();
            release_all_but_newest();
          }
        }
      }
  const int modes[][2] = {{1, 2}, {2, 1}, {7, 4}, {10, 2}, {12, 4}, {13, 8}, {256, 8}};
  for (auto& m : modes)
    for (auto& sz : sizes) {
      TestPage p;
      make_palette_page(p, sz[0], sz[1], uint16_t(m[0]), uint8_t(m[1]));
      for (size_t i = 0; i < p.pixels.size(); i++) p.pixels[i] = uint8_t(i * 91);
      for (auto& c : p.palette) c = 0xFFFFFFFF;  // colour numbers far outside 0-8 too
      p.show();
      build_frame();
      build_frame();
      release_all_but_newest();
    }
  // A font that has no cells gives no frame at all.
  display_reset();
  TestPage p;
  make_text_page(p, 10, 10, 1000);
  p.show();
  build_frame();
  EXPECT_EQ(ring_newest.load(), 0);
  EXPECT_EQ(frame_done.load(), 1);
}

}  // namespace
