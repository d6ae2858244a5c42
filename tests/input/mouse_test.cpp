// The mouse queue: button bits and the wheel pulse of each entry, stepping through the
// entries, a queue that wraps around and drops its oldest entry when full, motion and raw
// movement entries, appending and stepping on two threads, and positions on text and pixel
// pages through the pointer mapping with mouse_move's reverse of it.
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "display/window.h"
#include "frame/error_codes.h"
#include "frame/errors.h"
#include "input/mouse.h"
#include "input_fixture.h"
#include "screen/screen.h"
#include "support/take_error.h"

namespace {

using Mouse = InputTest;

// Steps to the next entry; false when there is none.
bool step() { return mouse_input() == -1; }

TEST_F(Mouse, EveryEntryKeepsTheButtonsHeldAtThatMoment) {
  mouse_reset();
  EXPECT_EQ(mouse_input(), 0);  // empty
  mouse_button_down(0, 10, 20);   // left
  mouse_button_down(2, 11, 21);   // right
  mouse_button_down(1, 12, 22);   // middle
  mouse_button_up(0, 13, 23);
  mouse_button_down(7, 14, 24);   // an unknown button counts as left
  mouse_wheel_step(1, 15, 25);    // forward: a pulse entry and its release
  mouse_wheel_step(-1, 16, 26);
  struct Want {
    int x, y, left, right, middle, wheel;
  };
  const Want want[] = {
      {10, 20, -1, 0, 0, 0},  {11, 21, -1, -1, 0, 0},  {12, 22, -1, -1, -1, 0},
      {13, 23, 0, -1, -1, 0}, {14, 24, -1, -1, -1, 0}, {15, 25, -1, -1, -1, -1},
      {15, 25, -1, -1, -1, 0}, {16, 26, -1, -1, -1, 1}, {16, 26, -1, -1, -1, 0},
  };
  int i = 0;
  for (const Want& w : want) {
    ASSERT_TRUE(step()) << "entry " << i;
    EXPECT_EQ(mouse_raw_x(), w.x) << i;
    EXPECT_EQ(mouse_raw_y(), w.y) << i;
    EXPECT_EQ(mouse_button(1), w.left) << i;
    EXPECT_EQ(mouse_button(2), w.right) << i;
    EXPECT_EQ(mouse_button(3), w.middle) << i;
    EXPECT_EQ(mouse_wheel(), w.wheel) << i;
    i++;
  }
  EXPECT_FALSE(step());
  EXPECT_EQ(mouse_raw_x(), 16);  // the last entry stays current
  EXPECT_EQ(mouse_button(4), 0);
  EXPECT_EQ(mouse_button(0), 0);
  EXPECT_EQ(pending_error.load(), ERR_ILLEGAL_FUNCTION_CALL);
}

TEST_F(Mouse, AFullQueueDropsItsOldestEntries) {
  mouse_reset();
  constexpr int kept = 65535;  // one slot of the 65,536 always separates the two indices
  constexpr int appended = kept + 4465;
  for (int i = 0; i < appended; i++) mouse_button_down(0, i % 30000, i / 30000);
  int steps = 0, first = -1, last = -1;
  while (step()) {
    int n = mouse_raw_y() * 30000 + mouse_raw_x();
    if (first < 0) first = n;
    ASSERT_TRUE(last < 0 || n == last + 1) << "entry " << n << " after " << last;
    last = n;
    steps++;
  }
  EXPECT_EQ(steps, kept);
  EXPECT_EQ(first, appended - kept);
  EXPECT_EQ(last, appended - 1);
  mouse_button_up(0, 1, 2);  // after the wrap the queue goes on as before
  ASSERT_TRUE(step());
  EXPECT_EQ(mouse_raw_x(), 1);
  EXPECT_EQ(mouse_button(1), 0);
  EXPECT_FALSE(step());
}

void set_mapping(int ox, int oy, float sx, float sy, int mx, int my) {
  pointer_mapping.offset_x = ox;
  pointer_mapping.offset_y = oy;
  pointer_mapping.scale_x = sx;
  pointer_mapping.scale_y = sy;
  pointer_mapping.max_x = mx;
  pointer_mapping.max_y = my;
}

// What the readers report for the current entry.
struct Seen {
  int x, y, left, right, middle, wheel, move_x, move_y;
  bool operator==(const Seen&) const = default;
};

Seen seen() {
  return {mouse_raw_x(),     mouse_raw_y(),      mouse_button(1),    mouse_button(2),
          mouse_button(3),   mouse_wheel(),      mouse_movement_x(), mouse_movement_y()};
}

// Every entry after the current one, stepping through them.
std::vector<Seen> drain() {
  std::vector<Seen> out;
  while (mouse_input() == -1) out.push_back(seen());
  return out;
}

std::ostream& operator<<(std::ostream& o, const Seen& s) {
  return o << "{" << s.x << "," << s.y << " L" << s.left << " R" << s.right << " M" << s.middle
           << " W" << s.wheel << " d" << s.move_x << "," << s.move_y << "}";
}


// The start-up state: the 80 x 25 text page of 8 x 16 cells in an unscaled window.
class MouseTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    set_mapping(0, 0, 1.0f, 1.0f, 639, 399);
  }
};

