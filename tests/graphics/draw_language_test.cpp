// The DRAW language: moves, turns, scale, colour, fill, variable references and X strings,
// the errors of malformed strings, and a randomised run of hostile command strings.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "frame/error_codes.h"
#include "frame/lowmem.h"
#include "pixel_fixture.h"

namespace {

constexpr size_t SEGMENT = 0x500;

struct DrawLanguage : PixelTest {
  static RtString* str(const std::string& s) {
    return string_from_bytes(s.data(), int32_t(s.size()));
  }
  static void draw(const std::string& s) { DRAW(str(s)); }
  // The reference string of a variable at a segment offset.
  static std::string ref(int32_t type, int32_t offset) {
    RtString* r = variable_reference(type, offset);
    return std::string(reinterpret_cast<char*>(r->text), size_t(r->len));
  }
  // A string variable in the low-memory segment holding s; returns its reference.
  static std::string string_var(const std::string& s) {
    RtString* v = string_new_low(uint32_t(s.size()), 0);
    std::memcpy(v->text, s.data(), s.size());
    return ref(VAR_STRING, v->low_descriptor_offset);
  }
  static void set_cursor(float x, float y) {
    write_page->gfx_x = x;
    write_page->gfx_y = y;
  }
};

struct Seg {
  double x1, y1, x2, y2;
  uint32_t colour;
};

// Each case draws on a fresh page from the cursor at (100, 100); the expected pixels are
// those of the segments drawn directly with line_pixels.
TEST_F(DrawLanguage, CommandsDrawTheirSegments) {
  struct Case {
    int mode;
    const char* commands;
    std::vector<Seg> segments;
    float end_x, end_y;  // the graphics cursor afterwards
    int error;
  };
  const Case cases[] = {
      {12, "R10", {{100, 100, 110, 100, 15}}, 110, 100, 0},
      {13, "R10", {{100, 100, 110, 100, 15}}, 110, 100, 0},
      {13, "E10", {{100, 100, 110, 90, 15}}, 110, 90, 0},
      {12, "U5D5L5R5", {{100, 100, 100, 95, 15}, {100, 95, 100, 100, 15}, {100, 100, 95, 100, 15},
                        {95, 100, 100, 100, 15}}, 100, 100, 0},
      {12, "F3G3H3E3", {{100, 100, 103, 103, 15}, {103, 103, 100, 106, 15},
                        {100, 106, 97, 103, 15}, {97, 103, 100, 100, 15}}, 100, 100, 0},
      {12, "BM50,50", {}, 50, 50, 0},
      {12, "NU20", {{100, 100, 100, 80, 15}}, 100, 100, 0},
      {12, "NU20R3", {{100, 100, 100, 80, 15}, {100, 100, 103, 100, 15}}, 103, 100, 0},
      {12, "TA90U10", {{100, 100, 90, 100, 15}}, 90, 100, 0},
      {12, "A1U10", {{100, 100, 90, 100, 15}}, 90, 100, 0},
      {12, "A2R4", {{100, 100, 96, 100, 15}}, 96, 100, 0},
      {12, "S8R10", {{100, 100, 120, 100, 15}}, 120, 100, 0},
      {12, "S2R10", {{100, 100, 105, 100, 15}}, 105, 100, 0},
      {12, "M+5,+5", {{100, 100, 105, 105, 15}}, 105, 105, 0},
      {12, "M-10,3", {{100, 100, 90, 103, 15}}, 90, 103, 0},
      {12, "M 7 , 9", {{100, 100, 7, 9, 15}}, 7, 9, 0},
      {12, "c4 r5; d 5\tl+2", {{100, 100, 105, 100, 4}, {105, 100, 105, 105, 4},
                               {105, 105, 103, 105, 4}}, 103, 105, 0},
      {12, "R2.5R2.5", {{100, 100, 102, 100, 15}, {102, 100, 105, 100, 15}}, 105, 100, 0},
      {12, "R-3", {{100, 100, 97, 100, 15}}, 97, 100, 0},
      {12, "U", {{100, 100, 100, 99, 15}}, 100, 99, 0},
      {13, "TA90U10", {{100, 100, 88, 100, 15}}, 88, 100, 0},  // across: 10 / aspect
      // Errors: what came before has been drawn, the cursor is left alone.
      {12, "A4", {}, 100, 100, 5},
      {12, "C1.5", {}, 100, 100, 5},
      {12, "M10", {}, 100, 100, 5},
      {12, "R5M10,", {{100, 100, 105, 100, 15}}, 100, 100, 5},
      {12, "R5Z", {{100, 100, 105, 100, 15}}, 100, 100, 5},
      {12, "M", {}, 100, 100, 5},
      {12, "T", {}, 100, 100, 5},
      {12, "TB", {}, 100, 100, 5},
      {12, "U-", {}, 100, 100, 5},
      {12, "U.", {}, 100, 100, 5},
      {12, "U+.", {}, 100, 100, 5},
      {12, "U- 4", {}, 100, 100, 5},
      {12, "S-1", {}, 100, 100, 5},
      {12, "C", {}, 100, 100, 5},
      {12, "P1", {}, 100, 100, 5},
      {12, "P1,", {}, 100, 100, 5},
      {12, "A", {}, 100, 100, 5},
      {12, "C99999999999", {}, 100, 100, 6},
      {12, "R1S9999999999999999999999999999999999999999R9999999999999999999999999999999999999999",
       {{100, 100, 101, 100, 15}}, 100, 100, 6},  // the pen would leave the cursor's range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands);
    screen(c.mode);
    for (const Seg& s : c.segments) line_pixels(s.x1, s.y1, s.x2, s.y2, s.colour);
    std::vector<uint32_t> expected = page_pixels();
    screen(c.mode);
    set_cursor(100, 100);
    draw(c.commands);
    EXPECT_EQ(take_error(), c.error);
    EXPECT_EQ(page_pixels() == expected, true);
    EXPECT_EQ(write_page->gfx_x, c.end_x);
    EXPECT_EQ(write_page->gfx_y, c.end_y);
  }
}

TEST_F(DrawLanguage, PageStateChangesStay) {
  screen(12);
  set_cursor(10, 10);
  draw("C3 TA45 S12");
  EXPECT_EQ(write_page->draw_color, 3u);
  EXPECT_EQ(write_page->draw_angle, 45);
  EXPECT_EQ(write_page->draw_scale, 3);
  draw("A3");
  EXPECT_EQ(write_page->draw_angle, 270);
  // The next DRAW starts from them: A3 turns U to the right, S12 triples it, C3 colours it.
  draw("U2");
  EXPECT_EQ(write_page->gfx_x, 16);
  EXPECT_EQ(write_page->gfx_y, 10);
  EXPECT_EQ(pix(13, 10), 3u);
  EXPECT_EQ(take_error(), 0);
  draw("A4");
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  EXPECT_EQ(write_page->draw_angle, 270);  // unchanged by the refused command
}

TEST_F(DrawLanguage, PenFollowsViewportAndWindow) {
  // A window: the pen starts at the cursor's pixel and the cursor comes back in user units.
  screen(12);
  WINDOW(0, 0, 639, 479, WINDOW_COORDS);  // y up: user (100, 379) is pixel (100, 100)
  set_cursor(100, 379);
  draw("R10");
  EXPECT_EQ(pix(110, 100), 15u);
  EXPECT_NEAR(write_page->gfx_x, 110, 1e-3);
  EXPECT_NEAR(write_page->gfx_y, 379, 1e-3);
  // A viewport: M is in page pixels, drawing is clipped, the cursor loses the offset.
  screen(12);
  VIEW(10, 10, 200, 200, 0, 0, VIEW_COORDS);
  set_cursor(0, 0);
  draw("M5,5");
  EXPECT_EQ(lit(), std::vector<std::string>{"10,10"});
  EXPECT_EQ(write_page->gfx_x, -5);
  EXPECT_EQ(write_page->gfx_y, -5);
  // A text page refuses.
  fresh();
  draw("R1");
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
}

TEST_F(DrawLanguage, PaintFillsAndColoursThePen) {
  screen(12);
  set_cursor(50, 50);
  draw("C2 R20 D20 L20 U20 BF5 P4,2 R3");
  EXPECT_EQ(take_error(), 0);
  int fours = 0;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) fours += pix(x, y) == 4;
  EXPECT_EQ(fours, 19 * 19);  // the inside; R3 then runs over painted pixels
  EXPECT_EQ(write_page->draw_color, 4u);
  EXPECT_EQ(pix(50, 50), 2u);
  draw("P4");
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  draw("P4.5,1");
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
}

