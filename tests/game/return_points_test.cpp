// The return-point stack of GOSUB and RETURN.
#include <gtest/gtest.h>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "run/return_points.h"

namespace {

// Pushing 40,000 values goes past 32,768, so the stack must double twice. The values cycle through
// 0 to 10, so the pop loop can check that each comes back in reverse order and that no error is
// left pending.
TEST(ReturnPoints, DoublesWhenFullAndPopsInReverse) {
  return_points_clear();
  const int32_t n = 40000;
  for (int32_t i = 0; i < n; i++) return_point_push(i % 11);
  EXPECT_EQ(return_point_depth(), n);
  EXPECT_EQ(return_point_capacity(), 65536);  // 16,384 doubled twice
  for (int32_t i = n - 1; i >= 0; i--) ASSERT_EQ(return_point_pop(), i % 11) << i;
  EXPECT_EQ(return_point_depth(), 0);
  EXPECT_EQ(pending_error.load(), 0);
}

TEST(ReturnPoints, ReturnWithoutGosubIsErrorThree) {
  return_points_clear();
  // An empty stack pops -1 and sets both the error and the event flag. The test resets them so
  // later tests start clean.
  EXPECT_EQ(return_point_pop(), -1);
  EXPECT_EQ(pending_error.load(), ERR_RETURN_WITHOUT_GOSUB);
  EXPECT_EQ(event_pending.load(), 1);
  pending_error.store(0);
  event_pending.store(0);
}

}  // namespace
