// DATA and READ: items as numbers and strings, RESTORE, the end of the data, bad items.
#include <gtest/gtest.h>

#include <cstring>

#include "frame/error_codes.h"
#include "strings/data.h"
#include "strings/string_fixture.h"
#include "support/take_error.h"

namespace {

class DataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_reset();
    data_install(items, int32_t(sizeof items / sizeof items[0]));
  }
  static constexpr RtDataItem item(const char* text) {
    return {text, int32_t(std::char_traits<char>::length(text))};
  }
  static inline const RtDataItem items[] = {item("1"), item("hello, world"), item("-2.5E3"),
                                            item(""), item("&HFFFF"), item("&O17")};
};

TEST_F(DataTest, ReadsInOrderAndRestores) {
  EXPECT_EQ(READ_number(), 1);
  EXPECT_EQ(str(READ_string()), "hello, world");
  EXPECT_EQ(READ_number(), -2500);
  EXPECT_EQ(READ_number(), 0);  // an empty item is 0 for a number
  EXPECT_EQ(READ_number(), -1);  // &HFFFF is an INTEGER, as in program text
  EXPECT_EQ(READ_number(), 15);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(READ_number(), 0);
  EXPECT_EQ(take_error(), ERR_OUT_OF_DATA);
  RESTORE(2);
  EXPECT_EQ(str(READ_string()), "-2.5E3");  // any item reads as a string
  RESTORE(0);
  EXPECT_EQ(str(READ_string()), "1");
  RESTORE(-1);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  RESTORE(6);  // just past the end: the next READ is out of data
  READ_string();
  EXPECT_EQ(take_error(), ERR_OUT_OF_DATA);
}

TEST_F(DataTest, NumberItems) {
  struct Case {
    const char* text;
    double value;
    int error;
  } cases[] = {
      {"  42  ", 42, 0},     {"+7", 7, 0},           {".5", 0.5, 0},     {"5.", 5, 0},
      {"1D3", 1000, 0},      {"1e-2", 0.01, 0},      {"1E", 1, 0},       {"-0", 0, 0},
      {"1E-400", 0, 0},      {"1E400", 0, ERR_OVERFLOW}, {"abc", 0, ERR_TYPE_MISMATCH},
      {"1 2", 0, ERR_TYPE_MISMATCH}, {"1.2.3", 0, ERR_TYPE_MISMATCH}, {"-", 0, ERR_TYPE_MISMATCH},
      {"&H", 0, ERR_TYPE_MISMATCH},  {"&HFFFFFFFF", -1, 0}, {"&H10000", 65536, 0},
      {"&HFFFFFFFFFFFFFFFFF", 0, ERR_OVERFLOW},
  };
  for (const Case& c : cases) {
    RtDataItem one = item(c.text);
    data_install(&one, 1);
    EXPECT_EQ(READ_number(), c.value) << c.text;
    EXPECT_EQ(take_error(), c.error) << c.text;
  }
}

}  // namespace
