// Memory blocks: references, their lifetime, checks, fills and copies, and a randomised run
// of mixed operations that must never touch memory outside a live block.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "frame/errors.h"
#include "frame/flags.h"
#include "frame/type_words.h"
#include "frame/vars.h"
#include "host/memory.h"
#include "run/program.h"
#include "screen/screen.h"
#include "strings/string_vars.h"
#include "strings/strings.h"
#include "support/fake_platform.h"
#include "support/take_error.h"

namespace {

struct MemoryTest : ::testing::Test {
  void SetUp() override {
    runtime_reset();
  }
  void TearDown() override {
    memory_reset();
    flags_reset();
  }
  static uintptr_t at(const RtMem& m, int64_t i) { return m.offset + uintptr_t(i); }
};

TEST_F(MemoryTest, NewBlockOfSizeZeroIsValidButHoldsNothing) {
  RtMem m = mem_new(0);
  EXPECT_EQ(mem_exists(m), -1);
  EXPECT_NE(m.offset, 0u);
  EXPECT_EQ(m.size, 0);
  EXPECT_EQ(m.type, MEM_TYPE_BLOCK);
  EXPECT_EQ(mem_check(m, m.offset, 0), reinterpret_cast<void*>(m.offset));
  EXPECT_EQ(take_error(), 0);
  void* p = mem_check(m, m.offset, 1);
  EXPECT_EQ(take_error(), 300);
  EXPECT_NE(p, reinterpret_cast<void*>(m.offset));
  mem_free(m);
  EXPECT_EQ(take_error(), 0);
}

TEST_F(MemoryTest, CreationErrors) {
  RtMem neg = mem_new(-1);
  EXPECT_EQ(take_error(), 5);
  EXPECT_EQ(neg.offset, 0u);
  EXPECT_EQ(neg.size, 0);

  RtMem range = mem_range(0x1234, -4);
  EXPECT_EQ(take_error(), 301);
  EXPECT_EQ(range.offset, 0u);
  EXPECT_EQ(range.type, 0);

  raise_error(6);  // a pending error: the creating operations give unusable references
  RtMem pending = mem_new(16);
  EXPECT_EQ(pending.type, 0);
  EXPECT_EQ(pending.size, 0);
  RtMem image = mem_image(0, 0);
  EXPECT_EQ(image.lock_id, MEM_FREED_ID);
  EXPECT_NE(image.lock, nullptr);
  EXPECT_EQ(take_error(), 6);
  EXPECT_EQ(mem_exists(image), 0);

  RtMem bad_handle = mem_image(-77, 1);
  EXPECT_EQ(take_error(), 258);
  mem_free(bad_handle);
  EXPECT_EQ(take_error(), 307);
}

TEST_F(MemoryTest, FreeAndExistsFollowTheLock) {
  RtMem never{};
  EXPECT_EQ(mem_exists(never), 0);
  mem_free(never);
  EXPECT_EQ(take_error(), 309);

  RtMem m = mem_new(8);
  RtMem copy = m;  // a second reference to the same block
  mem_free(m);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(m.lock_id, MEM_FREED_ID);
  mem_free(m);
  EXPECT_EQ(take_error(), 307);
  EXPECT_EQ(mem_exists(copy), 0);  // the block went with the first free
  mem_check(copy, copy.offset, 1);
  EXPECT_EQ(take_error(), 308);
  mem_free(copy);
  EXPECT_EQ(take_error(), 307);

  // A reused lock record gets a new id: the old reference stays freed.
  RtMem again = mem_new(8);
  EXPECT_EQ(mem_exists(copy), 0);
  EXPECT_EQ(mem_exists(again), -1);
  mem_free(again);
}

TEST_F(MemoryTest, CheckAcceptsExactlyTheBlock) {
  RtMem m = mem_new(16);
  struct Row {
    int64_t at, n;
    int error;
  };
  const Row rows[] = {{0, 16, 0}, {15, 1, 0},  {16, 0, 0},   {16, 1, 300}, {-1, 1, 300},
                      {8, 9, 300}, {0, -1, 300}, {1, 1 << 20, 300}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.at) + "," + std::to_string(r.n));
    void* p = mem_check(m, uintptr_t(int64_t(m.offset) + r.at), r.n);
    EXPECT_EQ(take_error(), r.error);
    if (r.error == 0) {
      EXPECT_EQ(p, reinterpret_cast<void*>(m.offset + uintptr_t(r.at)));
    } else if (r.n > 0 && r.n < 1000) {
      // The scratch area: zero-filled and writable.
      auto* s = static_cast<uint8_t*>(p);
      for (int64_t i = 0; i < r.n; ++i) EXPECT_EQ(s[i], 0);
      std::memset(s, 0xEE, size_t(r.n));
    }
  }
  RtMem never{};
  mem_check(never, 0, 4);
  EXPECT_EQ(take_error(), 309);
  mem_free(m);
}

