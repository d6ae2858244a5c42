// The file statements over real files in a temporary directory.
#include <sys/stat.h>

#include <cstring>

#include "file_fixture.h"
#include "frame/error_codes.h"
#include "frame/flags.h"
#include "frame/type_words.h"
#include "input/keyboard.h"

using FileStatements = FileTest;

TEST_F(FileStatements, OpenErrors) {
  write_file("there", "x");
  struct Case {
    const char* what;
    std::string name;
    int mode, n;
    int64_t len;
    int error;
  } cases[] = {
      {"missing file for input", "nothing", 3, 1, -1, 53},
      {"missing directory", "nodir/x", 3, 1, -1, 76},
      {"missing directory, output", "nodir\\x", 4, 1, -1, 76},
      {"LEN = 0", "there", 1, 1, 0, 5},
      {"LEN negative", "there", 1, 1, -5, 5},
      {"AS #0", "there", 3, 0, -1, 52},
      {"a directory", ".", 3, 1, -1, 70},
      {"bad serial parameters", "COM1:9600,X", 1, 1, -1, 64},
      {"serial port 256", "COM256:", 1, 1, -1, 64},
  };
  for (const Case& c : cases) {
    OPEN(lit(c.name), c.mode, 0, 0, c.n, c.len, c.len != -1);
    EXPECT_EQ(error(), c.error) << c.what;
    EXPECT_EQ(FREEFILE(), 1) << c.what;
  }
  open("there", 3, 1);
  open("there", 3, 1);
  EXPECT_EQ(error(), ERR_FILE_ALREADY_OPEN);
  // The short form: the first letter in either case, anything else is a bad mode.
  OPEN_SHORT(lit("r"), 2, lit("there"), 0, 0);
  EXPECT_EQ(error(), 0);
  OPEN_SHORT(lit("X"), 3, lit("there"), 0, 0);
  EXPECT_EQ(error(), ERR_BAD_FILE_MODE);
  OPEN_SHORT(lit(""), 3, lit("there"), 0, 0);
  EXPECT_EQ(error(), ERR_BAD_FILE_MODE);
  EXPECT_EQ(LOF(2), 1);
}

TEST_F(FileStatements, FreefileAndClose) {
  EXPECT_EQ(FREEFILE(), 1);
  open("a", 4, 1);
  open("b", 4, 3);
  EXPECT_EQ(FREEFILE(), 2);
  CLOSE(1, 1);
  CLOSE(7, 1);  // not open: no error
  EXPECT_EQ(error(), 0);
  EXPECT_EQ(FREEFILE(), 1);
  CLOSE(0, 0);
  EXPECT_EQ(FREEFILE(), 1);
  PRINT_FILE(3, lit("x"), 0, 0, 1);
  EXPECT_EQ(error(), ERR_BAD_FILE_NAME_OR_NUMBER);
  EOF_FUNCTION(2000000000);  // a huge number is simply not open
  EXPECT_EQ(error(), ERR_BAD_FILE_NAME_OR_NUMBER);
  CLOSE(2000000000, 1);
  EXPECT_EQ(error(), 0);
  EXPECT_EQ(FREEFILE(), 1);
}

TEST_F(FileStatements, OutputTruncatesAppendKeeps) {
  write_file("f", "old contents");
  open("f", 5, 1);
  PRINT_FILE(1, lit("more"), 0, 0, 0);
  CLOSE(1, 1);
  EXPECT_EQ(read_file("f"), "old contentsmore");
  open("f", 4, 1);
  CLOSE(1, 1);
  EXPECT_EQ(read_file("f"), "");
}

TEST_F(FileStatements, PrintZonesAndColumns) {
  open("p", 4, 1);
  PRINT_FILE(1, lit("A"), 0, 1, 0);               // A and 13 spaces: next item in column 15
  PRINT_FILE(1, lit("B"), 0, 0, 1);
  PRINT_FILE(1, lit("ABCDEFGHIJKLMN"), 0, 1, 0);  // 14 bytes: 14 spaces, next in column 29
  PRINT_FILE(1, lit("C"), 1, 0, 1);               // the space flag: one space
  PRINT_FILE(1, lit("x\ry"), 0, 1, 1);            // a carriage return restarts the column
  CLOSE(1, 1);
  EXPECT_EQ(read_file("p"), "A" + std::string(13, ' ') + "B\r\n" + "ABCDEFGHIJKLMN" +
                                std::string(14, ' ') + "C \r\n" + "x\ry" + std::string(13, ' ') +
                                "\r\n");
  open("p", 3, 1);
  PRINT_FILE(1, lit("x"), 0, 0, 0);
  EXPECT_EQ(error(), ERR_BAD_FILE_MODE);
}

