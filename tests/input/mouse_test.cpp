// The mouse queue: button bits and the wheel pulse of each entry, stepping through the
// entries, and a queue that wraps around and drops its oldest entry when full.
#include "input/mouse.h"
#include "input_fixture.h"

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
  EXPECT_EQ(pending_error.load(), 5);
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

}  // namespace
