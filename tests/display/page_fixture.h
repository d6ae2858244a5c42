// Hand-made display pages for the frame builder's tests: an RtImage with its own pixels
// and palette, made the display page, and the builder reset around each test.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/display.h"
#include "display/frame_ring.h"
#include "frame/flags.h"
#include "run/program.h"
#include "screen/screen.h"

// The 16 default colours of the 16-colour modes.
inline const uint32_t kVga16[16] = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA,
    0xFFAA5500, 0xFFAAAAAA, 0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF,
    0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF};

struct TestPage {
  RtImage image{};
  std::vector<uint8_t> pixels;
  std::vector<uint32_t> palette = std::vector<uint32_t>(256, 0);

  void show() { display_page_atomic.store(&image); }
  uint8_t* cell(int col, int row) { return &pixels[(size_t(row) * image.width + col) * 2]; }
};

// A text page of cols x rows cells of character 32 attribute 7, cursor hidden.
inline void make_text_page(TestPage& p, int cols, int rows, uint32_t font) {
  p.pixels.assign(size_t(cols) * rows * 2, 0);
  for (size_t i = 0; i < p.pixels.size(); i += 2) p.pixels[i] = 32, p.pixels[i + 1] = 7;
  std::memcpy(p.palette.data(), kVga16, sizeof kVga16);
  RtImage& im = p.image;
  im = RtImage{};
  im.valid = 1;
  im.is_text = 1;
  im.width = uint16_t(cols);
  im.height = uint16_t(rows);
  im.bytes_per_pixel = 2;
  im.bits_per_pixel = 16;
  im.mode = 0;
  im.font = font;
  im.cursor_col = im.cursor_row = 1;
  im.cursor_first_line = im.cursor_last_line = 4;
  im.pixels = p.pixels.data();
  im.palette = p.palette.data();
}

// A palette page (bits 1, 2, 4 or 8 per pixel) cleared to index 0.
inline void make_palette_page(TestPage& p, int w, int h, uint16_t mode, uint8_t bits) {
  p.pixels.assign(size_t(w) * h, 0);
  std::memcpy(p.palette.data(), kVga16, sizeof kVga16);
  RtImage& im = p.image;
  im = RtImage{};
  im.valid = 1;
  im.width = uint16_t(w);
  im.height = uint16_t(h);
  im.bytes_per_pixel = 1;
  im.bits_per_pixel = bits;
  im.color_mask = (1u << bits) - 1;
  im.mode = mode;
  im.font = 16;
  im.pixels = p.pixels.data();
  im.palette = p.palette.data();
}

// Each test starts with an empty ring, cold caches, automatic mode and no display page.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    runtime_reset();
    display_page_atomic.store(nullptr);
  }
  // The window layer's side: every frame but the newest is no longer needed.
  static void release_all_but_newest() {
    int newest = ring_newest.load();
    for (int s = 1; s <= 64; s++) {
      if (s != newest) frame_ring[s].released.store(1);
    }
  }
  static TappedFrame tap() {
    TappedFrame f;
    EXPECT_TRUE(display_tap_frame(f));
    return f;
  }
};