TEST_F(FileStatements, LineInputLineEnds) {
  write_file("t", std::string("one\r\ntwo\n\rthree\rfour\nlast") + "\x1a" + "hidden");
  open("t", 3, 1);
  RtString* line = var();
  std::vector<std::string> got;
  while (!EOF_FUNCTION(1)) {
    LINE_INPUT_FILE(1, line);
    ASSERT_EQ(error(), 0);
    got.push_back(str(line));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "three", "four", "last"}));
  LINE_INPUT_FILE(1, line);
  EXPECT_EQ(error(), ERR_INPUT_PAST_END);
  EXPECT_EQ(str(line), "");
}

TEST_F(FileStatements, EofAndChr26) {
  write_file("z", "\x1a" "abc");
  open("z", 3, 1);
  EXPECT_EQ(EOF_FUNCTION(1), -1);  // first byte 26: at the end at once
  CLOSE(1, 1);
  // A file that ends with 26 after its last line end: the usual loop reads it cleanly.
  write_file("n", "1,2\r\n3\r\n\x1a");
  open("n", 3, 1);
  std::vector<double> values;
  while (!EOF_FUNCTION(1)) {
    double x = -1;
    INPUT_FILE(1, &x, TYPE_DOUBLE);
    ASSERT_EQ(error(), 0);
    values.push_back(x);
  }
  EXPECT_EQ(values, (std::vector<double>{1, 2, 3}));
  // Other modes: EOF follows the last read.
  write_file("b", "12345");
  open("b", 2, 2);
  char buf[4];
  GET_BYTES(2, 3, 1, buf, 3);
  EXPECT_EQ(EOF_FUNCTION(2), 0);
  GET_BYTES(2, 4, 1, buf, 4);  // past the end: zero bytes, no error
  EXPECT_EQ(error(), 0);
  EXPECT_EQ(std::string(buf, 4), std::string("45\0\0", 4));
  EXPECT_EQ(EOF_FUNCTION(2), -1);
}

TEST_F(FileStatements, InputStrings) {
  write_file("s", "12,\"a,b\",3\r\n  padded  \t,\"quoted\" junk,last");
  open("s", 3, 1);
  RtString* v = var();
  std::vector<std::string> got;
  for (int i = 0; i < 6; i++) {
    INPUT_FILE(1, v, TYPE_STRING);
    ASSERT_EQ(error(), 0);
    got.push_back(str(v));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"12", "a,b", "3", "padded", "quoted", "last"}));
  INPUT_FILE(1, v, TYPE_STRING);
  EXPECT_EQ(error(), ERR_INPUT_PAST_END);
}

