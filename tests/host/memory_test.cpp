// Memory blocks: references, their lifetime, checks, fills and copies, and a randomised run
// of mixed operations that must never touch memory outside a live block.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "frame/error_codes.h"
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

// Every test starts from a reset runtime and frees all memory and flags afterwards.
struct MemoryTest : ::testing::Test {
  void SetUp() override {
    runtime_reset();
  }
  void TearDown() override {
    memory_reset();
    flags_reset();
  }
  // A negative i wraps through uintptr_t to an address below the block.
  static uintptr_t at(const RtMem& m, int64_t i) { return m.offset + uintptr_t(i); }
};

TEST_F(MemoryTest, NewBlockOfSizeZeroIsValidButHoldsNothing) {
  RtMem m = mem_new(0);
  EXPECT_EQ(mem_exists(m), -1);
  // Even an empty block has a real address.
  EXPECT_NE(m.offset, 0u);
  EXPECT_EQ(m.size, 0);
  EXPECT_EQ(m.type, MEM_TYPE_BLOCK);
  EXPECT_EQ(mem_check(m, m.offset, 0), reinterpret_cast<void*>(m.offset));
  EXPECT_EQ(take_error(), 0);
  void* p = mem_check(m, m.offset, 1);
  EXPECT_EQ(take_error(), ERR_MEM_OUT_OF_RANGE);
  // A refused check hands back a scratch area, never the block.
  EXPECT_NE(p, reinterpret_cast<void*>(m.offset));
  mem_free(m);
  EXPECT_EQ(take_error(), 0);
}

TEST_F(MemoryTest, CreationErrors) {
  RtMem neg = mem_new(-1);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  EXPECT_EQ(neg.offset, 0u);
  EXPECT_EQ(neg.size, 0);

  RtMem range = mem_range(0x1234, -4);
  EXPECT_EQ(take_error(), ERR_MEM_INVALID_SIZE);
  EXPECT_EQ(range.offset, 0u);
  EXPECT_EQ(range.type, 0);

  // With an error pending, mem_new gives a reference with type 0, and mem_image gives one with the
  // freed id that reads as not existing; the pending error stays the overflow.
  raise_error(ERR_OVERFLOW);  // a pending error: the creating operations give unusable references
  RtMem pending = mem_new(16);
  EXPECT_EQ(pending.type, 0);
  EXPECT_EQ(pending.size, 0);
  RtMem image = mem_image(0, 0);
  EXPECT_EQ(image.lock_id, MEM_FREED_ID);
  EXPECT_NE(image.lock, nullptr);
  EXPECT_EQ(take_error(), ERR_OVERFLOW);
  EXPECT_EQ(mem_exists(image), 0);

  // A bad handle yields a reference whose free reports already freed.
  RtMem bad_handle = mem_image(-77, IMAGE_GIVEN);
  EXPECT_EQ(take_error(), ERR_INVALID_HANDLE);
  mem_free(bad_handle);
  EXPECT_EQ(take_error(), ERR_MEM_ALREADY_FREED);
}

TEST_F(MemoryTest, FreeAndExistsFollowTheLock) {
  RtMem never{};
  EXPECT_EQ(mem_exists(never), 0);
  mem_free(never);
  EXPECT_EQ(take_error(), ERR_MEM_NOT_INITIALIZED);

  RtMem m = mem_new(8);
  // Copies share the lock, so freeing through m marks m freed and ends the block for copy as well.
  RtMem copy = m;  // a second reference to the same block
  mem_free(m);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(m.lock_id, MEM_FREED_ID);
  mem_free(m);
  EXPECT_EQ(take_error(), ERR_MEM_ALREADY_FREED);
  EXPECT_EQ(mem_exists(copy), 0);  // the block went with the first free
  mem_check(copy, copy.offset, 1);
  EXPECT_EQ(take_error(), ERR_MEM_FREED);
  mem_free(copy);
  EXPECT_EQ(take_error(), ERR_MEM_ALREADY_FREED);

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
  // The refusals cover one past the end, one before the start, one byte too long, a negative
  // length and a huge length. Zero bytes at the very end are accepted.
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
  EXPECT_EQ(take_error(), ERR_MEM_NOT_INITIALIZED);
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
  // The threadsafe style re-runs the test binary in the child.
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
  // Two references to the same image share its lock and id; the type and element size follow its
  // 4-byte pixels.
  int32_t h = image_create(20, 10, 32, IMAGE_MODE_GIVEN);
  RtMem a = mem_image(h, IMAGE_GIVEN);
  RtMem b = mem_image(h, IMAGE_GIVEN);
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
  image_free(h, IMAGE_GIVEN);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(mem_exists(b), 0);
  mem_check(b, b.offset, 4);
  EXPECT_EQ(take_error(), ERR_MEM_FREED);
}