// A scratch area that cannot be allocated ends the process (the sanitizers' allocators
// abort on such a request instead of failing it, so the case is left out there).
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
BoxAnswer printing_box(BoxKind, const std::string& title, const std::string& text) {
  std::fprintf(stderr, "[%s|%s]\n", title.c_str(), text.c_str());
  return BoxAnswer::yes;
}

TEST_F(MemoryTest, ScratchAreaOutOfMemoryIsCritical518) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  RtMem m = mem_new(4);
  EXPECT_EXIT(
      {
        platform_set_message_box(printing_box);
        mem_check(m, m.offset, INT64_MAX);
      },
      ::testing::ExitedWithCode(0), "\\[Critical Error #18\\|Out of memory\\]");
  mem_free(m);
}
#endif

TEST_F(MemoryTest, ImageReferencesShareTheImageLockAndDieWithIt) {
  int32_t h = image_create(20, 10, 32, 1);
  RtMem a = mem_image(h, 1);
  RtMem b = mem_image(h, 1);
  EXPECT_EQ(a.lock, b.lock);
  EXPECT_EQ(a.lock_id, b.lock_id);
  EXPECT_EQ(a.lock->lock_type, LOCK_IMAGE);
  EXPECT_EQ(a.size, 20 * 10 * 4);
  EXPECT_EQ(a.type, MEM_TYPE_IMAGE_BASE + 4);
  EXPECT_EQ(a.element_size, 4);
  EXPECT_EQ(a.image, h);
  // Freeing one reference leaves the image's lock alone.
  mem_free(a);
  EXPECT_EQ(mem_exists(b), -1);
  image_free(h, 1);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(mem_exists(b), 0);
  mem_check(b, b.offset, 4);
  EXPECT_EQ(take_error(), 308);
}

TEST_F(MemoryTest, ImageReferencesDieWhenThePixelMemoryIsReplaced) {
  int32_t h = image_create(64, 32, 32, 1);
  select_dest(h);
  RtMem before = mem_image(0, 0);
  EXPECT_EQ(before.image, h);
  WIDTH(0, 4, 1, 3);  // new pixel memory of another size
  ASSERT_EQ(take_error(), 0);
  EXPECT_EQ(mem_exists(before), 0);
  RtMem after = mem_image(0, 0);
  EXPECT_EQ(mem_exists(after), -1);
  EXPECT_EQ(after.size, 32 * 16 * 4);
}

TEST_F(MemoryTest, ScreenPageReference) {
  SCREEN(12, 0, 0, 0, 0, 1);
  RtMem m = mem_image(0, 1);
  EXPECT_EQ(m.size, 640 * 480);
  EXPECT_EQ(m.type, MEM_TYPE_IMAGE_BASE + 1);
  EXPECT_EQ(m.element_size, 1);
  EXPECT_EQ(m.image, -page_table_slot(0));
  mem_fill_i8(m, m.offset + 640, 3, 9);
  EXPECT_EQ(write_page->pixels[641], 9);
  SCREEN(13, 0, 0, 0, 0, 1);  // the page goes with the mode change
  EXPECT_EQ(mem_exists(m), 0);
}