TEST_F(FileStatements, InputNumbers) {
  struct Case {
    const char* text;
    int32_t type;
    double value;  // expected, when error is 0
    int error;
  } cases[] = {
      {"12", TYPE_INTEGER, 12, 0},
      {"-32768", TYPE_INTEGER, -32768, 0},
      {"32768", TYPE_INTEGER, 0, 6},
      {"2.5", TYPE_INTEGER, 2, 0},  // ties to even
      {"3.5", TYPE_INTEGER, 4, 0},
      {"-0.5", TYPE_LONG, 0, 0},
      {"&HFF", TYPE_INTEGER, 255, 0},
      {"&HFFFF", TYPE_INTEGER, 0, 6},  // must fit like a decimal value
      {"&o17", TYPE_LONG, 15, 0},
      {"&H10000000000000000", TYPE_INTEGER64, 0, 6},
      {"255", TYPE_BYTE | TYPE_UNSIGNED, 255, 0},
      {"256", TYPE_BYTE | TYPE_UNSIGNED, 0, 6},
      {"-1", TYPE_LONG | TYPE_UNSIGNED, 0, 6},
      {"1.5E3", TYPE_SINGLE, 1500, 0},
      {"1D3", TYPE_DOUBLE, 1000, 0},
      {"+.25", TYPE_DOUBLE, 0.25, 0},
      {"000123.4500", TYPE_DOUBLE, 123.45, 0},
      {"3.402823466E+38", TYPE_SINGLE, 3.402823466E+38, 0},
      {"3.5E38", TYPE_SINGLE, 0, 6},
      {"1.7976931348623157E308", TYPE_DOUBLE, 1.7976931348623157E308, 0},
      {"1.7976931348623158E308", TYPE_DOUBLE, 0, 6},
      {"1E400", TYPE_DOUBLE, 0, 6},
      {"1E-400", TYPE_DOUBLE, 0, 0},
      {"1E0000000000000000001", TYPE_DOUBLE, 10, 0},  // the exponent's leading zeros
      {"1E1234567890123456789", TYPE_DOUBLE, 0, 6},   // 19 exponent digits
      {"abc", TYPE_DOUBLE, 0, 0},  // no digits: 0
      {"", TYPE_DOUBLE, 0, 62},
      {"5", TYPE_BIT_FIELD | 3, 0, 5},  // no bit position: refused
      {"5", 24, 0, 5},                  // no such integer size
  };
  for (const Case& c : cases) {
    write_file("n", c.text);
    open("n", 3, 1);
    double value = -99;
    uint8_t storage[16] = {};
    std::memset(storage, 0x5A, sizeof storage);
    INPUT_FILE(1, storage, c.type);
    int e = error();
    EXPECT_EQ(e, c.error) << c.text;
    if (e == 0) {
      int bits = type_size_bits(c.type);
      bool u = type_is_unsigned(c.type);
      if (type_is_float(c.type)) {
        value = bits == 32 ? double(*reinterpret_cast<float*>(storage))
                           : *reinterpret_cast<double*>(storage);
        if (bits == 32) EXPECT_EQ(float(value), float(c.value)) << c.text;
        else EXPECT_EQ(value, c.value) << c.text;
      } else {
        int64_t v = bits == 8    ? (u ? storage[0] : int8_t(storage[0]))
                    : bits == 16 ? int64_t(*reinterpret_cast<int16_t*>(storage))
                    : bits == 32 ? int64_t(*reinterpret_cast<int32_t*>(storage))
                                 : *reinterpret_cast<int64_t*>(storage);
        EXPECT_EQ(v, int64_t(c.value)) << c.text;
      }
    } else if (e == 6) {
      EXPECT_EQ(storage[0], 0x5A) << c.text << ": the variable stays unchanged";
    }
    CLOSE(1, 1);
  }
  // 256 significant digits are read; one more is an overflow (leading zeros do not count).
  for (int digits : {256, 257}) {
    write_file("n", "000" + std::string(size_t(digits), '1') + "E-250,7");
    open("n", 3, 1);
    double x = 0;
    INPUT_FILE(1, &x, TYPE_DOUBLE);
    EXPECT_EQ(error(), digits == 256 ? 0 : 6) << digits;
    INPUT_FILE(1, &x, TYPE_DOUBLE);  // the field was skipped whole either way
    EXPECT_EQ(x, 7) << digits;
    CLOSE(1, 1);
  }
  // 64-bit targets at their limits.
  write_file("n", "9223372036854775807,-9223372036854775808,9223372036854775808,"
                  "18446744073709551615,18446744073709551616");
  open("n", 3, 1);
  int64_t s = 0;
  uint64_t u = 0;
  INPUT_FILE(1, &s, TYPE_INTEGER64);
  EXPECT_EQ(s, INT64_MAX);
  INPUT_FILE(1, &s, TYPE_INTEGER64);
  EXPECT_EQ(s, INT64_MIN);
  INPUT_FILE(1, &s, TYPE_INTEGER64);
  EXPECT_EQ(error(), ERR_OVERFLOW);
  INPUT_FILE(1, &u, TYPE_INTEGER64 | TYPE_UNSIGNED);
  EXPECT_EQ(u, UINT64_MAX);
  INPUT_FILE(1, &u, TYPE_INTEGER64 | TYPE_UNSIGNED);
  EXPECT_EQ(error(), ERR_OVERFLOW);
}