TEST_F(MemoryTest, ImageReferencesDieWhenThePixelMemoryIsReplaced) {
  int32_t h = image_create(64, 32, 32, IMAGE_MODE_GIVEN);
  select_dest(h);
  // Handle 0 with no flags refers to the current destination image.
  RtMem before = mem_image(0, 0);
  EXPECT_EQ(before.image, h);
  WIDTH(0, 4, 1, WIDTH_COLUMNS | WIDTH_ROWS);  // new pixel memory of another size
  ASSERT_EQ(take_error(), 0);
  EXPECT_EQ(mem_exists(before), 0);
  RtMem after = mem_image(0, 0);
  EXPECT_EQ(mem_exists(after), -1);
  // The old reference dies with the old pixel memory, and a new one sees the new size.
  EXPECT_EQ(after.size, 32 * 16 * 4);
}

TEST_F(MemoryTest, ScreenPageReference) {
  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  RtMem m = mem_image(0, IMAGE_GIVEN);
  // Mode 12 has a 640 by 480 page with one byte per pixel.
  EXPECT_EQ(m.size, 640 * 480);
  EXPECT_EQ(m.type, MEM_TYPE_IMAGE_BASE + 1);
  EXPECT_EQ(m.element_size, 1);
  EXPECT_EQ(m.image, -page_table_slot(0));
  // Fills bytes 640..642, which are row 1, pixels 0 to 2.
  mem_fill_i8(m, m.offset + 640, 3, 9);
  EXPECT_EQ(write_page->pixels[641], 9);
  SCREEN(13, 0, 0, 0, 0, SCREEN_MODE);  // the page goes with the mode change
  EXPECT_EQ(mem_exists(m), 0);
}

TEST_F(MemoryTest, VariableReferencesEndWithTheirScope) {
  RtScope scope;
  scope_enter(scope);
  int32_t* v = var_long();
  // The reference is bound to the scope's lock rather than a lock of its own.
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

  // The 3-byte pattern repeats over 7 bytes and is cut after its first byte.
  mem_fill(m, m.offset, 7, "ABC", 3);
  EXPECT_EQ(text(8), "ABCABCA.");
  mem_fill_i8(m, at(m, 1), 3, 'z');
  EXPECT_EQ(text(8), "AzzzBCA.");
  // A 2-byte value over 5 bytes ends halfway through a copy.
  mem_fill_i16(m, m.offset, 5, int16_t(0x5958));  // "XY" little-endian
  EXPECT_EQ(text(8), "XYXYXCA.");
  mem_fill_i32(m, m.offset, 6, int32_t(0x34333231));
  EXPECT_EQ(text(8), "123412A.");
  EXPECT_EQ(take_error(), 0);

  // The extended value takes a 32-byte slot: 10 value bytes, then zeros. Over 40 bytes the second
  // slot is cut after 8.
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
  // An empty pattern is refused with the same code as a negative length.
  const Row rows[] = {{0, 40, 1, 0}, {0, 41, 1, 300}, {39, 2, 1, 300}, {0, -1, 1, 301},
                      {0, 4, 0, 301}};
  for (const Row& r : rows) {
    mem_fill(m, at(m, r.at), r.length, "x", r.pattern);
    EXPECT_EQ(take_error(), r.error) << r.at << "," << r.length;
  }
  RtMem never{};
  mem_fill_i8(never, 0, 1, 0);
  EXPECT_EQ(take_error(), ERR_MEM_NOT_INITIALIZED);
  RtMem copy = m;
  mem_free(m);
  mem_fill_i8(copy, copy.offset, 1, 0);
  EXPECT_EQ(take_error(), ERR_MEM_FREED);

  char raw[8] = "-------";
  // Raw fills check nothing: 3 bytes take one and a half values, and a negative length writes
  // nothing.
  mem_fill_raw_i16(reinterpret_cast<uintptr_t>(raw), 3, int16_t(0x6261));
  EXPECT_STREQ(raw, "aba----");
  mem_fill_raw_i8(reinterpret_cast<uintptr_t>(raw), -3, 'q');
  EXPECT_STREQ(raw, "aba----");
}