TEST_F(MouseTest, NoEventsReportEntryZero) {
  EXPECT_EQ(mouse_input(), 0);
  EXPECT_EQ(seen(), (Seen{0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(mouse_x(), 0.501f);  // column 1 of the text page
  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  EXPECT_EQ(mouse_x(), 0.0f);
  EXPECT_EQ(mouse_y(), 0.0f);
  EXPECT_EQ(take_error(), 0);
}

// Entries carry the buttons held: a drag with the right button, then a left click while
// it is held, then its release.
TEST_F(MouseTest, ButtonsHeldCarryIntoLaterEntries) {
  mouse_button_down(2, 1, 1);
  mouse_motion(5, 6);
  mouse_button_down(0, 5, 6);
  mouse_button_up(2, 5, 6);
  mouse_raw_move(3, -4);
  mouse_button_up(0, 7, 8);
  EXPECT_EQ(drain(), (std::vector<Seen>{{1, 1, 0, -1, 0, 0, 0, 0},
                                        {5, 6, 0, -1, 0, 0, 0, 0},
                                        {5, 6, 0, -1, 0, 0, 0, 0},
                                        {5, 6, -1, -1, 0, 0, 0, 0},
                                        {5, 6, -1, 0, 0, 0, 0, 0},
                                        {5, 6, -1, 0, 0, 0, 3, -4},
                                        {5, 6, -1, 0, 0, 0, 0, 0},
                                        {7, 8, 0, 0, 0, 0, 0, 0}}));
}

// The window thread appends while the program thread steps: with the producer kept from
// overrunning the reader, every entry arrives once, whole and in order.
TEST_F(MouseTest, ConcurrentAppendAndStep) {
  const int total = 200000;
  std::atomic<int> consumed{0};
  std::thread producer([&] {
    for (int i = 1; i <= total; i++) {
      while (i - consumed.load() > 30000) std::this_thread::yield();  // 60,000 entries
      mouse_motion(i & 0x7FFF, i >> 15);  // two entries each
    }
  });
  int expected = 1, half = 0, bad = 0;
  while (expected <= total) {
    if (mouse_input() == 0) {
      std::this_thread::yield();
      continue;
    }
    int i = mouse_raw_x() | (mouse_raw_y() << 15);
    if (i != expected) bad++;
    if (++half == 2) {
      half = 0;
      consumed.store(expected++);
    }
    if (bad > 10) break;
  }
  consumed.store(total);  // lets a producer still waiting finish
  producer.join();
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(mouse_input(), 0);
}

TEST_F(MouseTest, ButtonNumbersAndErrors) {
  mouse_button_down(0, 0, 0);
  mouse_button_down(1, 0, 0);
  mouse_button_down(2, 0, 0);
  while (mouse_input()) {
  }
  EXPECT_EQ(mouse_button(4), 0);
  EXPECT_EQ(take_error(), 0);
  for (int n : {0, -1}) {
    EXPECT_EQ(mouse_button(n), 0);
    EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL) << n;
  }
  // While an error waits, the readers do nothing: no step, no value.
  mouse_motion(9, 9);
  raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  EXPECT_EQ(mouse_input(), 0);
  EXPECT_EQ(mouse_button(1), 0);
  take_error();
  EXPECT_EQ(mouse_input(), -1);
  EXPECT_EQ(mouse_raw_x(), 9);
}

// Window positions through the mapping onto a text page (80 x 25 cells of 8 x 16) and a
// pixel page (640 x 480): a text result is the cell's centre-ish value nudged off ties so
// that rounding it gives the cell under the pointer.
TEST_F(MouseTest, PositionOnTextAndPixelPages) {
  struct Case {
    bool text;
    int ox, oy;
    float sx, sy;
    int mx, my;
    int wx, wy;
    float x, y;
  };
  const Case cases[] = {
      // text page, unscaled
      {true, 0, 0, 1, 1, 639, 399, 0, 0, 0.501f, 0.501f},
      {true, 0, 0, 1, 1, 639, 399, 7, 15, 1.375f, 1.4375f},
      {true, 0, 0, 1, 1, 639, 399, 8, 16, 1.5f, 1.5f},
      {true, 0, 0, 1, 1, 639, 399, 16, 32, 2.501f, 2.501f},
      {true, 0, 0, 1, 1, 639, 399, 639, 399, 80.375f, 25.4375f},
      {true, 0, 0, 1, 1, 639, 399, 700, -5, 80.375f, 0.501f},  // clamped to the page
      // pixel page: unscaled, beyond the right edge and above the top
      {false, 0, 0, 1, 1, 639, 479, 123, 456, 123, 456},
      {false, 0, 0, 1, 1, 639, 479, 900, -3, 639, 0},
      // window twice the frame (scaled presentation)
      {false, 0, 0, 0.5f, 0.5f, 1279, 959, 1001, 959, 500, 479},
      // full screen 1920 x 1080 with the aspect kept: bars of 240 left and right
      {false, -240, 0, 640.0f / 1440, 480.0f / 1080, 1439, 1079, 240, 1079, 0, 479},
      {false, -240, 0, 640.0f / 1440, 480.0f / 1080, 1439, 1079, 100, 540, 0, 240},
      {false, -240, 0, 640.0f / 1440, 480.0f / 1080, 1439, 1079, 1700, 0, 639, 0},
      // a frame larger than the page it shows (mapping max beyond the page)
      {false, 0, 0, 1, 1, 1023, 767, 1000, 700, 639, 479},
  };
  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  int text_page = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.text ? "text " : "pixel ") << c.wx << "," << c.wy);
    if (c.text != (text_page == 1)) {
      SCREEN(c.text ? 0 : 12, 0, 0, 0, 0, SCREEN_MODE);
      text_page = c.text;
    }
    set_mapping(c.ox, c.oy, c.sx, c.sy, c.mx, c.my);
    mouse_motion(c.wx, c.wy);
    while (mouse_input()) {
    }
    EXPECT_FLOAT_EQ(mouse_x(), c.x);
    EXPECT_FLOAT_EQ(mouse_y(), c.y);
    if (c.text) {
      EXPECT_EQ(std::nearbyint(mouse_x()), std::min(c.wx < 0 ? 0 : c.wx, 639) / 8 + 1);
      EXPECT_EQ(std::nearbyint(mouse_y()), std::min(c.wy < 0 ? 0 : c.wy, 399) / 16 + 1);
    }
  }
  EXPECT_EQ(take_error(), 0);
}

