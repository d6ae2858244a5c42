// The display thread: its passes and exits, the display pause, the BIOS tick count, the
// switch to manual display and SCREEN's hand-shake against a running frame builder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "frame/lowmem.h"
#include "input/timing.h"
#include "page_fixture.h"
#include "platform/platform_threads.h"

namespace {

// Polls until cond holds; false after a generous limit (the machine may be slow).
template <typename F>
bool eventually(F cond) {
  for (int i = 0; i < 20000; i++) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

class DisplayThread : public DisplayTest {
 protected:
  std::thread thread;
  void start() {
    display_thread_started.store(1);
    thread = std::thread([this] { display_loop(); });
  }
  void stop() {
    quit_request.store(1);
    display_wake();
    thread.join();
    quit_request.store(0);
  }
  void TearDown() override {
    if (thread.joinable()) stop();
    DisplayTest::TearDown();
  }
};

TEST(BiosTicks, CountEighteenPointTwoTicksASecondAndWrapAtMidnight) {
  EXPECT_EQ(bios_ticks_at(0), 0u);
  EXPECT_EQ(bios_ticks_at(1000), 18u);
  EXPECT_EQ(bios_ticks_at(3600000), 65520u);
  EXPECT_EQ(bios_ticks_at(86399999), 1572479u);
  EXPECT_EQ(bios_ticks_at(86400000), 0u);
}

int64_t fake_ms = 0;
int64_t fake_clock() { return fake_ms; }

TEST(BiosTicks, ReadAsThreeLowBytesAt46C) {
  platform_set_clock(fake_clock);
  int32_t saved_tick = time_origin_tick, saved_day = time_of_day_origin;
  time_origin_tick = 1000;
  time_of_day_origin = 23 * 3600000;  // 23:00
  fake_ms = 1000 + 30 * 60000;        // 23:30: 1,539,720 ticks = 0x177E88
  low_memory[0x46F] = 0xAB;
  EXPECT_EQ(low_peek(0x46C), 0x88);
  EXPECT_EQ(low_peek(0x46D), 0x7E);
  EXPECT_EQ(low_peek(0x46E), 0x17);
  EXPECT_EQ(low_peek(0x46F), 0xAB);  // memory as it is
  fake_ms += 1000;                     // a second later: 18 ticks on
  EXPECT_EQ(low_peek(0x46C), 0x9A);
  time_origin_tick = saved_tick;
  time_of_day_origin = saved_day;
  platform_set_clock(nullptr);
}

TEST_F(DisplayThread, BuildsEverySecondPassAndLeavesOnQuitAcknowledgingPauses) {
  TestPage p;
  make_palette_page(p, 64, 48, 12, 4);
  p.show();
  start();
  ASSERT_TRUE(eventually([] { return frame_counter.load() >= 3; }));
  EXPECT_NE(ring_newest.load(), 0);  // the page was composed on the display thread
  EXPECT_EQ(frame_done.load(), 1);
  stop();
  EXPECT_EQ(display_pause.load(), 2);  // nobody can wait for a pause any more
}

TEST_F(DisplayThread, LeavesOnACloseRequestOnlyWhenNotTrapped) {
  exit_trapped.store(1);
  exit_request.store(1);
  start();
  int32_t seen = frame_counter.load();
  ASSERT_TRUE(eventually([&] { return frame_counter.load() >= seen + 2; }));  // still running
  exit_trapped.store(0);
  thread.join();  // returns by itself
  EXPECT_NE(display_pause.load(), 2);
}

TEST_F(DisplayThread, DisplayPauseStopsTheLoopUntilReleased) {
  start();
  display_pause.store(1);
  ASSERT_TRUE(eventually([] { return display_pause.load() == 2; }));
  int32_t held = frame_counter.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(frame_counter.load(), held);
  display_pause.store(0);
  EXPECT_TRUE(eventually([&] { return frame_counter.load() > held; }));
}

TEST_F(DisplayThread, DisplayNowWaitsForTheDisplayThreadThenBuildsOnTheCaller) {
  TestPage p;
  make_palette_page(p, 64, 48, 12, 4);
  p.show();
  start();
  display_now();  // automatic: the display thread's next frame step switches to manual
  EXPECT_EQ(display_mode.load(), 0);
  int first = ring_newest.load();
  ASSERT_NE(first, 0);

  // Manual: the display thread keeps counting frame steps but builds nothing.
  p.pixels[5] = 9;
  int32_t steps = frame_counter.load();
  ASSERT_TRUE(eventually([&] { return frame_counter.load() >= steps + 3; }));
  EXPECT_EQ(ring_newest.load(), first);
  display_now();  // builds here, before returning
  EXPECT_NE(ring_newest.load(), first);
  EXPECT_EQ(tap().pixels[5], kVga16[9]);
  int second = ring_newest.load();
  display_now();  // nothing changed: nothing published
  EXPECT_EQ(ring_newest.load(), second);

  // Automatic again: a change shows without display_now.
  display_auto();
  // Page writes while the display thread composes must stop it first.
  display_handshake_begin();
  p.pixels[6] = 10;
  display_handshake_end();
  EXPECT_TRUE(eventually([&] { return ring_newest.load() != second; }));
}

TEST_F(DisplayThread, WithoutADisplayThreadDisplayNowBuildsHereAndScreenIsNotHeld) {
  TestPage p;
  make_palette_page(p, 16, 16, 12, 4);
  p.show();
  display_now();  // headless: nobody else could compose, so it builds at once
  EXPECT_EQ(display_mode.load(), 0);
  EXPECT_EQ(ring_newest.load(), 1);

  // SCREEN before the display thread exists: the word stays raised without waiting, and
  // a display thread that starts meanwhile composes nothing until it is lowered.
  display_mode.store(1);
  display_handshake_begin();
  EXPECT_EQ(display_handshake.load(), 1);
  p.pixels[0] = 4;
  start();
  int32_t steps = frame_counter.load();
  ASSERT_TRUE(eventually([&] { return frame_counter.load() >= steps + 2; }));
  EXPECT_EQ(display_handshake.load(), 2);
  EXPECT_EQ(ring_newest.load(), 1);
  display_handshake_end();
  EXPECT_TRUE(eventually([] { return ring_newest.load() == 2; }));
}

TEST_F(DisplayThread, DisplayManualLeavesTheComposingToTheDisplayThread) {
  TestPage p;
  make_palette_page(p, 16, 16, 12, 4);
  p.show();
  EXPECT_FALSE(display_manual());  // no display thread: manual at once, nothing built
  EXPECT_EQ(display_mode.load(), 0);
  EXPECT_EQ(ring_newest.load(), 0);

  display_mode.store(1);
  start();
  EXPECT_TRUE(display_manual());  // returns once the display thread has answered
  EXPECT_EQ(display_mode.load(), 0);
  EXPECT_NE(ring_newest.load(), 0);  // its last frame step composed the page
}

TEST_F(DisplayThread, WaitNextFrameReturnsAfterTheNextBuilderRun) {
  start();
  wait_next_frame();
  EXPECT_EQ(frame_done.load(), 1);
}

TEST_F(DisplayThread, DisplayNowWhileHiddenStillSwitchesToManual) {
  window_hidden.store(1);
  start();
  display_now();
  EXPECT_EQ(display_mode.load(), 0);
}

// SCREEN's rebuild against a running builder: pages are freed and rebuilt in other sizes
// and kinds between display_handshake_begin and _end while the display thread composes.
TEST_F(DisplayThread, ScreenHandshakeNeverShowsAHalfBuiltOrFreedPage) {
  auto page = std::make_unique<TestPage>();
  make_text_page(*page, 80, 25, 16);
  page->show();
  start();
  for (int i = 0; i < 12; i++) {
    display_handshake_begin();
    EXPECT_EQ(display_handshake.load(), 2);
    page->pixels.clear();
    page->pixels.shrink_to_fit();  // the old page's memory is gone
    auto next = std::make_unique<TestPage>();
    switch (i % 3) {
      case 0: make_palette_page(*next, 320, 200, 13, 8); break;
      case 1: make_text_page(*next, 40, 25, 17); break;
      default: make_palette_page(*next, 640, 480, 12, 4); break;
    }
    next->pixels[0] = uint8_t(i + 1);
    next->show();
    page = std::move(next);
    display_handshake_end();
    int32_t steps = frame_counter.load();
    ASSERT_TRUE(eventually([&] { return frame_counter.load() >= steps + 2; }));
  }
  stop();
  TappedFrame f = tap();  // the last page, 640 x 480
  EXPECT_EQ(f.width, 640);
  EXPECT_EQ(f.pixels[0], kVga16[12]);
}

using Ms = std::chrono::duration<double, std::milli>;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Polls (every 0.2 ms, at most 2 s) for a frame newer than `seen`; its time.
std::chrono::steady_clock::time_point next_frame_after(uint32_t seen) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (frames_published.load() == seen && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  return std::chrono::steady_clock::now();
}

// The resting thread is woken by the page write itself: the change is in the next frame at
// once, not at the next blink edge (up to 256 ms away) or a fixed pass. Median of several
// tries, so that one late wake on a busy machine does not decide.
TEST_F(DisplayThread, APageWriteWakesTheRestingThreadForTheNextFrame) {
  TestPage p;
  make_palette_page(p, 64, 48, 12, 4);
  p.show();
  start();
  std::vector<double> delays;
  for (uint8_t i = 1; i <= 7; i++) {
    ASSERT_TRUE(eventually([] { return display_resting.load() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));  // asleep by now
    uint32_t seen = frames_published.load();
    auto written = std::chrono::steady_clock::now();
    surface_fill(p.pixels.data() + i, i, 1);
    auto shown = next_frame_after(seen);
    ASSERT_NE(frames_published.load(), seen);
    EXPECT_EQ(tap().pixels[i], kVga16[i]);
    delays.push_back(Ms(shown - written).count());
  }
  EXPECT_LE(median(delays), 20.0);
}

// A text page with the cursor showing changes every 8 frame steps (256 ms) while nothing
// else happens: the resting thread wakes for each blink edge on time. Each frame's lateness
// is taken against the earliest grid of 256 ms steps that the frames fit.
TEST_F(DisplayThread, TheRestingThreadWakesForEachBlinkEdge) {
  TestPage p;
  make_text_page(p, 20, 5, 16);
  p.image.cursor_visible = 1;
  p.show();
  start();
  ASSERT_TRUE(eventually([] { return display_resting.load() == 1; }));
  std::vector<double> at;
  auto origin = std::chrono::steady_clock::now();
  for (int i = 0; i < 6; i++) {
    uint32_t seen = frames_published.load();
    auto shown = next_frame_after(seen);
    ASSERT_NE(frames_published.load(), seen);
    at.push_back(Ms(shown - origin).count());
  }
  double grid = 1e9;
  for (size_t i = 0; i < at.size(); i++) grid = std::min(grid, at[i] - 256.0 * double(i));
  std::vector<double> late;
  for (size_t i = 0; i < at.size(); i++) late.push_back(at[i] - 256.0 * double(i) - grid);
  EXPECT_LE(median(late), 20.0);
  EXPECT_LE(*std::max_element(late.begin(), late.end()), 250.0);  // no edge missed
}

// While the page shows nothing that blinks the resting thread sleeps through the blink
// edges; a page write wakes it, the change is shown, and the frame count has kept its pace
// (one step per 32 ms of the rest). The write comes after a whole quiet rest has timed out:
// the rest that goes on from there is still woken by it. In manual mode page writes leave it asleep altogether
// (nothing is shown until the program asks); going back to automatic wakes it.
TEST_F(DisplayThread, StillPagesAndManualModeLetTheThreadSleepOn) {
  TestPage p;
  make_palette_page(p, 64, 48, 12, 4);
  p.show();
  start();
  ASSERT_TRUE(eventually([] { return display_resting.load() == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  int32_t steps = frame_counter.load();
  auto rest_began = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // 12 blink steps
  EXPECT_EQ(frame_counter.load(), steps);
  std::this_thread::sleep_for(std::chrono::milliseconds(800));  // past a quiet rest's end
  uint32_t seen = frames_published.load();
  auto written = std::chrono::steady_clock::now();
  surface_fill(p.pixels.data() + 3, 7, 1);
  auto shown = next_frame_after(seen);
  ASSERT_NE(frames_published.load(), seen);
  EXPECT_LE(Ms(shown - written).count(), 250.0);  // woken, not found at the next rest's end
  EXPECT_EQ(tap().pixels[3], kVga16[7]);
  double rested = Ms(std::chrono::steady_clock::now() - rest_began).count();
  EXPECT_GE(frame_counter.load(), steps + int32_t(rested / 32) - 2);

  display_now();  // manual
  ASSERT_TRUE(eventually([] { return display_resting.load() == 2; }));
  uint32_t wakes = display_wakes.load();
  seen = frames_published.load();
  surface_fill(p.pixels.data() + 4, 9, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(display_wakes.load(), wakes);
  EXPECT_EQ(display_resting.load(), 2);
  EXPECT_EQ(frames_published.load(), seen);
  display_auto();
  next_frame_after(seen);
  ASSERT_NE(frames_published.load(), seen);
  EXPECT_EQ(tap().pixels[4], kVga16[9]);
}

}  // namespace
