// RND and RANDOMIZE: the generator's sequence, repeats, reseeding.
#include <gtest/gtest.h>

#include <vector>

#include "frame/random.h"
#include "run/program.h"

namespace {

class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override { runtime_reset(); }
};

std::vector<float> draw(int n) {
  std::vector<float> v;
  for (int i = 0; i < n; i++) v.push_back(RND());
  return v;
}

TEST_F(RandomTest, UnseededSequenceIsTheClassicOne) {
  EXPECT_FLOAT_EQ(RND(), 0.7055475f);
  EXPECT_FLOAT_EQ(RND(), 0.5334240f);
  EXPECT_FLOAT_EQ(RND(1), 0.5795186f);
  EXPECT_FLOAT_EQ(RND(0), 0.5795186f);  // RND(0) repeats the last value
  EXPECT_FLOAT_EQ(RND(0), 0.5795186f);
  for (float v : draw(1000)) {
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 1.0f);
  }
}

TEST_F(RandomTest, EveryStepFollowsTheRecurrence) {
  RANDOMIZE(1234.5);
  for (int i = 0; i < 100; i++) {
    uint32_t before = random_state();
    float v = RND();
    uint32_t expected = (before * 16598013u + 12820163u) & 0xFFFFFFu;
    ASSERT_EQ(random_state(), expected);
    ASSERT_EQ(v, float(expected) / 16777216.0f);
  }
}

TEST_F(RandomTest, SeedsRepeatExactly) {
  // A run seeded with RANDOMIZE repeats in the next run (the generator starts afresh).
  RANDOMIZE(42);
  std::vector<float> first = draw(50);
  runtime_reset();
  RANDOMIZE(7);
  std::vector<float> other = draw(50);
  runtime_reset();
  RANDOMIZE(42);
  EXPECT_EQ(draw(50), first);
  EXPECT_NE(other, first);
  // A negative argument reseeds: the same argument gives the same value and sequence.
  float a = RND(-3);
  std::vector<float> after_a = draw(10);
  RND(1);
  EXPECT_EQ(RND(-3), a);
  EXPECT_EQ(draw(10), after_a);
  EXPECT_NE(RND(-4), a);
}

}  // namespace
