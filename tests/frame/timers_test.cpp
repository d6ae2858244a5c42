// Timer events: the scheduler's rules at given times, the statements and the dispatch.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/events.h"
#include "frame/flags.h"
#include "frame/timers.h"
#include "input/keyboard.h"
#include "input/timing.h"
#include "platform/platform.h"
#include "run/program.h"
#include "support/fake_platform.h"

namespace {

std::vector<int> handlers_run;

class Timers : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_reset();
    timers_expect_thread(false);
    timers_startup();
    handlers_run.clear();
    wake_flag.store(0);
    keyboard_startup();  // plugs the trap table and the SLEEP wake into the dispatcher
    events_set_handler_call([](int h, int32_t, int32_t) { handlers_run.push_back(h); });
    fake_box_install({BoxAnswer::yes});
  }
  void TearDown() override {
    events_set_handler_call(nullptr);
    fake_box_remove();
    fake_clock_remove();
    flags_reset();
  }
  // A timer with handler `handler`, switched on.
  int armed_timer(double seconds, int handler) {
    int n = timer_allocate();
    on_timer(n, seconds, handler, 0, 0);
    timer_on(n);
    return n;
  }
  void pass(double now) {
    bool armed;
    EXPECT_TRUE(timer_pass(now, &armed));
  }
};

TEST_F(Timers, LastFireOfZeroIsComparedLikeATime) {
  // Switched on 2 s after start: started by the first pass after 10 s, fires about 20 s.
  int n = armed_timer(10, 7);
  RtTimer& t = timer_table[n];
  pass(2.0);
  pass(10.0);
  EXPECT_EQ(t.last_fire.load(), 0);
  pass(10.001);
  EXPECT_DOUBLE_EQ(t.last_fire.load(), 10.001);
  EXPECT_EQ(t.fired.load(), 0);
  EXPECT_EQ(event_pending.load(), 0);
  pass(20.0005);
  EXPECT_EQ(t.fired.load(), 0);
  pass(20.002);
  EXPECT_EQ(t.fired.load(), 1);
  EXPECT_EQ(event_pending.load(), 1);
  EXPECT_DOUBLE_EQ(t.last_fire.load(), 20.001);

  // Switched on after more than one interval of process time: starts at once.
  int late = armed_timer(10, 8);
  pass(25.0);
  EXPECT_DOUBLE_EQ(timer_table[late].last_fire.load(), 25.0);
  EXPECT_EQ(timer_table[late].fired.load(), 0);
}

TEST_F(Timers, CatchUpAfterFallingBehind) {
  int n = armed_timer(10, 7);
  RtTimer& t = timer_table[n];
  pass(11);
  // Less than a whole interval behind: the grid is kept.
  pass(25);
  EXPECT_DOUBLE_EQ(t.last_fire.load(), 21);
  statement_end(1);
  // A whole interval or more behind: the grid restarts at now, one event only.
  pass(60);
  EXPECT_DOUBLE_EQ(t.last_fire.load(), 60);
  EXPECT_EQ(t.fired.load(), 1);
  statement_end(2);
  EXPECT_EQ(handlers_run, (std::vector<int>{7, 7}));
}

TEST_F(Timers, EventsAreNotCountedWhileWaitingForDispatch) {
  int n = armed_timer(1, 3);
  pass(5);
  pass(6.5);
  pass(9);
  EXPECT_EQ(timer_table[n].fired.load(), 1);
  EXPECT_DOUBLE_EQ(timer_table[n].last_fire.load(), 6);
  statement_end(1);
  EXPECT_EQ(handlers_run, std::vector<int>{3});
  EXPECT_EQ(timer_table[n].fired.load(), 0);
  EXPECT_EQ(wake_flag.load(), 1);  // a SLEEP in progress ends
}

TEST_F(Timers, StopKeepsTheEventOffClearsIt) {
  int n = armed_timer(1, 4);
  timer_stop(n);
  pass(5);
  pass(7);
  EXPECT_EQ(timer_table[n].fired.load(), 1);
  statement_end(1);
  EXPECT_TRUE(handlers_run.empty());  // stopped: held back
  timer_on(n);                         // the held event runs at the next statement check
  statement_end(2);
  EXPECT_EQ(handlers_run, std::vector<int>{4});

  pass(9);
  EXPECT_EQ(timer_table[n].fired.load(), 1);
  timer_off(n);
  EXPECT_EQ(timer_table[n].fired.load(), 0);
  EXPECT_EQ(timer_table[n].last_fire.load(), 0);
  timer_on(n);
  event_pending.store(1);
  statement_end(3);
  EXPECT_EQ(handlers_run, std::vector<int>{4});  // the cleared event never runs
}