// Rounding a text-page result gives the pointer's cell for every pixel, in fonts of 8,
// 14 and 16 rows.
TEST_F(MouseTest, TextResultRoundsToTheCell) {
  for (int cell : {8, 14, 16}) {
    for (int p = 0; p < 30 * cell; p++) {
      float r = mouse_page_coordinate(p, 30 * cell, cell, true);
      ASSERT_EQ(std::nearbyint(r), p / cell + 1) << cell << " " << p;
      ASSERT_GE(r, float(p / cell) + 0.5f) << cell << " " << p;
    }
  }
}

// mouse_move checks its point against the visible page (error 5 outside) and aims at a
// window position that maps back to the same page pixel under every presentation.
TEST_F(MouseTest, MoveChecksThePointAndInvertsTheMapping) {
  struct Bad {
    int mode, x, y;
  };
  for (Bad b : {Bad{0, 0, 1}, Bad{0, 1, 0}, Bad{0, 81, 1}, Bad{0, 1, 26}, Bad{12, -1, 0},
                Bad{12, 640, 0}, Bad{12, 0, 480}}) {
    SCREEN(b.mode, 0, 0, 0, 0, SCREEN_MODE);
    mouse_move(b.x, b.y);
    EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL) << b.mode << " " << b.x << "," << b.y;
  }
  SCREEN(0, 0, 0, 0, 0, SCREEN_MODE);
  mouse_move(80, 25);
  mouse_move(1, 1);
  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  mouse_move(639, 479);
  EXPECT_EQ(take_error(), 0);

  struct Mapping {
    int offset;
    float scale;
    int max;
  };
  for (Mapping m : {Mapping{0, 1.0f, 639}, Mapping{0, 0.5f, 1279}, Mapping{0, 640.0f / 1000, 999},
                    Mapping{-240, 640.0f / 1440, 1439}}) {
    set_mapping(m.offset, 0, m.scale, 1.0f, m.max, 479);
    for (int p = 0; p < 640; p++) {
      int w = mouse_window_coordinate(p, m.offset, m.scale);
      mouse_motion(w, 0);
      while (mouse_input()) {
      }
      ASSERT_EQ(mouse_x(), float(p)) << m.scale << " " << p << " window " << w;
    }
  }
}

}  // namespace
