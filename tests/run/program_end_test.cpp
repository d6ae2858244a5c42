// END on a stand-in program thread: the message on the bottom row, the drain of keys typed
// before it, the wait that Shift alone does not end, and the hand-over to the shutdown.
#include <chrono>
#include <thread>

#include "display/display.h"
#include "input/input_fixture.h"
#include "run/program.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "support/screen_text.h"

namespace {

using namespace std::chrono_literals;

template <typename Pred>
bool eventually(Pred pred) {
  for (int i = 0; i < 2000; i++) {
    if (pred()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

class ProgramEnd : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    screen_startup();
    SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
    uint32_t mark = string_mark();
    print_statement({string_literal("the night is over")}, true);
    string_cleanup(mark, 0);
    display_mode.store(0);  // a program left in manual display mode
  }
  // END runs on its own thread, which parks for good at its end.
  static void start_end() { std::thread([] { program_end(); }).detach(); }
  static bool parked() { return (threads_finished.load() & 1) != 0; }
};

TEST_F(ProgramEnd, ShowsTheMessageAndEndsOnAKeyThatIsBuffered) {
  key_down('p');  // typed before END: drained, they do not end the wait
  key_down('q');
  exit_trapped.store(1);
  start_end();
  ASSERT_TRUE(eventually([] { return display_mode.load() == 1; }));  // message shown
  EXPECT_EQ(exit_trapped.load(), 0);
  EXPECT_EQ(screen_text_row(30), "Press any key to continue");
  EXPECT_EQ(screen_text_row(1), "the night is over");
  for (int r = 2; r < 30; r++) EXPECT_EQ(screen_text_row(r), "") << r;
  key_down(KEY_LSHIFT);  // no keyboard-buffer entry: the wait goes on
  key_up(KEY_LSHIFT);
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(parked());
  EXPECT_EQ(quit_request.load(), 0);
  key_down('x');
  ASSERT_TRUE(eventually(parked));
  EXPECT_EQ(quit_request.load(), 1);
}

TEST_F(ProgramEnd, ShutdownDuringTheWaitParksTheThread) {
  start_end();
  ASSERT_TRUE(eventually([] { return display_mode.load() == 1; }));
  shutting_down.store(1);  // the window was closed
  ASSERT_TRUE(eventually(parked));
  EXPECT_EQ(quit_request.load(), 0);
}

TEST_F(ProgramEnd, HiddenWindowEndsAtOnce) {
  window_hidden.store(1);
  start_end();
  ASSERT_TRUE(eventually(parked));
  EXPECT_EQ(quit_request.load(), 1);
  EXPECT_EQ(screen_text_row(30), "");
}

}  // namespace