TEST_F(DrawLanguage, VariableReferences) {
  screen(12);
  struct Case {
    int32_t type;
    std::vector<uint8_t> bytes;  // the value's storage
    double value;
  };
  auto le = [](auto v) {
    std::vector<uint8_t> b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
  };
  long double ext = 7.5L;
  std::vector<uint8_t> ext_bytes(10);
  std::memcpy(ext_bytes.data(), &ext, 10);
  const Case cases[] = {
      {VAR_INT8, le(int8_t(-3)), -3},          {VAR_UINT8, le(uint8_t(200)), 200},
      {VAR_INT16, le(int16_t(-300)), -300},    {VAR_UINT16, le(uint16_t(60000)), 60000},
      {VAR_INT32, le(int32_t(-70000)), -70000}, {VAR_UINT32, le(uint32_t(3000000000u)), 3e9},
      {VAR_INT64, le(int64_t(-5)), -5},        {VAR_UINT64, le(uint64_t(12)), 12},
      {VAR_SINGLE, le(2.25f), 2.25},           {VAR_DOUBLE, le(-0.5), -0.5},
      {VAR_EXTENDED, ext_bytes, 7.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::memcpy(low_memory + SEGMENT + 16, c.bytes.data(), c.bytes.size());
    set_cursor(100, 100);
    draw("R=" + ref(c.type, 16) + ";");
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(write_page->gfx_x, float(100 + c.value));
  }
  // A reference is 3 bytes: its type code and its offset, little-endian.
  EXPECT_EQ(ref(VAR_DOUBLE, 0x1234), std::string("\x08\x34\x12", 3));
  for (auto bad : {std::pair{99, 0}, std::pair{4, -1}, std::pair{4, 65536}}) {
    variable_reference(bad.first, bad.second);
    EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  }
  // Truncated, string-typed and unknown references in a number are malformed.
  std::string full = ref(VAR_INT16, 16);
  for (const std::string& s : {"R=" + full.substr(0, 2), "R=" + full.substr(0, 1), std::string("R="),
                               "R=" + string_var("5"), "R=" + std::string("\x63\x10\x00", 3)}) {
    draw(s);
    EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  }
}

TEST_F(DrawLanguage, XRunsStringVariables) {
  screen(12);
  set_cursor(100, 100);
  draw("X" + string_var("R5") + "D5");
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(write_page->gfx_x, 105);
  EXPECT_EQ(write_page->gfx_y, 105);
  EXPECT_EQ(pix(103, 100), 15u);
  EXPECT_EQ(pix(105, 103), 15u);

  // Nested strings resume where they were suspended.
  std::string inner = string_var("L1");
  std::string outer = string_var("U2X" + inner + "U2");
  set_cursor(0, 10);
  draw("BM50,50X" + outer + "R7");
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(write_page->gfx_x, 56);
  EXPECT_EQ(write_page->gfx_y, 46);

  // X needs a whole string reference.
  for (const std::string& s : {std::string("X"), "X" + ref(VAR_INT16, 16),
                               "X" + string_var("R1").substr(0, 2)}) {
    draw(s);
    EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  }
}

TEST_F(DrawLanguage, AStringThatRunsItselfEndsInOverflow) {
  fresh();
  page32(9000, 2);
  // The variable's own reference, known once its descriptor exists.
  RtString* v = string_new_low(6, 0);
  std::string self = ref(VAR_STRING, v->low_descriptor_offset);
  std::memcpy(v->text, ("R1X" + self).data(), 6);
  set_cursor(0, 0);
  draw("X" + self);
  EXPECT_EQ(take_error(), ERR_OVERFLOW);
  // 8,192 strings were suspended and each drew one step: the 8,193rd X was refused.
  int lit_count = 0;
  for (int32_t x = 0; x < 9000; ++x) lit_count += pix(x, 0) != 0xFF000000u;
  EXPECT_EQ(lit_count, 8193);
}

// Pixels of the SCREEN 13 page outside the viewport (40, 30)-(279, 169) are as before.
void expect_only_viewport_changed(const std::vector<uint32_t>& before) {
  std::vector<uint32_t> now = PixelTest::page_pixels();
  int outside = 0;
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 320; ++x) {
      size_t i = size_t(y) * 320 + size_t(x);
      if ((x < 40 || x > 279 || y < 30 || y > 169) && now[i] != before[i]) ++outside;
    }
  EXPECT_EQ(outside, 0);
}

