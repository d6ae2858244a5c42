// The buffer against no buffer: random operations applied to a buffered open of one file
// and to an open of a second file that goes straight to the system (that file is open
// twice, which turns its buffer off) must read the same and leave the same bytes on disk.
#include <random>

#include "file_fixture.h"
#include "files/file_internal.h"
#include "frame/type_words.h"

using BufferRandom = FileTest;

TEST_F(BufferRandom, BinaryOperations) {
  // A fixed seed makes a failing step number repeat on every run.
  std::mt19937 rng(20261215);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // CLOSE 0 closes every file. Opening b again as 3 keeps it open twice, so number 2 stays
  // unbuffered after each reopen.
  auto reopen = [&] {
    CLOSE(0, 0);
    open("a", OPEN_BINARY, 1);
    open("b", OPEN_BINARY, 2);
    open("b", OPEN_BINARY, 3);
  };
  uint32_t mark = string_mark();
  reopen();
  ASSERT_EQ(handle_table[file_number_record(1)].direct, 0) << "a is buffered";
  ASSERT_EQ(handle_table[file_number_record(2)].direct, 1) << "b is not";
  // 70000 bytes holds the longest length picked below.
  std::vector<uint8_t> data(70000), got_a(70000), got_b(70000);
  for (int step = 0; step < 4000; step++) {
    // The shares are 35% PUT, 35% GET, 8% SEEK, 8% INPUT$, 6% LOF, 4% flush, 2% PUT of a string
    // and 2% reopen.
    int op = pick(0, 99);
    bool at = pick(0, 1);
    // Positions reach 200000, far past the file's end, so reads and writes beyond the end and gaps
    // are common. `at` decides whether the position is used or the current one is.
    int64_t pos = pick(1, 200000);
    // One step in ten moves up to 70000 bytes. The rest stay small, so large and small transfers
    // mix.
    int length = pick(0, 9) == 0 ? pick(1, 70000) : pick(0, 300);
    std::string where = "step " + std::to_string(step);
    if (op < 35) {
      // Fresh bytes on each write make stale data in the buffer show up on a later GET.
      for (int i = 0; i < length; i++) data[size_t(i)] = uint8_t(rng());
      PUT_BYTES(1, pos, at, data.data(), length);
      PUT_BYTES(2, pos, at, data.data(), length);
    } else if (op < 70) {
      GET_BYTES(1, pos, at, got_a.data(), length);
      GET_BYTES(2, pos, at, got_b.data(), length);
      // Only the first `length` bytes were read, so only they are compared.
      ASSERT_TRUE(std::equal(got_a.begin(), got_a.begin() + length, got_b.begin())) << where;
      ASSERT_EQ(EOF_FUNCTION(1), EOF_FUNCTION(2)) << where;
    } else if (op < 78) {
      SEEK(1, pos);
      SEEK(2, pos);
    } else if (op < 86) {
      RtString* x = INPUT_STRING(length, 1, 1);
      RtString* y = INPUT_STRING(length, 2, 1);
      ASSERT_EQ(str(x), str(y)) << where;
    } else if (op < 92) {
      ASSERT_EQ(LOF(1), LOF(2)) << where;
    } else if (op < 96) {
      // Pushing held writes out in mid-run checks that the buffer's state stays consistent after a
      // flush.
      files_flush_writes();
    } else if (op < 98) {
      PUT_STRING(1, pos, at, lit(std::string(size_t(length), 's')));
      PUT_STRING(2, pos, at, lit(std::string(size_t(length), 's')));
    } else {
      reopen();
    }
    ASSERT_EQ(error(), 0) << where;
    ASSERT_EQ(LOC(1), LOC(2)) << where;
    // Strings made since the mark are freed every 64 steps so that they don't pile up.
    if (step % 64 == 0) string_cleanup(mark, 0);
  }
  CLOSE(0, 0);
  EXPECT_EQ(read_file("a"), read_file("b"));
}