TEST_F(FileStatements, InputNumberFieldEnds) {
  // Fields end at a comma or line end; a space and then another byte starts the next field.
  write_file("n", "  1 2,3x,4\r\n5\n\r6 ,7");
  open("n", 3, 1);
  std::vector<int32_t> got;
  for (int i = 0; i < 7; i++) {
    int32_t v = -1;
    INPUT_FILE(1, &v, TYPE_LONG);
    ASSERT_EQ(error(), 0);
    got.push_back(v);
  }
  EXPECT_EQ(got, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(EOF_FUNCTION(1), -1);
}

TEST_F(FileStatements, RandomRecordsAndPositions) {
  open("r", 1, 1, 10);
  int32_t value = 0x04030201;
  PUT_BYTES(1, 2, 1, &value, 4);  // record 2: bytes 10-13, position after the record
  EXPECT_EQ(error(), 0);
  EXPECT_EQ(SEEK_FUNCTION(1), 3);
  EXPECT_EQ(LOC(1), 3);
  PUT_BYTES(1, 0, 0, &value, 11);
  EXPECT_EQ(error(), ERR_BAD_RECORD_LENGTH);
  PUT_BYTES(1, 0, 1, &value, 4);
  EXPECT_EQ(error(), ERR_BAD_RECORD_NUMBER);
  CLOSE(1, 1);
  std::string bytes = read_file("r");
  ASSERT_EQ(bytes.size(), 14u);
  EXPECT_EQ(bytes.substr(10), "\x01\x02\x03\x04");

  write_file("i", std::string(300, 'x'));
  open("i", 3, 1);
  RtString* s = INPUT_STRING(200, 1, 1);
  EXPECT_EQ(s->len, 200);
  EXPECT_EQ(LOC(1), 2);
  EXPECT_EQ(SEEK_FUNCTION(1), 201);
  INPUT_STRING(101, 1, 1);
  EXPECT_EQ(error(), ERR_INPUT_PAST_END);
  open("r", 4, 2);
  INPUT_STRING(1, 2, 1);
  EXPECT_EQ(error(), ERR_INPUT_PAST_END);  // INPUT$ of an output file
  SEEK(1, 0);
  EXPECT_EQ(error(), ERR_BAD_RECORD_NUMBER);
}

TEST_F(FileStatements, StringsInRandomAndBinaryFiles) {
  open("s", 1, 1, 40000);
  RtString* longer = lit(std::string(33000, 'q'));
  RtString* shorter = lit("hello");
  PUT_STRING(1, 1, 1, shorter);
  PUT_STRING(1, 2, 1, longer);
  PUT_STRING(1, 3, 1, lit(std::string(39999, 'z')));  // 8-byte prefix + bytes > the record
  EXPECT_EQ(error(), ERR_BAD_RECORD_LENGTH);
  RtString* v = var();
  GET_STRING(1, 2, 1, v);
  EXPECT_EQ(str(v), std::string(33000, 'q'));
  GET_STRING(1, 1, 1, v);
  EXPECT_EQ(str(v), "hello");
  GET_STRING(1, 3, 1, v);  // the very end of the file: empty
  EXPECT_EQ(error(), 0);
  EXPECT_EQ(str(v), "");
  CLOSE(1, 1);
  std::string bytes = read_file("s");
  EXPECT_EQ(bytes.substr(0, 7), std::string("\x05\x00hello", 7));
  // 33000 = 0x80E8: low 15 bits 0x00E8 with bit 15 set, then 33000 >> 15 = 1.
  EXPECT_EQ(bytes.substr(40000, 8), std::string("\xE8\x80\x01\x00\x00\x00\x00\x00", 8));

  // A length that the record cannot hold: 59, and the position goes back to that record.
  write_file("bad", std::string("\xFF\x7F", 2) + std::string(8, 'a'));
  open("bad", 1, 1, 10);
  GET_STRING(1, 1, 1, v);
  EXPECT_EQ(error(), ERR_BAD_RECORD_LENGTH);
  EXPECT_EQ(SEEK_FUNCTION(1), 1);
  CLOSE(1, 1);

  write_file("b", "abcdef");
  open("b", 2, 1);
  RtString* three = lit("123");
  RtString* target = var();
  string_assign(target, three);
  GET_STRING(1, 2, 1, target);  // BINARY: LEN of the current contents
  EXPECT_EQ(str(target), "bcd");
  PUT_STRING(1, 6, 1, lit("XYZ"));
  CLOSE(1, 1);
  EXPECT_EQ(read_file("b"), "abcdeXYZ");
}

TEST_F(FileStatements, BinaryShortReadFillsZeros) {
  write_file("h", std::string(100, 'h'));
  open("h", 2, 1);
  char buf[10];
  std::memset(buf, 'x', sizeof buf);
  GET_BYTES(1, 96, 1, buf, 10);  // byte 96 = offset 95
  EXPECT_EQ(error(), 0);
  EXPECT_EQ(std::string(buf, 10), std::string("hhhhh\0\0\0\0\0", 10));
  EXPECT_EQ(LOC(1), 100);
  EXPECT_EQ(EOF_FUNCTION(1), -1);
  RtString* s = INPUT_STRING(10, 1, 1);  // BINARY INPUT$: a short read is no error
  EXPECT_EQ(error(), 0);
  EXPECT_EQ(s->len, 0);
  SEEK(1, 98);
  EXPECT_EQ(str(INPUT_STRING(10, 1, 1)), "hhh");
}

TEST_F(FileStatements, Kill) {
  for (const char* n : {"a1.txt", "a2.txt", "b1.txt", "a[1].dat"}) write_file(n, "x");
  std::filesystem::create_directory("a3.txt");
  std::filesystem::create_directory("sub");
  write_file("sub/a9.txt", "x");
  KILL(lit("a?.txt"));
  EXPECT_EQ(error(), 0);
  EXPECT_FALSE(std::filesystem::exists("a1.txt"));
  EXPECT_FALSE(std::filesystem::exists("a2.txt"));
  EXPECT_TRUE(std::filesystem::exists("a3.txt"));  // a directory is never deleted
  EXPECT_TRUE(std::filesystem::exists("b1.txt"));
  KILL(lit("a[1].dat"));  // brackets are ordinary bytes
  EXPECT_EQ(error(), 0);
  EXPECT_FALSE(std::filesystem::exists("a[1].dat"));
  KILL(lit("sub\\*.txt"));
  EXPECT_EQ(error(), 0);
  EXPECT_FALSE(std::filesystem::exists("sub/a9.txt"));
  KILL(lit("nothing*"));
  EXPECT_EQ(error(), ERR_FILE_NOT_FOUND);
  KILL(lit("a3.txt"));  // only a directory matches
  EXPECT_EQ(error(), ERR_FILE_NOT_FOUND);
  open("b1.txt", 3, 1);
  KILL(lit("b*"));  // open in this program
  EXPECT_EQ(error(), ERR_FILE_ALREADY_OPEN);
  EXPECT_TRUE(std::filesystem::exists("b1.txt"));
  CLOSE(1, 1);
  if (geteuid() != 0) {
    write_file("sub/locked", "x");
    chmod("sub", 0500);
    KILL(lit("sub/locked"));
    EXPECT_EQ(error(), ERR_FILE_ALREADY_OPEN);
    chmod("sub", 0700);
  }
}

TEST_F(FileStatements, ErrorsLeaveEverythingAlone) {
  open("x", 4, 1);
  pending_error.store(ERR_ILLEGAL_FUNCTION_CALL);
  PRINT_FILE(1, lit("ignored"), 0, 0, 1);
  CLOSE(1, 1);
  OPEN(lit("y"), 4, 0, 0, 2, 0, 0);
  EXPECT_EQ(error(), ERR_ILLEGAL_FUNCTION_CALL);
  EXPECT_EQ(FREEFILE(), 2);  // #1 still open
  CLOSE(1, 1);
  EXPECT_EQ(read_file("x"), "");
  EXPECT_FALSE(std::filesystem::exists("y"));
}

TEST_F(FileStatements, InputStringFromKeyboard) {
  keyboard_reset();
  on_char_key('a', true, 0);
  on_char_key('a', false, 0);
  on_special_key(101, true);  // Up: a two-byte key gives its 0 byte
  on_special_key(101, false);
  on_char_key('b', true, 0);
  on_char_key('b', false, 0);
  EXPECT_EQ(str(INPUT_STRING(3, 0, 0)), std::string("a\0b", 3));
  EXPECT_EQ(str(INPUT_STRING(0, 0, 0)), "");
  INPUT_STRING(-1, 0, 0);
  EXPECT_EQ(error(), ERR_BAD_FILE_NAME_OR_NUMBER);
  shutting_down.store(1);  // the shutdown ends the wait with what has come
  EXPECT_EQ(str(INPUT_STRING(2, 0, 0)), "");
  shutting_down.store(0);
}
