// When the builder publishes a frame, and how it keeps, frees and reuses ring slots
// against what the window layer has released.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "page_fixture.h"

namespace {

using ChangeDetection = DisplayTest;
using FrameRing = DisplayTest;

TEST_F(ChangeDetection, PalettePagePublishesOnlyWhenPixelsOrPaletteChange) {
  TestPage p;
  make_palette_page(p, 640, 480, 12, 4);
  p.show();
  build_frame();
  int first = ring_newest.load();
  ASSERT_EQ(first, 1);
  EXPECT_EQ(cache_valid.load(), 1);

  frame_done.store(0);
  build_frame();  // unchanged: nothing, but the run completes
  EXPECT_EQ(ring_newest.load(), first);
  EXPECT_EQ(frame_done.load(), 1);

  p.pixels[640 * 479 + 639] = 3;  // the very last pixel
  build_frame();
  EXPECT_EQ(ring_newest.load(), first + 1);
  build_frame();
  EXPECT_EQ(ring_newest.load(), first + 1);

  p.palette[0] = 0xFF123456;  // palette only
  build_frame();
  EXPECT_EQ(ring_newest.load(), first + 2);
  EXPECT_EQ(tap().pixels[0], 0xFF123456u);
  p.palette[200] = 0xFF654321;  // beyond the 16 entries the mode uses: not visible
  build_frame();
  EXPECT_EQ(ring_newest.load(), first + 2);

  surfaces_changed.store(1);  // what SCREEN does: the next frame is drawn whole
  build_frame();
  EXPECT_EQ(ring_newest.load(), first + 3);
}

TEST_F(ChangeDetection, TextPageRedrawsOnChangesAndBlinkPhasesOnly) {
  TestPage p;
  make_text_page(p, 80, 25, 16);
  p.show();
  build_frame();
  int n = ring_newest.load();
  frame_counter.store(7);  // same blink phase
  build_frame();
  EXPECT_EQ(ring_newest.load(), n);
  frame_counter.store(8);  // the phase changes: a frame every 8 frame steps
  build_frame();
  EXPECT_EQ(ring_newest.load(), ++n);

  p.cell(79, 24)[0] = 'X';  // one cell: the frame is the previous one with that cell new
  build_frame();
  EXPECT_EQ(ring_newest.load(), ++n);
  TappedFrame f = tap();
  int lit = 0;
  for (int y = 24 * 16; y < 25 * 16; y++)
    for (int x = 79 * 8; x < 640; x++) lit += f.pixels[size_t(y) * 640 + x] == kVga16[7];
  int expected = 0;
  for (int i = 0; i < 128; i++) expected += glyphs_8x16['X' * 128 + i] != 0;
  EXPECT_EQ(lit, expected);

  p.palette[7] = 0xFF00FF00;  // a palette change redraws every cell
  build_frame();
  EXPECT_EQ(ring_newest.load(), ++n);
  f = tap();
  int green = 0;
  for (uint32_t c : f.pixels) green += c == 0xFF00FF00;
  EXPECT_EQ(green, expected);
}

// A palette frame is drawn over the previous one, and reused memory still holds an older
// frame: whatever rows change, whichever frames the window keeps back, every published frame
// must be the page expanded whole, and the band it reports must hold all its differences
// from the frame it was built over.
TEST_F(ChangeDetection, FramesBuiltOverOlderOnesMatchThePageExactly) {
  constexpr int W = 24, H = 40;
  TestPage p;
  make_palette_page(p, W, H, 12, 4);
  p.show();
  std::mt19937 rng(7);
  for (int step = 0; step < 600; step++) {
    switch (rng() % 6) {
      case 0:  // a band of rows
      case 1: {
        int y = int(rng() % H), n = 1 + int(rng() % 5);
        for (int r = y; r < std::min(H, y + n); r++)
          for (int x = 0; x < W; x++) p.pixels[size_t(r) * W + x] = uint8_t(rng() % 16);
        break;
      }
      case 2:  // two rows far apart
        p.pixels[size_t(rng() % H) * W + rng() % W] = uint8_t(rng() % 16);
        p.pixels[size_t(rng() % H) * W + rng() % W] = uint8_t(rng() % 16);
        break;
      case 3:  // a palette entry now and then
        if (rng() % 8 == 0) p.palette[rng() % 16] = 0xFF000000u | (rng() & 0xFFFFFF);
        break;
      default:  // nothing
        break;
    }
    // The window layer releases what it no longer needs, now and then holding one back.
    int newest = ring_newest.load();
    int keep = rng() % 4 == 0 ? int(1 + rng() % 64) : 0;
    for (int s = 1; s <= 64; s++)
      if (s != newest && s != keep) frame_ring[s].released.store(1);
    build_frame();

    const RtFrame& f = frame_ring[ring_newest.load()];
    ASSERT_EQ(f.width, W);
    for (size_t i = 0; i < size_t(W) * H; i++)
      ASSERT_EQ(f.pixels[i], p.palette[p.pixels[i]]) << "step " << step << " pixel " << i;
    if (f.base != 0 && frame_ring[f.base].pixels) {
      const uint32_t* b = frame_ring[f.base].pixels;
      for (int y = 0; y < H; y++) {
        if (y >= f.changed_first && y < f.changed_end) continue;
        ASSERT_EQ(0, std::memcmp(f.pixels + y * W, b + y * W, W * 4)) << "step " << step << " row " << y;
      }
    }
  }
}

TEST_F(FrameRing, FourNewestAreKeptAndReleasedFramesAreFreedOrReused) {
  TestPage p;
  make_palette_page(p, 32, 16, 12, 4);
  p.show();
  std::vector<uint32_t*> freed_or_reused;
  for (int i = 0; i < 150; i++) {
    p.pixels[0] = uint8_t(i & 15);
    p.pixels[1] = uint8_t(i >> 4);
    release_all_but_newest();  // the window layer is done with all but the newest
    uint32_t* oldest_pixels = frame_ring[ring_oldest.load()].pixels;
    build_frame();
    int newest = ring_newest.load();
    ASSERT_EQ(newest, i % 64 + 1);
    // The four newest frames always hold their pixels.
    for (int k = 0, s = newest; k < 4 && k <= i; k++, s = s == 1 ? 64 : s - 1)
      ASSERT_NE(frame_ring[s].pixels, nullptr) << "frame " << i << " slot " << s;
    // Beyond four frames the new one reuses the released oldest memory of the same size.
    if (i >= 4) {
      EXPECT_EQ(frame_ring[newest].pixels, oldest_pixels) << i;
    }
    // Older slots are empty.
    int held = 0;
    for (auto& f : frame_ring) held += f.pixels != nullptr;
    EXPECT_LE(held, 4);
  }
}

TEST_F(FrameRing, AFrameNotReleasedIsNeverFreedOrReused) {
  TestPage p;
  make_palette_page(p, 32, 16, 12, 4);
  p.show();
  build_frame();  // slot 1: the window never releases it
  uint32_t* kept = frame_ring[1].pixels;
  std::vector<uint32_t> content(kept, kept + 32 * 16);
  for (int i = 1; i < 200; i++) {
    p.pixels[0] = uint8_t(i & 15);
    p.pixels[1] = uint8_t(i >> 4);
    for (int s = 2; s <= 64; s++)
      if (s != ring_newest.load()) frame_ring[s].released.store(1);
    build_frame();
    ASSERT_EQ(frame_ring[1].pixels, kept);
    ASSERT_EQ(std::vector<uint32_t>(kept, kept + 32 * 16), content);
  }
  // It holds up the ring: the builder stopped at the full ring.
  EXPECT_EQ(ring_oldest.load(), 1);
  EXPECT_EQ(ring_newest.load(), 64);
}

TEST_F(FrameRing, StopsAtTheFullRingAndResumesAfterReleases) {
  TestPage p;
  make_palette_page(p, 8, 8, 12, 4);
  p.show();
  for (int i = 0; i < 70; i++) {
    p.pixels[0] = uint8_t(i & 15);
    p.pixels[1] = uint8_t(i >> 4);
    frame_done.store(0);
    build_frame();
    EXPECT_EQ(frame_done.load(), 1);  // never waits
  }
  EXPECT_EQ(ring_newest.load(), 64);  // 64 frames, then nothing
  for (int s = 1; s <= 64; s++) EXPECT_NE(frame_ring[s].pixels, nullptr);

  release_all_but_newest();
  p.pixels[0] = 15;
  build_frame();
  EXPECT_EQ(ring_newest.load(), 1);
  EXPECT_EQ(tap().pixels[0], kVga16[15]);  // the page as it is now, not a stale one
}

TEST_F(FrameRing, NoDisplayPageOrAHandshakePublishesNothing) {
  build_frame();
  EXPECT_EQ(ring_newest.load(), 0);
  EXPECT_EQ(frame_done.load(), 1);
  TestPage p;
  make_palette_page(p, 8, 8, 12, 4);
  p.show();
  display_handshake.store(1);
  display_mode.store(-1);
  build_frame();
  EXPECT_EQ(display_handshake.load(), 2);  // answered, builder stopped
  EXPECT_EQ(display_mode.load(), 0);       // the end step still switches to manual
  EXPECT_EQ(ring_newest.load(), 0);
  display_handshake.store(0);
  build_frame();
  EXPECT_EQ(ring_newest.load(), 1);
}

}  // namespace
