// Waits and time with a hand-moved clock: every sleep of the timing operations advances the
// clock by exactly its length, so the schedules can be checked to the millisecond.
#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>

#include "frame/error_codes.h"
#include "input_fixture.h"
#include "run/program.h"

namespace {

std::vector<int> naps;
std::function<void(int)> on_nap;  // runs after the clock moved, with the nap's index

void fake_sleep(int ms) {
  fake_clock_advance(ms);
  naps.push_back(ms);
  if (on_nap) on_nap(int(naps.size()) - 1);
}

class TimingTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    naps.clear();
    on_nap = nullptr;
    fake_clock_install(10000);
    timing_set_sleep(fake_sleep);
    time_origin_tick = 0;
    time_of_day_origin = 0;
  }
  void TearDown() override {
    on_nap = nullptr;
    InputTest::TearDown();
  }
  static int total() {
    int t = 0;
    for (int n : naps) t += n;
    return t;
  }
};

TEST_F(TimingTest, SleepRunsToItsLimitInSlicesOfNine) {
  SLEEP(2, SLEEP_SECONDS);
  EXPECT_EQ(total(), 2000);
  for (int n : naps) EXPECT_LE(n, 9);
  EXPECT_EQ(ms_tick(), 12000);
}

TEST_F(TimingTest, SleepEndsAtAKeyPressButNotAtARelease) {
  on_nap = [](int i) {
    if (i == 3) key_up('q');     // a release does not wake
    if (i == 10) key_down('q');  // a press does
  };
  SLEEP(2, SLEEP_SECONDS);
  EXPECT_EQ(naps.size(), 11u);
  on_nap = [](int i) {
    if (i == 500) key_down(KEY_LSHIFT);  // modifier keys count
  };
  naps.clear();
  SLEEP(0, 0);  // no limit: only a key, a timer event or a stop ends it
  EXPECT_EQ(naps.size(), 501u);
}

TEST_F(TimingTest, SleepEndsAtATimerEventAndWhenTheClockGoesBack) {
  on_nap = [](int i) {
    if (i == 4) wake_sleepers();
  };
  SLEEP(-5, SLEEP_SECONDS);
  EXPECT_EQ(naps.size(), 5u);
  on_nap = [](int i) {
    if (i == 2) fake_clock_set(0);
  };
  naps.clear();
  SLEEP(100, SLEEP_SECONDS);
  EXPECT_EQ(naps.size(), 3u);
}

TEST_F(TimingTest, TimerQuantisesTheTimeOfDay) {
  struct Row {
    int64_t ms;
    double expected;
  };
  const Row plain[] = {
      {1000, 0.98901099}, {0, 0}, {86399972, 86399.945}, {86399973, 86400}, {86399999, 86400},
      {86400000, 0}, {86400000 + 1000, 0.98901099},
  };
  for (const Row& r : plain) {
    fake_clock_set(r.ms);
    double t = TIMER(0, 0);
    EXPECT_EQ(t, double(float(t))) << r.ms;  // single precision
    EXPECT_NEAR(t, r.expected, 0.01) << r.ms;
  }
  fake_clock_set(1000);
  EXPECT_EQ(TIMER(0, 0), double(float(18 / 18.2)));
  // The start-up origin: ms_tick 500 was 10:00:00 local time.
  time_origin_tick = 500;
  time_of_day_origin = 36000 * 1000;
  fake_clock_set(500 + 1234);
  EXPECT_DOUBLE_EQ(TIMER(.001, TIMER_ACCURACY), 36001.234);
  EXPECT_EQ(ms_of_day(), 36001234u);
}

TEST_F(TimingTest, TimerRejectsAccuracyNotAboveZero) {
  for (double bad : {0.0, -1.0, std::nan("")}) {
    pending_error.store(0);
    EXPECT_EQ(TIMER(bad, TIMER_ACCURACY), 0);
    EXPECT_EQ(pending_error.load(), ERR_ILLEGAL_FUNCTION_CALL);
  }
}

TEST_F(TimingTest, FrameLimitHoldsAThirtyFrameGrid) {
  frame_limit(30);  // first call: starts the schedule, returns at once
  EXPECT_TRUE(naps.empty());
  std::vector<double> ends;
  for (int pass = 0; pass < 30; pass++) {
    fake_clock_advance(5);  // the loop's own work
    frame_limit(30);
    ends.push_back(double(ms_tick()));
  }
  for (size_t i = 0; i < ends.size(); i++) {
    double grid = 10000 + (i + 1) * 1000.0 / 30;
    EXPECT_LE(std::fabs(ends[i] - grid), 1.0) << i;  // each pass ends on the grid
  }
  for (int n : naps) EXPECT_LE(n, 9);
}

