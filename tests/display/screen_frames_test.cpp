// Frames of real screens: SCREEN 12 with printed text pixel for pixel, and SCREEN changing
// modes and printing while the display thread composes (run under the thread sanitizer).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "display/display.h"
#include "display/frame_ring.h"
#include "frame/errors.h"
#include "frame/flags.h"
#include "run/program.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "strings/strings.h"
#include "support/fake_platform.h"

namespace {

// These equal the default 16-colour palette's entries 0, 14 and 1, so COLOR 14 and a background of
// 1 come out as kYellow and kBlue.
const uint32_t kBlack = 0xFF000000, kYellow = 0xFFFFFF55, kBlue = 0xFF0000AA;

class ScreenFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_reset();
  }
  // SetUp only calls runtime_reset, while TearDown also resets the display and the flags, so each
  // test leaves both cleared for the next.
  void TearDown() override {
    display_reset();
    flags_reset();
  }
  static void print(const std::string& s) {
    print_statement({string_from_bytes(s.data(), int32_t(s.size()))}, false);
  }
};

TEST_F(ScreenFrames, Screen12TextGivesExactlyTheExpectedPixels) {
  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  LOCATE(2, 3, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
  COLOR(14, 0, 0, COLOR_FOREGROUND);
  print("HOWL");
  ASSERT_EQ(pending_error.load(), 0);
  // Composes one frame on the test thread without a display thread, so the tap below reads exactly
  // this frame.
  build_frame();
  TappedFrame f;
  ASSERT_TRUE(display_tap_frame(f));
  ASSERT_EQ(f.width, 640);
  ASSERT_EQ(f.height, 480);
  const std::string text = "HOWL";
  for (int y = 0; y < 480; y++) {
    for (int x = 0; x < 640; x++) {
      uint32_t want = kBlack;
      int col = x / 8, row = y / 16;
      if (row == 1 && col >= 2 && col < 6) {
        uint8_t c = uint8_t(text[col - 2]);
        if (glyphs_8x16[c * 128 + (y % 16) * 8 + x % 8]) want = kYellow;
      }
      ASSERT_EQ(f.pixels[size_t(y) * 640 + x], want) << x << "," << y;
    }
  }
}

TEST_F(ScreenFrames, StartupTextScreenIs640By400WithItsCells) {
  COLOR(14, 1, 0, COLOR_FOREGROUND | COLOR_BACKGROUND);
  print("A");
  build_frame();
  TappedFrame f;
  ASSERT_TRUE(display_tap_frame(f));
  ASSERT_EQ(f.width, 640);
  // No SCREEN was called, so this is the startup text screen: 80 columns by 25 rows of 8 by 16
  // cells.
  ASSERT_EQ(f.height, 400);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 8; x++)
      ASSERT_EQ(f.pixels[size_t(y) * 640 + x], glyphs_8x16['A' * 128 + y * 8 + x] ? kYellow : kBlue);
}

TEST_F(ScreenFrames, ModeChangesAndPrintingWhileTheDisplayThreadComposes) {
  display_thread_started.store(1);
  std::thread display([] { display_loop(); });
  const int modes[] = {12, 0, 13, 9, 12};
  for (int round = 0; round < 3; round++) {
    for (int mode : modes) {
      SCREEN(mode, 0, 0, 0, 0, SCREEN_MODE);
      for (int i = 0; i < 20; i++) print("Howl in the Hollow ");
      int32_t steps = frame_counter.load();
      // Waits for the frame counter to advance by two, or up to about 5 s. This lets the display
      // thread compose while each mode's text is on screen before the next mode change.
      for (int wait = 0; wait < 5000 && frame_counter.load() < steps + 2; wait++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ASSERT_EQ(pending_error.load(), 0);
  // The modes end with 12, so the last composed frame must be 640 by 480.
  quit_request.store(1);
  display.join();
  TappedFrame f;
  ASSERT_TRUE(display_tap_frame(f));
  EXPECT_EQ(f.width, 640);
  EXPECT_EQ(f.height, 480);
}

}  // namespace