// Every typed fill, checked and raw: the value's bytes (the extended float's 32-byte slot)
// repeated over the range and cut off at its end, nothing outside it touched; the checked
// form refuses a range one byte past its block and changes nothing.
TEST_F(MemoryTest, TypedFillsRepeatTheirValue) {
  const long double ext = -1.5L;
  std::vector<uint8_t> ext_slot(32, 0);
  std::memcpy(ext_slot.data(), &ext, 10);
  auto bytes = [](const auto& v) {
    std::vector<uint8_t> b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
  };
  using Checked = std::function<void(const RtMem&, uintptr_t, int64_t)>;
  using Raw = std::function<void(uintptr_t, int64_t)>;
  struct Row {
    const char* name;
    Checked fill;
    Raw raw;
    std::vector<uint8_t> unit;
  };
  const Row rows[] = {
      {"i8", [](auto& m, auto a, auto n) { mem_fill_i8(m, a, n, int8_t(-2)); },
       [](auto a, auto n) { mem_fill_raw_i8(a, n, int8_t(-2)); }, bytes(int8_t(-2))},
      {"i16", [](auto& m, auto a, auto n) { mem_fill_i16(m, a, n, int16_t(0x1234)); },
       [](auto a, auto n) { mem_fill_raw_i16(a, n, int16_t(0x1234)); }, bytes(int16_t(0x1234))},
      {"i32", [](auto& m, auto a, auto n) { mem_fill_i32(m, a, n, int32_t(0x01020304)); },
       [](auto a, auto n) { mem_fill_raw_i32(a, n, int32_t(0x01020304)); },
       bytes(int32_t(0x01020304))},
      {"i64", [](auto& m, auto a, auto n) { mem_fill_i64(m, a, n, int64_t(-0x0102030405)); },
       [](auto a, auto n) { mem_fill_raw_i64(a, n, int64_t(-0x0102030405)); },
       bytes(int64_t(-0x0102030405))},
      {"single", [](auto& m, auto a, auto n) { mem_fill_single(m, a, n, 2.5f); },
       [](auto a, auto n) { mem_fill_raw_single(a, n, 2.5f); }, bytes(2.5f)},
      {"double", [](auto& m, auto a, auto n) { mem_fill_double(m, a, n, -0.1); },
       [](auto a, auto n) { mem_fill_raw_double(a, n, -0.1); }, bytes(-0.1)},
      {"extended", [&](auto& m, auto a, auto n) { mem_fill_extended(m, a, n, ext); },
       [&](auto a, auto n) { mem_fill_raw_extended(a, n, ext); }, ext_slot},
  };
  // The fill covers bytes 3..72 and leaves dots on both sides. The second fill starts at 11 and
  // ends one byte past the block.
  constexpr int64_t SIZE = 80, FROM = 3, LENGTH = 70;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<uint8_t> expected(SIZE, '.');
    for (int64_t i = 0; i < LENGTH; ++i)
      expected[size_t(FROM + i)] = r.unit[size_t(i) % r.unit.size()];

    RtMem m = mem_new(SIZE);
    auto* block = reinterpret_cast<uint8_t*>(m.offset);
    std::memset(block, '.', SIZE);
    r.fill(m, at(m, FROM), LENGTH);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(std::vector<uint8_t>(block, block + SIZE), expected);
    std::memset(block, '.', SIZE);
    r.fill(m, at(m, SIZE - LENGTH + 1), LENGTH);
    EXPECT_EQ(take_error(), ERR_MEM_OUT_OF_RANGE);
    // A refused fill writes nothing at all, not even the part inside.
    EXPECT_EQ(std::vector<uint8_t>(block, block + SIZE), std::vector<uint8_t>(SIZE, '.'));
    mem_free(m);

    std::vector<uint8_t> raw(SIZE, '.');
    r.raw(reinterpret_cast<uintptr_t>(raw.data() + FROM), LENGTH);
    EXPECT_EQ(raw, expected);
  }
}

TEST_F(MemoryTest, CopyErrorsComeInTheirOrder) {
  // Rows pair problems, so each expected code shows which check wins: the state of the references
  // first, then sizes and ranges. The last two rows succeed, the second with zero bytes at both
  // ends.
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
    // The frees go through copies, so s and d still give the addresses and cleanup knows which
    // blocks remain.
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
    // Clears anything the cleanup frees raised before the next row.
    take_error();
  }
}

TEST_F(MemoryTest, CopyWithinOneBlockIsAMove) {
  RtMem m = mem_new(10);
  std::memcpy(reinterpret_cast<void*>(m.offset), "0123456789", 10);
  // The copy is overlapping: 6 bytes from 0 to 2 give "01" + "012345" + "89".
  mem_copy(m, m.offset, 6, m, at(m, 2));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.offset), 10), "0101234589");
  // Bytes 4..9, "234589", move to the front, and the last 4 bytes stay.
  mem_copy(m, at(m, 4), 6, m, m.offset);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.offset), 10), "2345894589");
  EXPECT_EQ(take_error(), 0);
  mem_free(m);
}