TEST_F(TimingTest, FrameLimitCatchesUpSmallOverrunsAndRestartsAfterLongOnes) {
  frame_limit(30);
  fake_clock_advance(33 + 10);  // 10 ms late: absorbed by the next period
  frame_limit(30);
  EXPECT_TRUE(naps.empty());
  frame_limit(30);              // ends on the original grid at 10066.7
  EXPECT_EQ(ms_tick(), 10066);
  fake_clock_advance(100);      // far behind: the grid restarts from here
  frame_limit(30);
  int64_t restart = ms_tick();
  frame_limit(30);
  EXPECT_EQ(ms_tick(), restart + 33);
}

TEST_F(TimingTest, DelayForWaitsAndSurvivesABackwardClock) {
  delay_for(0);
  EXPECT_TRUE(naps.empty());
  delay_for(1.5);
  EXPECT_EQ(total(), 1500);
  naps.clear();
  on_nap = [](int i) {
    if (i == 10) fake_clock_advance(-5000);
  };
  // The clock jumps back after 99 ms; the 90 ms up to the last look at it still count.
  delay_for(0.2);
  EXPECT_EQ(total(), 99 + 110);
}

TEST_F(TimingTest, BadWaitArgumentsRaiseError5) {
  const std::function<void()> calls[] = {
      [] { frame_limit(0); }, [] { frame_limit(1.0 / 61); }, [] { frame_limit(-30); },
      [] { delay_for(-1); },  [] { delay_for(2147484); },
  };
  for (const auto& call : calls) {
    pending_error.store(0);
    call();
    EXPECT_EQ(pending_error.load(), ERR_ILLEGAL_FUNCTION_CALL);
  }
  EXPECT_TRUE(naps.empty());
}

TEST_F(TimingTest, EverythingReturnsAtOnceWhileAnErrorIsPending) {
  key_down('a');
  pending_error.store(ERR_SUBSCRIPT_OUT_OF_RANGE);
  EXPECT_EQ(inkey(), "");
  EXPECT_EQ(next_key_hit(), 0);
  EXPECT_EQ(TIMER(0, 0), 0);
  SLEEP(5, SLEEP_SECONDS);
  delay_for(3);
  frame_limit(1);
  EXPECT_TRUE(naps.empty());
  pending_error.store(0);
  EXPECT_EQ(inkey(), "a");
}

// An INKEY$ loop that finds nothing rests 1 ms a poll; after 100 empty polls with no new
// frame shown it rests longer: 50 ms while it reads something that changes on its own (the
// clock here; less than a tick of TIMER), a second while it reads nothing but keys. A new
// frame or a key brings the short rests back at once.
TEST_F(TimingTest, EmptyInkeyLoopRestsLongerOnceQuiet) {
  auto rests_of = [](int polls, bool read_clock) {
    naps.clear();
    for (int i = 0; i < polls; i++) {
      EXPECT_EQ(inkey(), "");
      if (read_clock) TIMER(0, 0);
    }
    return naps;
  };
  auto new_loop = [] {  // a key taken ends the streak of empty polls
    key_down('n');
    EXPECT_EQ(inkey(), "n");
    key_up('n');
  };
  new_loop();
  std::vector<int> rests = rests_of(150, false);  // its first poll only yields
  ASSERT_EQ(rests.size(), 149u);
  EXPECT_EQ(std::count(rests.begin(), rests.begin() + 99, 1), 99);
  EXPECT_EQ(std::count(rests.begin() + 99, rests.end(), 1000), 50);
  TIMER(0, 0);  // starts reading the clock: 50 ms from then on
  EXPECT_EQ(rests_of(2, false), (std::vector<int>{50, 50}));

  frames_published.fetch_add(1);  // the program showed something: not a quiet wait
  EXPECT_EQ(rests_of(3, false), (std::vector<int>{1, 1, 1}));
  rests_of(120, false);
  key_down('k');
  EXPECT_EQ(inkey(), "k");
  EXPECT_EQ(rests_of(3, false), (std::vector<int>{1, 1}));

  new_loop();
  rests = rests_of(150, true);
  ASSERT_EQ(rests.size(), 149u);
  EXPECT_EQ(std::count(rests.begin(), rests.begin() + 99, 1), 99);
  EXPECT_EQ(std::count(rests.begin() + 99, rests.end(), 50), 50);
}

