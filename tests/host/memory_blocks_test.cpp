// Memory blocks held by number: values through them, the checks of their offsets, numbers
// never given and numbers freed (also after their slot serves a newer block), fills, copies
// and image pixels.
#include <gtest/gtest.h>

#include <cstdint>

#include "frame/error_codes.h"
#include "frame/flags.h"
#include "host/memory.h"
#include "run/program.h"
#include "screen/screen.h"
#include "support/take_error.h"

namespace {

// Each test starts from a reset runtime and leaves an empty block table and reset flags behind.
struct MemoryBlocksTest : ::testing::Test {
  void SetUp() override { runtime_reset(); }
  void TearDown() override {
    memory_reset();
    flags_reset();
  }
};

TEST_F(MemoryBlocksTest, ValuesGoInAndComeOut) {
  int32_t b = mem_block_new(24);
  ASSERT_GT(b, 0);
  // -1 means the block exists.
  EXPECT_EQ(mem_block_exists(b), -1);
  EXPECT_EQ(mem_block_size(b), 24);
  mem_block_set_byte(b, 0, 300);  // the low 8 bits
  mem_block_set_integer(b, 1, -2);
  // The values sit back to back at offsets 1, 3, 7 and 11, ending at byte 19 of 24.
  mem_block_set_long(b, 3, -100000);
  mem_block_set_single(b, 7, 1.5f);
  mem_block_set_double(b, 11, -0.25);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(mem_block_byte(b, 0), 44);
  EXPECT_EQ(mem_block_byte(b, 1), 0xFE);  // the INTEGER's low byte, little-endian
  EXPECT_EQ(mem_block_integer(b, 1), -2);
  EXPECT_EQ(mem_block_long(b, 3), -100000);
  EXPECT_EQ(mem_block_single(b, 7), 1.5f);
  EXPECT_EQ(mem_block_double(b, 11), -0.25);
  EXPECT_EQ(take_error(), 0);
  mem_block_free(b);
  EXPECT_EQ(take_error(), 0);
}

TEST_F(MemoryBlocksTest, OffsetsOutsideTheBlockAreRefused) {
  int32_t b = mem_block_new(8);
  mem_block_set_double(b, 0, 2.0);
  struct Case {
    int64_t at;
    int bytes;  // read as BYTE 1, LONG 4, DOUBLE 8
  } cases[] = {{8, 1}, {-1, 1}, {5, 4}, {1, 8}, {INT64_MIN, 1}, {INT64_MAX, 4}};
  for (const Case& c : cases) {
    double v = c.bytes == 1 ? mem_block_byte(b, c.at) : c.bytes == 4 ? mem_block_long(b, c.at) : mem_block_double(b, c.at);
    EXPECT_EQ(take_error(), ERR_MEM_OUT_OF_RANGE) << c.at;
    EXPECT_EQ(v, 0) << c.at;
    // The write is an 8-byte double, so every remaining offset is also out of range for it.
    if (c.bytes == 8) continue;
    mem_block_set_double(b, c.at, -1);
    EXPECT_EQ(take_error(), ERR_MEM_OUT_OF_RANGE) << c.at;
  }
  EXPECT_EQ(mem_block_double(b, 0), 2.0);  // no refused write reached the block
  // Bytes 4 to 8 end one past the 8-byte block.
  mem_block_fill(b, 4, 5, 1);
  EXPECT_EQ(take_error(), ERR_MEM_OUT_OF_RANGE);
  EXPECT_EQ(mem_block_new(-1), 0);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
}

TEST_F(MemoryBlocksTest, NumbersNeverGivenAndNumbersFreed) {
  int32_t old_block = mem_block_new(4);
  mem_block_free(old_block);
  EXPECT_EQ(take_error(), 0);
  // The slot is reused under a new number, so the old number must report freed rather than reach
  // this block.
  int32_t newer = mem_block_new(4);  // takes the freed slot
  EXPECT_NE(newer, old_block);
  mem_block_set_long(newer, 0, 7);
  struct Case {
    int32_t block;
    int use_error, free_error;
  } cases[] = {
      {0, ERR_MEM_NOT_INITIALIZED, ERR_MEM_NOT_INITIALIZED},
      {-5, ERR_MEM_NOT_INITIALIZED, ERR_MEM_NOT_INITIALIZED},
      {newer + 1, ERR_MEM_NOT_INITIALIZED, ERR_MEM_NOT_INITIALIZED},
      {newer + (1 << 16), ERR_MEM_NOT_INITIALIZED, ERR_MEM_NOT_INITIALIZED},
      {old_block, ERR_MEM_FREED, ERR_MEM_ALREADY_FREED},
  };
  for (const Case& c : cases) {
    // For any bad number, exists answers 0 without raising an error.
    EXPECT_EQ(mem_block_exists(c.block), 0) << c.block;
    EXPECT_EQ(take_error(), 0) << c.block;
    EXPECT_EQ(mem_block_long(c.block, 0), 0) << c.block;
    EXPECT_EQ(take_error(), c.use_error) << c.block;
    mem_block_set_byte(c.block, 0, 1);
    EXPECT_EQ(take_error(), c.use_error) << c.block;
    EXPECT_EQ(mem_block_size(c.block), 0) << c.block;
    EXPECT_EQ(take_error(), c.use_error) << c.block;
    mem_block_free(c.block);
    EXPECT_EQ(take_error(), c.free_error) << c.block;
  }
  // The newer block was touched by none of them.
  EXPECT_EQ(mem_block_long(newer, 0), 7);
  EXPECT_EQ(mem_block_exists(newer), -1);
}

TEST_F(MemoryBlocksTest, AFullTableIsOutOfMemoryUntilABlockGoes) {
  int32_t first = mem_block_new(0);
  // first plus 65534 more fill the table with 65535 blocks.
  for (int i = 1; i < 65535; i++) ASSERT_GT(mem_block_new(0), 0) << i;
  EXPECT_EQ(mem_block_new(16), 0);  // its bytes are given back, not held by any number
  EXPECT_EQ(take_error(), ERR_OUT_OF_MEMORY);
  mem_block_free(first);
  int32_t again = mem_block_new(16);
  EXPECT_GT(again, 0);
  EXPECT_NE(again, first);
  EXPECT_EQ(take_error(), 0);
}

TEST_F(MemoryBlocksTest, FillAndCopy) {
  int32_t a = mem_block_new(8);
  int32_t b = mem_block_new(8);
  mem_block_fill(a, 0, 8, 0xAB);
  mem_block_fill(b, 0, 8, 0);
  mem_block_set_byte(a, 3, 1);
  mem_block_copy(a, 2, 4, b, 4);
  EXPECT_EQ(take_error(), 0);
  // b is all zeros, and bytes 2..5 of a (AB, 1, AB, AB) land at b[4..7].
  int32_t expected[8] = {0, 0, 0, 0, 0xAB, 1, 0xAB, 0xAB};
  for (int i = 0; i < 8; i++) EXPECT_EQ(mem_block_byte(b, i), expected[i]) << i;
  // Errors name the side that is wrong.
  int32_t freed = mem_block_new(8);
  mem_block_free(freed);
  struct Case {
    int32_t from, to;
    int64_t from_at, length;
    int error;
  } cases[] = {
      {0, b, 0, 1, ERR_MEM_SOURCE_NOT_INITIALIZED}, {a, 0, 0, 1, ERR_MEM_DEST_NOT_INITIALIZED},
      {freed, b, 0, 1, ERR_MEM_SOURCE_FREED},       {a, freed, 0, 1, ERR_MEM_DEST_FREED},
      {a, b, 6, 4, ERR_MEM_SOURCE_OUT_OF_RANGE},    {a, b, 0, -1, ERR_MEM_INVALID_SIZE},
  };
  for (const Case& c : cases) {
    // Each case has exactly one wrong side or argument, and the error code names it.
    mem_block_copy(c.from, c.from_at, c.length, c.to, 0);
    EXPECT_EQ(take_error(), c.error) << c.from << " " << c.to;
  }
}

TEST_F(MemoryBlocksTest, ImagePixelsAndTheirEnd) {
  int32_t h = image_create(20, 10, 32, IMAGE_MODE_GIVEN);
  int32_t b = mem_block_image(h, IMAGE_GIVEN);
  // 20 * 10 pixels of 4 bytes.
  EXPECT_EQ(mem_block_size(b), 20 * 10 * 4);
  mem_block_set_long(b, 4, int32_t(0xFF102030));
  EXPECT_EQ(take_error(), 0);
  // Freeing the image ends its block number too.
  image_free(h, IMAGE_GIVEN);
  EXPECT_EQ(mem_block_exists(b), 0);
  EXPECT_EQ(mem_block_long(b, 4), 0);
  EXPECT_EQ(take_error(), ERR_MEM_FREED);
  // Its number is given up all the same.
  mem_block_free(b);
  EXPECT_EQ(take_error(), ERR_MEM_ALREADY_FREED);
  mem_block_free(b);
  EXPECT_EQ(take_error(), ERR_MEM_ALREADY_FREED);
}

}  // namespace