// Random operations over live, freed, never-set and mismatched references, with random
// addresses and sizes. An operation that raises no error worked inside a live block; a
// failed access got a scratch area outside every live block; under the address sanitizer
// any byte touched outside a live block fails the run as well. Accesses go through
// mem_check exactly as a program would make them.
TEST_F(MemoryTest, RandomOperationsStayInsideLiveBlocks) {
  std::mt19937_64 rng(20261215);
  auto pick = [&](int64_t lo, int64_t hi) {
    return std::uniform_int_distribution<int64_t>(lo, hi)(rng);
  };
  std::vector<RtMem> refs;
  // Whether [a, a + n) lies in the block of a live reference.
  auto inside = [](const RtMem& r, uintptr_t a, int64_t n) {
    // Comparing a - offset with size - n avoids the overflow that a + n could hit.
    return mem_exists(r) != 0 && n >= 0 && a >= r.offset && n <= r.size &&
           a - r.offset <= uintptr_t(r.size - n);
  };
  auto in_some_block = [&](const void* p) {
    auto a = reinterpret_cast<uintptr_t>(p);
    for (const RtMem& r : refs)
      if (mem_exists(r) != 0 && r.size > 0 && a >= r.offset && a - r.offset < uintptr_t(r.size))
        return true;
    return false;
  };
  int32_t image = image_create(16, 8, 32, IMAGE_MODE_GIVEN);
  // A never-set reference and an image reference start the list.
  refs.push_back(RtMem{});
  refs.push_back(mem_image(image, IMAGE_GIVEN));
  for (int step = 0; step < 20000; ++step) {
    auto& m = refs[size_t(pick(0, int64_t(refs.size()) - 1))];
    const RtMem& other = refs[size_t(pick(0, int64_t(refs.size()) - 1))];
    // An address near this block or near another one (a foreign address).
    const RtMem& base = pick(0, 3) ? m : other;
    uintptr_t a = base.offset + uintptr_t(pick(-8, base.size + 8));
    // Five sizes in six are small; the rest range from negative up to 1 MiB.
    int64_t n = pick(0, 5) ? pick(0, 40) : pick(-5, 1 << 20);
    SCOPED_TRACE(::testing::Message() << "step " << step);
    // Worked out before the operation, which may free the block.
    bool worked_inside = inside(m, a, n);
    switch (pick(0, 7)) {
      case 0:
        // Failed creations from negative sizes are kept as references too.
        if (refs.size() < 64) refs.push_back(mem_new(pick(-2, 64)));
        break;
      case 1: {
        RtMem copy = m;
        mem_free(copy);  // may free a block that other entries still refer to
        break;
      }
      case 2: {
        auto* p = static_cast<uint8_t*>(mem_check(m, a, n));
        // With no error, the range must have lain inside and p must be a; after an error, p must
        // be a scratch area outside every live block.
        if (pending_error.load() == 0) {
          EXPECT_TRUE(worked_inside);
          EXPECT_EQ(reinterpret_cast<uintptr_t>(p), a);
        } else if (n > 0) {
          EXPECT_FALSE(in_some_block(p));
        }
        // Up to 64 bytes are written through p either way, as a program would.
        for (int64_t i = 0; i < std::min<int64_t>(n, 64); ++i) p[i] ^= 0x5A;
        break;
      }
      case 3: {
        uint8_t pattern[5] = {1, 2, 3, 4, 5};
        mem_fill(m, a, n, pattern, pick(0, 5));
        if (pending_error.load() == 0) EXPECT_TRUE(worked_inside);
        break;
      }
      case 4: {
        uintptr_t to = other.offset + uintptr_t(pick(-8, other.size + 8));
        bool both_inside = worked_inside && inside(other, to, n);
        mem_copy(m, a, n, other, to);
        if (pending_error.load() == 0) EXPECT_TRUE(both_inside);
        break;
      }
      case 5:
        mem_fill_i64(m, a, n, int64_t(step));
        if (pending_error.load() == 0) EXPECT_TRUE(worked_inside);
        break;
      case 6:
        // On rare steps the image is replaced, which ends its references, and a reference to the
        // new image is added.
        if (pick(0, 200) == 0) {
          image_free(image, IMAGE_GIVEN);
          image = image_create(int32_t(pick(1, 30)), int32_t(pick(1, 30)), 32, IMAGE_MODE_GIVEN);
          refs.push_back(mem_image(image, IMAGE_GIVEN));
        }
        break;
      default:
        mem_exists(m);
        break;
    }
    // Clearing the error lets the next step's pending_error reflect only that step.
    take_error();
  }
  // Errors from freeing references that are already freed are thrown away.
  for (RtMem& m : refs) mem_free(m);
  take_error();
}

}  // namespace