TEST_F(BufferRandom, SequentialOperations) {
  std::mt19937 rng(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // The pieces mix separators, quotes, every line-end form, a \x1a byte and a hex literal, so
  // INPUT # and LINE INPUT # meet each case.
  const char* pieces[] = {"12", ",", "\r\n", "\n", "\r", " ", "\"q,r\"", "3.5", "word", "\x1a",
                          "-7", "\t", "&H1F"};
  uint32_t mark = string_mark();
  for (int round = 0; round < 30; round++) {
    // Write: OUTPUT or APPEND, random pieces with random flags.
    OpenMode mode = round % 3 == 0 ? OPEN_OUTPUT : OPEN_APPEND;
    open("a", mode, 1);
    open("b", mode, 2);
    open("b", OPEN_INPUT, 3);  // a reader of b: b goes straight to the system
    int items = pick(0, 400);
    for (int i = 0; i < items; i++) {
      std::string text;
      for (int k = pick(0, 4); k > 0; k--) text += pieces[pick(0, 12)];
      // A space follows in 1 of 4 items, a zone in 1 of 4, and a line end in 1 of 3.
      uint8_t space = pick(0, 3) == 0, zone = pick(0, 3) == 0, end = pick(0, 2) == 0;
      PRINT_FILE(1, lit(text), space, zone, end);
      PRINT_FILE(2, lit(text), space, zone, end);
      ASSERT_EQ(error(), 0);
    }
    CLOSE(0, 0);
    ASSERT_EQ(read_file("a"), read_file("b")) << "round " << round;
    // Read back with a random mix of INPUT #, LINE INPUT #, INPUT$, EOF, SEEK.
    open("a", OPEN_INPUT, 1);
    open("b", OPEN_INPUT, 2);
    open("b", OPEN_INPUT, 3);
    RtString* x = var();
    RtString* y = var();
    for (int i = 0; i < 600; i++) {
      int op = pick(0, 9);
      if (op < 3) {
        LINE_INPUT_FILE(1, x);
        // The error of the read from a is kept so it can be compared with the error of the same
        // read from b.
        int ea = error();
        LINE_INPUT_FILE(2, y);
        ASSERT_EQ(ea, error());
        ASSERT_EQ(str(x), str(y));
      } else if (op < 5) {
        INPUT_FILE(1, x, TYPE_STRING);
        int ea = error();
        INPUT_FILE(2, y, TYPE_STRING);
        ASSERT_EQ(ea, error());
        ASSERT_EQ(str(x), str(y));
      } else if (op < 7) {
        double u = 0, v = 0;
        INPUT_FILE(1, &u, TYPE_DOUBLE);
        int ea = error();
        INPUT_FILE(2, &v, TYPE_DOUBLE);
        ASSERT_EQ(ea, error());
        ASSERT_EQ(u, v);
      } else if (op < 8) {
        int n = pick(0, 20);
        RtString* p = INPUT_STRING(n, 1, 1);
        int ea = error();
        RtString* q = INPUT_STRING(n, 2, 1);
        ASSERT_EQ(ea, error());
        ASSERT_EQ(str(p), str(q));
      } else if (op < 9) {
        // SEEK goes from 1 to two bytes past the end of b, so reads past the end are tried too.
        // For op 9 nothing is done, but the positions are still compared.
        int64_t to = pick(1, int(LOF(2)) + 2);
        SEEK(1, to);
        SEEK(2, to);
      }
      ASSERT_EQ(file_tell(file_number_record(1)), file_tell(file_number_record(2)))
          << "round " << round << " op " << op;
      ASSERT_EQ(EOF_FUNCTION(1), EOF_FUNCTION(2)) << "round " << round << " op " << op;
      ASSERT_EQ(LOC(1), LOC(2));
      string_cleanup(mark, 0);
    }
    CLOSE(0, 0);
  }
}