TEST_F(MemoryTest, VariableReferencesEndWithTheirScope) {
  RtScope scope;
  scope_enter(scope);
  int32_t* v = var_long();
  RtMem m = mem_of_variable(reinterpret_cast<uintptr_t>(v), 4, TYPE_LONG, 4, scope.lock);
  EXPECT_EQ(m.image, -1);
  *static_cast<int32_t*>(mem_check(m, m.offset, 4)) = 77;
  EXPECT_EQ(*v, 77);
  mem_free(m);  // a scope's lock stays with the scope...
  RtMem again = mem_of_variable(reinterpret_cast<uintptr_t>(v), 4, TYPE_LONG, 4, scope.lock);
  EXPECT_EQ(mem_exists(again), -1);
  scope_leave(scope, nullptr, 0);  // ...until the scope ends
  EXPECT_EQ(mem_exists(again), 0);
}

TEST_F(MemoryTest, FillPatterns) {
  RtMem m = mem_new(40);
  std::memset(reinterpret_cast<void*>(m.offset), '.', 40);
  auto text = [&](int n) { return std::string(reinterpret_cast<char*>(m.offset), size_t(n)); };

  mem_fill(m, m.offset, 7, "ABC", 3);
  EXPECT_EQ(text(8), "ABCABCA.");
  mem_fill_i8(m, at(m, 1), 3, 'z');
  EXPECT_EQ(text(8), "AzzzBCA.");
  mem_fill_i16(m, m.offset, 5, int16_t(0x5958));  // "XY" little-endian
  EXPECT_EQ(text(8), "XYXYXCA.");
  mem_fill_i32(m, m.offset, 6, int32_t(0x34333231));
  EXPECT_EQ(text(8), "123412A.");
  EXPECT_EQ(take_error(), 0);

  mem_fill_extended(m, m.offset, 40, 1.5L);
  long double v = 0;
  std::memcpy(&v, reinterpret_cast<void*>(m.offset), 10);
  EXPECT_EQ(v, 1.5L);
  const uint8_t* b = reinterpret_cast<uint8_t*>(m.offset);
  for (int i = 10; i < 32; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(std::memcmp(b + 32, b, 8), 0);  // the pattern starts again, cut off at 40

  struct Row {
    int64_t at, length, pattern;
    int error;
  };
  const Row rows[] = {{0, 40, 1, 0}, {0, 41, 1, 300}, {39, 2, 1, 300}, {0, -1, 1, 301},
                      {0, 4, 0, 301}};
  for (const Row& r : rows) {
    mem_fill(m, at(m, r.at), r.length, "x", r.pattern);
    EXPECT_EQ(take_error(), r.error) << r.at << "," << r.length;
  }
  RtMem never{};
  mem_fill_i8(never, 0, 1, 0);
  EXPECT_EQ(take_error(), 309);
  RtMem copy = m;
  mem_free(m);
  mem_fill_i8(copy, copy.offset, 1, 0);
  EXPECT_EQ(take_error(), 308);

  char raw[8] = "-------";
  mem_fill_raw_i16(reinterpret_cast<uintptr_t>(raw), 3, int16_t(0x6261));
  EXPECT_STREQ(raw, "aba----");
  mem_fill_raw_i8(reinterpret_cast<uintptr_t>(raw), -3, 'q');
  EXPECT_STREQ(raw, "aba----");
}

TEST_F(MemoryTest, CopyErrorsComeInTheirOrder) {
  enum Ref { SET, FREED, NEVER };
  struct Row {
    Ref s, d;
    int64_t sa, length, da;
    int error;
  };
  // Blocks of 8 (source) and 4 (destination) bytes.
  const Row rows[] = {
      {NEVER, NEVER, 0, 1, 0, 312}, {NEVER, FREED, 0, 1, 0, 310}, {FREED, NEVER, 0, 1, 0, 311},
      {FREED, FREED, 0, -1, 9, 313}, {FREED, SET, 0, 1, 0, 305}, {SET, FREED, 0, 1, 0, 306},
      {SET, SET, 20, -1, 20, 301},   {SET, SET, 5, 4, 1, 304},   {SET, SET, 5, 4, 0, 302},
      {SET, SET, 0, 4, 1, 303},      {SET, SET, 4, 4, 0, 0},     {SET, SET, 8, 0, 4, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.s << r.d << " " << r.sa << "," << r.length << ","
                                      << r.da);
    RtMem s = mem_new(8), d = mem_new(4);
    std::memcpy(reinterpret_cast<void*>(s.offset), "abcdefgh", 8);
    std::memcpy(reinterpret_cast<void*>(d.offset), "wxyz", 4);
    RtMem sref = s, dref = d;
    if (r.s == FREED) mem_free(sref);
    if (r.s == NEVER) sref = RtMem{};
    if (r.d == FREED) mem_free(dref);
    if (r.d == NEVER) dref = RtMem{};
    mem_copy(sref, at(s, r.sa), r.length, dref, at(d, r.da));
    EXPECT_EQ(take_error(), r.error);
    if (r.s == SET && r.d == SET) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(d.offset), 4),
                r.error || !r.length ? "wxyz" : "efgh");
    }
    if (r.s != FREED) mem_free(s);
    if (r.d != FREED) mem_free(d);
    take_error();
  }
}