// A program resting on the key signal (an INKEY$ loop, SLEEP) is woken when a timer fires,
// not at the end of its rest.
TEST_F(Timers, AFiringTimerEndsARestOnTheKeySignal) {
  armed_timer(0.05, 4);
  pass(1.0);
  std::thread scheduler([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pass(1.1);
  });
  auto start = std::chrono::steady_clock::now();
  wait_key_or_event(key_arrivals(), 5000);
  auto waited = std::chrono::steady_clock::now() - start;
  scheduler.join();
  EXPECT_EQ(event_pending.load(), 1);
  EXPECT_LT(waited, std::chrono::milliseconds(2500));
  // Already pending: no rest at all.
  start = std::chrono::steady_clock::now();
  wait_key_or_event(key_arrivals(), 5000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
}

TEST_F(Timers, TimerWithoutHandlerNeverFiresAndLeavesSchedulerIdle) {
  int n = timer_allocate();
  timer_on(n);
  bool armed = true;
  timer_pass(100, &armed);
  EXPECT_FALSE(armed);
  EXPECT_EQ(timer_table[n].last_fire.load(), 0);
  on_timer(n, 1, 5, 0, 0);
  timer_pass(100, &armed);
  EXPECT_TRUE(armed);
  timer_stop(n);
  timer_pass(100, &armed);
  EXPECT_TRUE(armed);  // stopped timers still fire into their record
  timer_off(n);
  timer_pass(100, &armed);
  EXPECT_FALSE(armed);
}

TEST_F(Timers, NumbersAndStatementErrors) {
  int a = timer_allocate(), b = timer_allocate(), c = timer_allocate();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  timer_free(b);
  EXPECT_EQ(timer_allocate(), 2);  // freed numbers are reused
  EXPECT_EQ(timer_count.load(), 4);

  struct Bad {
    void (*op)(int);
    int n;
  };
  const Bad bad[] = {{timer_on, 4}, {timer_off, -1}, {timer_stop, 99}, {timer_free, 0}};
  for (const auto& x : bad) {
    flags_reset();
    x.op(x.n);
    EXPECT_EQ(pending_error.load(), ERR_ILLEGAL_FUNCTION_CALL) << x.n;
  }
  flags_reset();
  timer_free(3);
  timer_on(3);  // no longer in use
  EXPECT_EQ(pending_error.load(), ERR_ILLEGAL_FUNCTION_CALL);
}

TEST_F(Timers, KeyTrapsRunFirstLowestNumberFirstUntilWorkedOff) {
  auto arm = [](int n, int handler, int state, int pending) {
    key_traps[n].handler.store(handler);
    key_traps[n].state.store(uint8_t(state));
    key_traps[n].pending.store(uint8_t(pending));
  };
  arm(5, 50, 1, 2);
  arm(3, 30, 1, 1);
  arm(7, 70, 2, 1);  // stopped: its event waits
  int t = armed_timer(1, 9);
  pass(5);
  pass(6.5);
  statement_end(1);
  EXPECT_EQ(handlers_run, (std::vector<int>{30, 50, 50, 9}));
  EXPECT_EQ(key_traps[5].pending.load(), 0);
  EXPECT_EQ(key_traps[7].pending.load(), 1);
  key_traps[7].state.store(1);
  event_pending.store(1);
  statement_end(2);
  EXPECT_EQ(handlers_run.back(), 70);
  EXPECT_EQ(timer_table[t].fired.load(), 0);
  keyboard_reset();
}

TEST_F(Timers, TimerThreadFiresOnTheTestClockAndReturnsAtShutdown) {
  fake_clock_install(1000);
  int n = armed_timer(0.5, 9);
  timers_expect_thread(true);
  platform_start_thread(timer_thread_main);
  auto wait_for = [](auto cond) {
    for (int i = 0; i < 1000 && !cond(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return cond();
  };
  EXPECT_TRUE(wait_for([&] { return timer_table[n].last_fire.load() == 1.0; }));
  // Growing the table goes through the hand-shake while the thread runs.
  for (int i = 0; i < 20; i++) timer_allocate();
  fake_clock_set(1600);
  EXPECT_TRUE(wait_for([&] { return timer_table[n].fired.load() == 1; }));
  EXPECT_EQ(event_pending.load(), 1);
  // With nothing armed the thread sleeps until woken; the shutdown wakes it.
  timer_off(n);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  shutting_down.store(1);
  timers_wake();
  EXPECT_TRUE(wait_for([] { return (threads_finished.load() & 2) != 0; }));
}

}  // namespace