// The prompt's entry empties the key-hit ring and INKEY$ together, one entry of each a pass.
// While a queue the program reads holds something there is nothing to rest for; a ring
// the program stopped reading does not keep an INKEY$ loop from resting.
TEST_F(TimingTest, InkeyDoesNotRestWhileAReadQueueHoldsKeys) {
  for (int i = 0; i < 200; i++) {
    key_down('a' + i % 26);
    key_up('a' + i % 26);
  }
  int passes = 0;
  for (bool done = false; !done; passes++) {
    int32_t hit = next_key_hit();
    inkey();
    bool empty = inkey().empty();
    done = hit == 0 && empty;
  }
  EXPECT_EQ(passes, 401);
  // Only the last two passes rest: the ring's last entry is taken, nothing else is left.
  EXPECT_EQ(naps, (std::vector<int>{1, 1, 1, 1}));

  key_down('x');  // left in the ring by a loop that reads only INKEY$
  EXPECT_EQ(inkey(), "x");
  fake_clock_advance(100);
  naps.clear();
  for (int i = 0; i < 3; i++) EXPECT_EQ(inkey(), "");
  EXPECT_EQ(naps, (std::vector<int>{1, 1}));
}

// A pending statement event (a fired timer, a key trap ready to run) ends an INKEY$ loop's
// rest; the loop's statement check runs it.
TEST_F(TimingTest, InkeyDoesNotRestWhileAnEventIsPending) {
  inkey();
  event_pending.store(1);
  naps.clear();
  for (int i = 0; i < 3; i++) EXPECT_EQ(inkey(), "");
  EXPECT_TRUE(naps.empty());
  event_pending.store(0);
  EXPECT_EQ(inkey(), "");
  EXPECT_EQ(naps, std::vector<int>{1});
}

TEST_F(InputTest, InkeyNeverWaitsForAKey) {
  EXPECT_EQ(inkey(), "");
  on_special_key(1, true);
  EXPECT_EQ(inkey(), std::string("\0;", 2));
  EXPECT_EQ(inkey(), "");
  EXPECT_EQ(next_key_hit(), 15104);
  EXPECT_EQ(next_key_hit(), 0);
}

// A polling loop rests on the key layer's signal: a key pressed on another thread during
// the rest is returned by the same poll loop, and 2000 empty polls take at least a while
// of rest instead of spinning through.
TEST_F(InputTest, EmptyPollsRestUntilTheNextKey) {
  std::thread typist([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    key_down('z');
  });
  std::string got;
  int polls = 0;
  while ((got = inkey()).empty()) polls++;
  typist.join();
  EXPECT_EQ(got, "z");
  EXPECT_LT(polls, 30 * 100);  // bounded by the rests, not a spin of millions
}

// Without a sleep hook the waits rest on the key-and-event signal instead of 9 ms slices:
// they still end on time on the real clock, a key still ends SLEEP at once, and a key does
// not end delay_for or frame_limit early.
TEST_F(InputTest, RealClockWaitsEndOnTimeAndAtTheirKeys) {
  using Ms = std::chrono::duration<double, std::milli>;
  auto timed = [](const std::function<void()>& wait) {
    auto t0 = std::chrono::steady_clock::now();
    wait();
    return Ms(std::chrono::steady_clock::now() - t0).count();
  };
  auto press_after = [](int ms) {
    return std::thread([ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      key_down('k');
      key_up('k');
    });
  };
  // Limits of 250 ms: never early, and not a whole safety rest late.
  struct Row {
    const char* what;
    std::function<void()> wait;
  };
  const Row limited[] = {
      {"SLEEP", [] { SLEEP(1, SLEEP_SECONDS); }},  // ended by the key below at 250 ms
      {"delay_for", [] { delay_for(0.25); }},
      {"frame_limit", [] { for (int i = 0; i < 6; i++) frame_limit(20); }},  // 5 periods
  };
  for (const Row& r : limited) {
    std::thread typist = press_after(r.what == std::string("SLEEP") ? 250 : 100);
    double ms = timed(r.wait);
    typist.join();
    EXPECT_GE(ms, 245.0) << r.what;
    EXPECT_LT(ms, 900.0) << r.what;
    drain_inkey();
    timing_reset();
  }
  // No limit: only the key ends it.
  std::thread typist = press_after(150);
  double ms = timed([] { SLEEP(0, 0); });
  typist.join();
  EXPECT_GE(ms, 145.0);
  EXPECT_LT(ms, 900.0);
}

}  // namespace