TEST_F(MemoryTest, CopyWithinOneBlockIsAMove) {
  RtMem m = mem_new(10);
  std::memcpy(reinterpret_cast<void*>(m.offset), "0123456789", 10);
  mem_copy(m, m.offset, 6, m, at(m, 2));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.offset), 10), "0101234589");
  mem_copy(m, at(m, 4), 6, m, m.offset);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.offset), 10), "2345894589");
  EXPECT_EQ(take_error(), 0);
  mem_free(m);
}

// Random operations over live, freed, never-set and mismatched references, with random
// addresses and sizes: under the address sanitizer any byte touched outside a live block
// fails the run. Accesses go through mem_check exactly as a program would make them.
TEST_F(MemoryTest, RandomOperationsStayInsideLiveBlocks) {
  std::mt19937_64 rng(20261215);
  auto pick = [&](int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
  };
  std::vector<RtMem> refs;
  int32_t image = image_create(16, 8, 32, 1);
  refs.push_back(RtMem{});
  refs.push_back(mem_image(image, 1));
  for (int step = 0; step < 20000; ++step) {
    auto& m = refs[size_t(pick(0, int64_t(refs.size()) - 1))];
    const RtMem& other = refs[size_t(pick(0, int64_t(refs.size()) - 1))];
    // An address near this block or near another one (a foreign address).
    const RtMem& base = pick(0, 3) ? m : other;
    uintptr_t a = base.offset + uintptr_t(pick(-8, base.size + 8));
    int64_t n = pick(0, 5) ? pick(0, 40) : pick(-5, 1 << 20);
    switch (pick(0, 7)) {
      case 0:
        if (refs.size() < 64) refs.push_back(mem_new(pick(-2, 64)));
        break;
      case 1: {
        RtMem copy = m;
        mem_free(copy);  // may free a block that other entries still refer to
        break;
      }
      case 2: {
        auto* p = static_cast<uint8_t*>(mem_check(m, a, n));
        for (int64_t i = 0; i < std::min<int64_t>(n, 64); ++i) p[i] ^= 0x5A;
        break;
      }
      case 3: {
        uint8_t pattern[5] = {1, 2, 3, 4, 5};
        mem_fill(m, a, n, pattern, pick(0, 5));
        break;
      }
      case 4:
        mem_copy(m, a, n, other, other.offset + uintptr_t(pick(-8, other.size + 8)));
        break;
      case 5:
        mem_fill_i64(m, a, n, int64_t(step));
        break;
      case 6:
        if (pick(0, 200) == 0) {
          image_free(image, 1);
          image = image_create(int32_t(pick(1, 30)), int32_t(pick(1, 30)), 32, 1);
          refs.push_back(mem_image(image, 1));
        }
        break;
      default:
        mem_exists(m);
        break;
    }
    take_error();
  }
  for (RtMem& m : refs) mem_free(m);
  take_error();
}

}  // namespace
