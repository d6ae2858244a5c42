// Variable block, arrays with bound checks, lock records, function scopes and rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/vars.h"
#include "run/program.h"
#include "strings/string_vars.h"
#include "strings/string_pools.h"

namespace {

struct VarsTest : ::testing::Test {
  void SetUp() override { runtime_reset(); }
  void TearDown() override {
    pending_error.store(0);
    event_pending.store(0);
  }
};

// The game's timed-prompt function shape: two string locals, two SINGLE locals, a string
// result made temp after the locals are given back.
RtString* timed_function(int call) {
  RtScope scope;
  scope_enter(scope);
  RtString* result = scope_string_local();
  RtString* locals[2] = {scope_string_local(), scope_string_local()};
  float* minutes = var_single();
  float* seconds = var_single();
  EXPECT_EQ(*minutes, 0.0f);
  *seconds = float(call);
  uint32_t mark = string_mark();
  string_assign(locals[1], string_concat(string_literal("typed "), string_literal("line")));
  string_cleanup(mark, 0);
  string_assign(result, locals[1]);
  scope_leave(scope, locals, 2);
  string_make_temp(result);
  return result;
}

}  // namespace

TEST_F(VarsTest, StringArrayBoundsAndElements) {
  RtArray* exits = string_array_new(1, 8);
  EXPECT_EQ(exits->flags, 3);
  EXPECT_EQ(exits->lower_bound, 1);
  EXPECT_EQ(exits->count, 8);
  EXPECT_EQ(exits->stride, 1);
  EXPECT_EQ(exits->mem_lock->lock_type, LOCK_ARRAY);
  RtString** first = string_array_element(exits, 1);
  RtString** last = string_array_element(exits, 8);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last - first, 7);
  EXPECT_EQ((*first)->len, 0);
  EXPECT_EQ((*first)->is_temp, 0);
  EXPECT_NE(*first, *last);
  // Elements are made from the last to the first: the first sits last in the pool.
  EXPECT_GT((*first)->list_index, (*last)->list_index);
  for (int32_t bad : {0, 9, -1, INT32_MIN, INT32_MAX}) {
    pending_error.store(0);
    EXPECT_EQ(string_array_element(exits, bad), nullptr) << bad;
    EXPECT_EQ(pending_error.load(), ERR_SUBSCRIPT_OUT_OF_RANGE) << bad;
  }
}

TEST_F(VarsTest, CheckIndexUsesAnUnsignedTest) {
  EXPECT_EQ(check_index(0, 8), 0);
  EXPECT_EQ(check_index(7, 8), 7);
  EXPECT_EQ(pending_error.load(), 0);
  EXPECT_EQ(check_index(-1, 8), 0);
  EXPECT_EQ(pending_error.load(), ERR_SUBSCRIPT_OUT_OF_RANGE);
}

TEST_F(VarsTest, NumericVariablesStartAtZero) {
  std::memset(var_start, 0xAB, 256);
  EXPECT_EQ(*var_long(), 0);
  EXPECT_EQ(*var_double(), 0.0);
  EXPECT_EQ(*var_int64(), 0);
  long double* x = var_extended();
  EXPECT_EQ(reinterpret_cast<uint8_t*>(var_extended()) - reinterpret_cast<uint8_t*>(x), 32);
  EXPECT_EQ(*x, 0.0L);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(x)[12], 0xAB);  // the rest of the slot is untouched
}

TEST_F(VarsTest, ExhaustedBlockIsReplacedNotMoved) {
  vars_startup(64);
  int32_t* a = var_long();
  *a = 1234;
  uint8_t* old = var_start;
  var_alloc(61);  // would end past the block
  EXPECT_NE(var_start, old);
  EXPECT_EQ(var_size, size_t(2 * 64 + 61));
  EXPECT_EQ(var_free, var_start + 61);
  EXPECT_EQ(*a, 1234);  // the old block stays allocated
  vars_startup(64);
  var_alloc(60);
  uint8_t* start = var_start;
  var_alloc(4);  // ending exactly at the end also counts as not fitting
  EXPECT_NE(var_start, start);
}

TEST_F(VarsTest, FunctionCalledOftenDoesNotGrowTheBlock) {
  uint8_t* start = var_start;
  uint8_t* free_before = var_free;
  uint32_t mark = string_mark();
  uint32_t low_top = string_low_top();
  for (int i = 0; i < 100000; i++) {
    RtString* r = timed_function(i);
    ASSERT_EQ(std::string(reinterpret_cast<char*>(r->text), size_t(r->len)), "typed line");
    string_cleanup(mark, 0);
  }
  EXPECT_EQ(var_start, start);
  EXPECT_EQ(var_free, free_before);
  EXPECT_EQ(string_mark(), mark);
  EXPECT_EQ(string_low_top(), low_top);
  EXPECT_LE(strings.main_list.count, 2u);  // only the start-up string (and holes) remain
}

TEST_F(VarsTest, ScopeLeftInAReplacedBlockStartsTheNewBlockAfresh) {
  vars_startup(64);
  RtScope scope;
  scope_enter(scope);
  var_alloc(100);  // the call's locals replace the block
  uint8_t* fresh = var_start;
  scope_leave(scope, nullptr, 0);
  EXPECT_EQ(var_free, fresh);
}

TEST_F(VarsTest, LockIdsStartAt0x40000000AndAreNeverReused) {
  MemLock* first = lock_new();
  EXPECT_EQ(first->lock_id, 1073741824u);
  MemLock* second = lock_new();
  EXPECT_EQ(second->lock_id, 1073741825u);
  lock_release(first);
  EXPECT_EQ(first->lock_id, 0u);
  MemLock* reused = lock_new();
  EXPECT_EQ(reused, first);
  EXPECT_GT(reused->lock_id, second->lock_id);
  // An owning lock frees its block at release (checked by the sanitizer build).
  MemLock* owner = lock_new();
  owner->lock_type = LOCK_OWNS_MEMORY;
  owner->owned_memory = std::malloc(64);
  lock_release(owner);
  EXPECT_EQ(owner->owned_memory, nullptr);
  // Past one block of records and past the released stack's first capacity.
  std::vector<MemLock*> many;
  for (int i = 0; i < 25000; i++) many.push_back(lock_new());
  for (MemLock* l : many) lock_release(l);
  uint64_t last = 0;
  for (int i = 0; i < 25000; i++) {
    MemLock* l = lock_new();
    EXPECT_GT(l->lock_id, last);
    last = l->lock_id;
  }
}

TEST_F(VarsTest, RoundingIsHalfToEven) {
  struct Case {
    double x;
    int32_t want;
  };
  const Case cases[] = {{2.5, 2},   {3.5, 4},   {-2.5, -2}, {-3.5, -4}, {0.5, 0},
                        {1.5, 2},   {2.4, 2},   {2.6, 3},   {-0.5, 0},  {2147483647.0, INT32_MAX},
                        {1e10, INT32_MIN}, {NAN, INT32_MIN}};
  for (const auto& c : cases) {
    EXPECT_EQ(round_to_int32(c.x), c.want) << c.x;
    if (std::fabs(c.x) < 1e6) {
      EXPECT_EQ(round_to_int32(float(c.x)), c.want) << c.x;
    }
  }
  EXPECT_EQ(round_to_int64(2.5L), 2);
  EXPECT_EQ(round_to_int64(3.5L), 4);
  EXPECT_EQ(round_to_int64(-4503599627370497.5L), -4503599627370498);  // needs the 64-bit mantissa
  EXPECT_EQ(round_to_int64(1e30L), INT64_MIN);
}
