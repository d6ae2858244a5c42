// The platform layer: replaceable clock, key states without a display, process facts and
// the x87 precision field.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/platform_keys.h"
#include "platform/platform_process.h"
#include "platform/platform_threads.h"
#include "support/fake_platform.h"

namespace {

TEST(Platform, ClockIsReplaceableAndRealClockIsMonotonic) {
  int64_t a = platform_ms_tick();
  fake_clock_install(123456789);
  EXPECT_EQ(platform_ms_tick(), 123456789);
  fake_clock_advance(5);
  EXPECT_EQ(platform_ms_tick(), 123456794);
  fake_clock_remove();
  int64_t b = platform_ms_tick();
  EXPECT_GE(b, a);
  EXPECT_LT(b, 24LL * 3600 * 1000);  // milliseconds since the process started
}

TEST(Platform, KeyStatesAreAllFalseWithoutADisplay) {
  unsetenv("DISPLAY");
  LockAndModifierState s = platform_key_states();
  EXPECT_FALSE(s.scroll_lock_on || s.scroll_lock_down || s.caps_lock_on || s.num_lock_on ||
               s.left_shift || s.right_shift || s.left_ctrl || s.right_ctrl || s.left_alt ||
               s.right_alt);
}

TEST(Platform, CalendarAndLocalTimeAgree) {
  int64_t t = platform_calendar_time();
  int64_t ms = platform_calendar_time_ms();
  ASSERT_GT(t, 0);
  EXPECT_LE(ms / 1000 - t, 1);
  int h = -1, m = -1, s = -1;
  ASSERT_TRUE(platform_local_time(t, &h, &m, &s));
  EXPECT_TRUE(h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s < 61);
}

TEST(Platform, ExecutablePathNamesThisProgram) {
  std::string path = platform_executable_path();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.substr(path.rfind('/') + 1), "test_platform");
  EXPECT_FALSE(platform_change_directory("/no/such/directory/here"));
}

#if defined(__x86_64__) || defined(__i386__)
TEST(Platform, ExtendedPrecisionSetsTheX87PrecisionField) {
  unsigned short cw = 0x027F;  // 53-bit precision
  __asm__ volatile("fldcw %0" : : "m"(cw));
  platform_set_extended_precision();
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  EXPECT_EQ(cw & 0x0300, 0x0300);
  // Divided at run time, under the control word just set: a double's 53-bit mantissa would
  // round the quotient to exactly the double nearest to 1/3.
  volatile long double one = 1.0L, three = 3.0L;
  long double third = one / three;
  volatile double one_d = 1.0, three_d = 3.0;
  EXPECT_NE(third, static_cast<long double>(one_d / three_d));
}
#endif

}  // namespace
