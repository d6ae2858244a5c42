// The forms translated programs use beyond hand-written modules: VARPTR$ references that
// DRAW follows, record string fields, DEF SEG with PEEK and POKE, fixed-length strings.
#include <cstring>
#include <string>

#include "frame/error_codes.h"
#include "frame/lowmem.h"
#include "graphics/pixel_fixture.h"
#include "run/basic_program.h"

namespace {

struct BasicForms : PixelTest {
  static RtString* str(const std::string& s) { return string_from_bytes(s.data(), int32_t(s.size())); }
  static std::string text(RtString* s) { return std::string(reinterpret_cast<char*>(s->text), size_t(s->len)); }
  static void draw_from(float x, float y, RtString* commands) {
    write_page->gfx_x = x;
    write_page->gfx_y = y;
    DRAW(commands);
  }
};

// The reference names a copy of the value, so DRAW reads what the variable held when
// VARPTR$ ran, for each numeric type and for an X string.
TEST_F(BasicForms, DrawFollowsVariableReferences) {
  struct Case {
    const char* name;
    RtString* (*commands)();
  };
  const Case cases[] = {
      {"INTEGER", [] { return string_concat(str("R="), variable_text(int16_t(6))); }},
      {"LONG", [] { return string_concat(str("R="), variable_text(int32_t(6))); }},
      {"SINGLE", [] { return string_concat(str("R="), variable_text(6.0f)); }},
      {"DOUBLE", [] { return string_concat(str("R="), variable_text(6.0)); }},
      {"X string", [] { return string_concat(str("X"), variable_text(str("R3R3"))); }},
  };
  for (const Case& c : cases) {
    screen(13);
    uint32_t mark = string_mark();
    draw_from(10, 10, c.commands());
    string_cleanup(mark, 0);
    EXPECT_EQ(take_error(), 0) << c.name;
    EXPECT_NE(pix(16, 10), 0u) << c.name;
    EXPECT_EQ(pix(17, 10), 0u) << c.name;
    EXPECT_FLOAT_EQ(write_page->gfx_x, 16.0f) << c.name;
  }
}

// Each reference has bytes of its own: two in one statement do not overwrite each other,
// and a long run of such statements (the segment filled and compacted many times over)
// leaves no low descriptors behind.
TEST_F(BasicForms, ReferencesInOneStatementStayApart) {
  screen(13);
  uint32_t mark = string_mark();
  RtString* across = variable_text(int16_t(4));
  RtString* down = variable_text(int16_t(7));
  draw_from(20, 20, string_concat(string_concat(str("R="), across), string_concat(str("D="), down)));
  EXPECT_EQ(take_error(), 0);
  EXPECT_FLOAT_EQ(write_page->gfx_x, 24.0f);
  EXPECT_FLOAT_EQ(write_page->gfx_y, 27.0f);
  string_cleanup(mark, 0);
  auto value_at = [](RtString* reference) {
    size_t offset = size_t(reference->text[1] | reference->text[2] << 8);
    int16_t v;
    std::memcpy(&v, low_memory + 0x500 + offset, 2);
    return v;
  };
  uint32_t low_top = string_low_top();
  for (int i = 0; i < 20000; i++) {  // about ten times the segment's bytes
    uint32_t m = string_mark();
    RtString* first = variable_text(int16_t(i));
    RtString* text = variable_text(str(std::string(size_t(i % 40), 'R')));
    RtString* second = variable_text(int16_t(-i));
    ASSERT_EQ(value_at(first), int16_t(i)) << i;
    ASSERT_EQ(value_at(second), int16_t(-i)) << i;
    size_t descriptor = size_t(text->text[1] | text->text[2] << 8);
    ASSERT_EQ(low_memory[0x500 + descriptor], i % 40) << i;
    string_cleanup(m, 0);
  }
  EXPECT_EQ(string_low_top(), low_top);  // no low descriptors left behind
  EXPECT_EQ(take_error(), 0);
}

// A hole low in the segment and the second reference of a statement too long for the room
// above: a compaction then would slide the first reference's bytes down and write the
// second over the place the first reference names.
TEST_F(BasicForms, AReferenceIsNotMovedByALaterOne) {
  RtString* probe = string_new_low(0, 0);
  uint32_t room = string_low_top() - uint32_t(probe->text - (low_memory + 0x500));
  string_free(probe);
  RtString* hole = string_new_low(1000, 0);
  RtString* above = string_new_low(1, 0);
  string_free(hole);
  uint32_t mark = string_mark();
  RtString* first = variable_text(str(std::string(596, 'a')));          // 600 bytes
  RtString* second = variable_text(str(std::string(room - 1004, 'b')));  // more than is left
  for (RtString* reference : {first, second}) {
    size_t descriptor = size_t(reference->text[1] | reference->text[2] << 8);
    const uint8_t* d = low_memory + 0x500 + descriptor;
    const uint8_t* bytes = low_memory + 0x500 + (d[2] | d[3] << 8);
    EXPECT_EQ(bytes[0], reference == first ? 'a' : 'b');
    EXPECT_EQ(d[0] | d[1] << 8, reference == first ? 596 : int(room - 1004));
  }
  string_cleanup(mark, 0);
  string_free(above);
  EXPECT_EQ(take_error(), 0);
}

TEST_F(BasicForms, RecordStringFieldsPadCutAndJustify) {
  struct Case {
    const char* value;
    bool right;
    const char* field;
  };
  const Case cases[] = {
      {"ab", false, "ab   "}, {"ab", true, "   ab"}, {"abcdefg", false, "abcde"},
      {"abcdefg", true, "abcde"}, {"", true, "     "}, {"abcde", true, "abcde"},
  };
  for (const Case& c : cases) {
    char field[6] = "zzzzz";
    record_string_set(field, 5, str(c.value), c.right);
    EXPECT_EQ(std::string(field, 5), c.field) << c.value << (c.right ? " RSET" : " LSET");
    EXPECT_EQ(field[5], 0);
  }
  const char bytes[4] = {'a', 0, 'b', ' '};
  EXPECT_EQ(text(record_string(bytes, 4)), std::string(bytes, 4));
}

TEST_F(BasicForms, SegmentsAddressLowMemory) {
  basic_def_seg(0x40, 1);
  basic_poke(0xF0, 77);
  EXPECT_EQ(low_memory[0x4F0], 77);
  basic_def_seg(0, 1);
  EXPECT_EQ(basic_peek(0x4F0), 77);
  basic_def_seg(-1, 1);  // the upper half: segment 0xFFFF reaches the top of the image
  basic_poke(-1, 5);     // offset 0xFFFF
  EXPECT_EQ(low_memory[0xFFFF0 + 0xFFFF], 5);
  EXPECT_EQ(take_error(), 0);
  basic_def_seg(0, 0);   // the data segment
  RtString* s = string_new_low(1, 1);
  s->text[0] = 'Q';
  EXPECT_EQ(basic_peek(int32_t(s->text - (low_memory + 0x500))), 'Q');
  struct Bad {
    void (*call)();
    int error;
  };
  const Bad bad[] = {
      {[] { basic_poke(0, 256); }, ERR_ILLEGAL_FUNCTION_CALL},
      {[] { basic_poke(0, -1); }, ERR_ILLEGAL_FUNCTION_CALL},
      {[] { basic_peek(65536); }, ERR_OVERFLOW},
      {[] { basic_peek(-32769); }, ERR_OVERFLOW},
      {[] { basic_def_seg(65536, 1); }, ERR_OVERFLOW},
  };
  for (const Bad& b : bad) {
    b.call();
    EXPECT_EQ(take_error(), b.error);
  }
}

TEST_F(BasicForms, FixedLengthStringsKeepTheirLength) {
  RtString* s = string_local_fixed(4);
  EXPECT_EQ(text(s), "    ");
  string_assign(s, str("ab"));
  EXPECT_EQ(text(s), "ab  ");
  string_assign(s, str("abcdef"));
  EXPECT_EQ(text(s), "abcd");
}

}  // namespace