// Random and mutated command strings, with references (whole, truncated, to strings that
// run each other) mixed in: each ends normally or with error 5 or 6 and draws nothing
// outside the viewport. Run under the sanitizers, it also proves no read past a string.
TEST_F(DrawLanguage, HostileStringsEndCleanlyInsideTheViewport) {
  std::mt19937 rng(1215);
  auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
  screen(13);
  VIEW(40, 30, 279, 169, 0, 0, VIEW_COORDS);
  std::memcpy(low_memory + SEGMENT + 32, "\x07\x00\x00\x00\x00\x00\x20\x40", 8);
  // Two string variables that run each other, and one that runs itself.
  RtString* a = string_new_low(6, 0);
  RtString* b = string_new_low(6, 0);
  std::string ra = ref(VAR_STRING, a->low_descriptor_offset);
  std::string rb = ref(VAR_STRING, b->low_descriptor_offset);
  std::memcpy(a->text, ("R3X" + rb).data(), 6);
  std::memcpy(b->text, ("D2X" + ra).data(), 6);
  const std::string pieces[] = {
      "U", "D", "L", "R", "E", "F", "G", "H", "M", "B", "N", "A", "TA", "C", "S", "P", "X",
      "u", "t", "q", "0", "1", "7", "35", "999", "-", "+", ".", ",", " ", ";", "\t", "=",
      ra, rb, ra.substr(0, 2), ref(VAR_INT16, 32), ref(VAR_DOUBLE, 34), ref(VAR_UINT8, 32),
      ref(VAR_SINGLE, 65534), ref(VAR_EXTENDED, 65533), std::string("\x00\xFF\x80", 3)};
  const std::string seeds[] = {"C4R20D20L20U20BF5P2,4", "TA33S7NR9M+3,-4X" + ra, "A1E5F5G5H5",
                               "BM100,80C9M-20,+20", "S0R99999M300,300"};
  std::vector<uint32_t> before = page_pixels();
  int errors[7] = {};
  for (int round = 0; round < 4000; ++round) {
    std::string s;
    if (round % 2) {
      for (int k = pick(24); k >= 0; --k) s += pieces[size_t(pick(std::size(pieces)))];
    } else {
      s = seeds[size_t(pick(std::size(seeds)))];
      for (int k = pick(4); k >= 0; --k) {
        size_t at = size_t(pick(int(s.size()) + 1));
        switch (pick(3)) {
          case 0: if (at < s.size()) s.erase(at, 1); break;
          case 1: s.insert(at, pieces[size_t(pick(std::size(pieces)))]); break;
          default: if (at < s.size()) s[at] = char(pick(256)); break;
        }
      }
      if (pick(4) == 0) s.resize(size_t(pick(int(s.size()) + 1)));  // cut anywhere
    }
    write_page->gfx_x = float(pick(320));
    write_page->gfx_y = float(pick(200));
    DRAW(str(s));
    int e = take_error();
    ASSERT_TRUE(e == 0 || e == 5 || e == 6) << "error " << e;
    errors[e == 0 ? 0 : e] += 1;
    string_cleanup(1, 0);
    if (round % 500 == 0) expect_only_viewport_changed(before);
  }
  EXPECT_GT(errors[0], 100);  // the mix exercises every ending
  EXPECT_GT(errors[5], 100);
  EXPECT_GT(errors[6], 10);
  expect_only_viewport_changed(before);
}

}  // namespace
