// Graphics GET and PUT: the block layout of every kind of page against hand-built bytes,
// round trips and XOR restoring the page on every kind, the five actions, 32-bit blending,
// STEP and window coordinates, array elements as the start, and the refusals.
#include <cstring>
#include <random>

#include "frame/error_codes.h"
#include "frame/vars.h"
#include "pixel_fixture.h"

namespace {

using GetPut = PixelTest;

// Makes the page: a screen mode, or 256 / 32 as a 64 x 48 image of that kind.
void make_page(int mode) {
  // Modes 256 and 32 name an image kind rather than a screen mode here. The created image's handle
  // is negative, and selecting it as both destination and source lets GET read the same image that
  // PUT writes.
  if (mode == 256 || mode == 32) {
    PixelTest::fresh();
    int32_t h = image_create(64, 48, mode, IMAGE_MODE_GIVEN);
    ASSERT_LT(h, 0);
    select_dest(h);
    select_source(h);
    return;
  }
  PixelTest::screen(mode);
}

// Elements of one byte indexed 0 to n - 1, so the array is exactly n bytes and bytes_of can read
// it as a plain block.
RtArray* bytes_array(int32_t n) { return array_new(0, n - 1, 1); }
std::vector<uint8_t> bytes_of(RtArray* a, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(a->data);
  return std::vector<uint8_t>(p, p + n);
}

struct LayoutCase {
  int mode;
  std::vector<std::vector<uint32_t>> pixels;  // rows
  std::vector<uint8_t> bytes;                 // header and rows
};

TEST_F(GetPut, LayoutOfEveryPageKind) {
  // A block opens with two little-endian 16-bit words, width then height. On palette pages the
  // width word counts bits per row of one plane: 3 pixels of 8 bits give 24, and 5 pixels of 2
  // bits give 10. On the 32-bit page it counts pixels, each stored as B, G, R, A. Each row is
  // padded to whole bytes, and planar modes store a run per plane, planes 0 to 3 in turn.
  const LayoutCase cases[] = {
      {13, {{1, 2, 3}, {250, 0, 17}}, {24, 0, 2, 0, 1, 2, 3, 250, 0, 17}},
      {256, {{7, 255}}, {16, 0, 1, 0, 7, 255}},
      // Planes 0-3 of each row: 1, 2, 15 -> A0 60 20 20; 8, 0, 5 -> 20 00 20 80.
      {12, {{1, 2, 15}, {8, 0, 5}}, {3, 0, 2, 0, 0xA0, 0x60, 0x20, 0x20, 0x20, 0x00, 0x20, 0x80}},
      {7, {{1, 2, 15}, {8, 0, 5}}, {3, 0, 2, 0, 0xA0, 0x60, 0x20, 0x20, 0x20, 0x00, 0x20, 0x80}},
      {9, {{15, 0, 0, 0, 0, 0, 0, 0, 3}},
       {9, 0, 1, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0x80, 0x00}},
      {1, {{1, 2, 3}, {3, 0, 1}}, {6, 0, 2, 0, 0x6C, 0xC4}},
      {10, {{1, 2, 3, 3, 1}}, {10, 0, 1, 0, 0x6F, 0x40}},
      {2, {{1, 0, 1}, {0, 1, 1}}, {3, 0, 2, 0, 0xA0, 0x60}},
      {11, {{1, 0, 0, 0, 0, 0, 0, 1, 1}}, {9, 0, 1, 0, 0x81, 0x80}},
      {32, {{0xFF102030u, 0x80405060u}}, {2, 0, 1, 0, 0x30, 0x20, 0x10, 0xFF, 0x60, 0x50, 0x40, 0x80}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    make_page(c.mode);
    // Without this, the 32-bit case's 0x80405060 would be blended into the page instead of stored
    // as given.
    write_page->blend_off = 1;
    for (size_t y = 0; y < c.pixels.size(); ++y)
      for (size_t x = 0; x < c.pixels[y].size(); ++x)
        pixel_write(int32_t(x + 5), int32_t(y + 6), c.pixels[y][x]);
    RtArray* a = bytes_array(int32_t(c.bytes.size()));
    // The corners are inclusive, so a block of w columns starting at x 5 ends at x 5 + w - 1.
    float x2 = float(5 + c.pixels[0].size() - 1), y2 = float(6 + c.pixels.size() - 1);
    EXPECT_EQ(graphics_block_bytes(int32_t(c.pixels[0].size()), int32_t(c.pixels.size()), 0, 0),
              int64_t(c.bytes.size()));
    GET_GRAPHICS(5, 6, x2, y2, a, 0, 1, 0);
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(bytes_of(a, c.bytes.size()), c.bytes);
    // The hand-built block put back elsewhere gives the same pixels.
    std::memcpy(a->data, c.bytes.data(), c.bytes.size());
    PUT_GRAPHICS(20, 30, a, 0, 1, PUT_PSET, 0);
    ASSERT_EQ(take_error(), 0);
    for (size_t y = 0; y < c.pixels.size(); ++y)
      for (size_t x = 0; x < c.pixels[y].size(); ++x)
        EXPECT_EQ(pix(int32_t(20 + x), int32_t(30 + y)), c.pixels[y][x]) << x << "," << y;
  }
}

TEST_F(GetPut, RoundTripAndXorTwiceOnEveryPageKind) {
  std::mt19937 rng(7);
  for (int mode : {1, 2, 7, 8, 9, 10, 11, 12, 13, 256, 32}) {
    SCOPED_TRACE(mode);
    make_page(mode);
    write_page->blend_off = 1;
    const RtImage* im = write_page;
    // Only the top-left 64 x 48 pixels are filled, the size of the image pages, which every screen
    // mode also covers.
    for (int32_t y = 0; y < im->height && y < 48; ++y)
      for (int32_t x = 0; x < 64; ++x) pixel_write(x, y, uint32_t(rng()));
    // The widths fall on both sides of the 8-pixel byte boundaries of 1-bit rows, so partial
    // trailing bytes are exercised.
    for (int32_t w : {1, 7, 8, 9, 16, 17, 32}) {
      int32_t h = 5;
      // 200 elements of 4 bytes give 800 bytes; the largest block, 32 x 5 on the 32-bit page,
      // needs 4 + 32 * 5 * 4 = 644.
      RtArray* a = array_new(1, 200, 4);  // LONG elements, lower bound 1
      GET_GRAPHICS(3, 4, float(3 + w - 1), float(4 + h - 1), a, 1, 4, 0);
      ASSERT_EQ(take_error(), 0);
      PUT_GRAPHICS(30, 20, a, 1, 4, PUT_PSET, 0);
      ASSERT_EQ(take_error(), 0);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) ASSERT_EQ(pix(30 + x, 20 + y), pix(3 + x, 4 + y));
      std::vector<uint32_t> before = page_pixels();
      // The second XOR undoes the first (p ^ b ^ b == p), even though the target at (2, 1)
      // overlaps the block's source rectangle.
      PUT_GRAPHICS(2, 1, a, 1, 4, PUT_XOR, 0);
      PUT_GRAPHICS(2, 1, a, 1, 4, PUT_XOR, 0);
      ASSERT_EQ(take_error(), 0);
      EXPECT_EQ(page_pixels(), before) << "width " << w;
    }
  }
}

TEST_F(GetPut, ActionsOnAPalettePage) {
  struct Case { int32_t action; uint32_t expected; };
  // The block pixel is 0b0110 over a page pixel of 0b1100 (16 colours).
  const Case cases[] = {{PUT_PSET, 6}, {PUT_PRESET, 9}, {PUT_AND, 4}, {PUT_OR, 14}, {PUT_XOR, 10}};
  for (const auto& c : cases) {
    screen(12);
    pixel_write(0, 0, 6);
    RtArray* a = bytes_array(64);
    GET_GRAPHICS(0, 0, 0, 0, a, 0, 1, 0);
    pixel_write(9, 9, 12);
    PUT_GRAPHICS(9, 9, a, 0, 1, c.action, 0);
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(pix(9, 9), c.expected) << c.action;
  }
  // 256 colours: PRESET inverts all eight bits.
  screen(13);
  pixel_write(0, 0, 0x35);
  RtArray* a = bytes_array(64);
  GET_GRAPHICS(0, 0, 0, 0, a, 0, 1, 0);
  PUT_GRAPHICS(5, 5, a, 0, 1, PUT_PRESET, 0);
  // 0x35 inverted in eight bits gives 0xCA.
  EXPECT_EQ(pix(5, 5), 0xCAu);
}

TEST_F(GetPut, ThirtyTwoBitPagesBlendLikePixelWrite) {
  page32(16, 16, 0xFF204060u);
  RtArray* a = bytes_array(64);
  // Width 2 pixels and height 1, followed by the two colours in memory order.
  uint8_t block[12] = {2, 0, 1, 0};
  uint32_t colours[2] = {0x80FF0000u, 0x00123456u};  // half red; fully transparent
  std::memcpy(block + 4, colours, 8);
  std::memcpy(a->data, block, sizeof block);
  PUT_GRAPHICS(1, 1, a, 0, 1, PUT_PSET, 0);
  EXPECT_EQ(pix(1, 1), blend_pixel(0x80FF0000u, 0xFF204060u));
  EXPECT_EQ(pix(2, 1), 0xFF204060u);
  PUT_GRAPHICS(1, 2, a, 0, 1, PUT_PRESET, 0);
  // PRESET inverts the colour channels and keeps the alpha: 0x80FF0000 becomes 0x8000FFFF, which
  // is then blended.
  EXPECT_EQ(pix(1, 2), blend_pixel(0x8000FFFFu, 0xFF204060u));
  write_page->blend_off = 1;
  PUT_GRAPHICS(1, 3, a, 0, 1, PUT_PSET, 0);
  EXPECT_EQ(pix(1, 3), 0x80FF0000u);
  EXPECT_EQ(pix(2, 3), 0x00123456u);
  write_page->blend_off = 0;
  PUT_GRAPHICS(1, 4, a, 0, 1, PUT_XOR, 0);
  // XOR is not blended even with blending on: the alpha byte is XORed too.
  EXPECT_EQ(pix(1, 4), 0xFF204060u ^ 0x80FF0000u);
  EXPECT_EQ(take_error(), 0);
}

TEST_F(GetPut, StepWindowAndArrayElements) {
  screen(13);
  // WINDOW (0, 0)-(319, 199) turned upward: user y 199 is the top row.
  WINDOW(0, 0, 319, 199, WINDOW_COORDS);
  // These write page pixels directly: rows 0 and 1 are user y 199 and 198.
  pixel_write(10, 0, 9);
  pixel_write(11, 1, 8);
  RtArray* a = array_new(0, 9, 2);  // INTEGER elements; the block starts at a(3)
  PSET(9, 199, 0, 0);
  // Both corners are relative: the first is the cursor (9, 199) plus (1, 0), giving (10, 199); the
  // second is that corner plus (1, -1), giving (11, 198). The 2 x 2 block starts at INTEGER
  // element 3, six bytes into the array.
  GET_GRAPHICS(1, 0, 1, -1, a, 3, 2, GET_STEP_FIRST | GET_STEP_SECOND);  // (10,199)-(11,198)
  ASSERT_EQ(take_error(), 0);
  const uint8_t* b = static_cast<const uint8_t*>(a->data);
  EXPECT_EQ(std::vector<uint8_t>(b, b + 6), std::vector<uint8_t>(6, 0));
  // The header is 16, 0, 2, 0: two pixels of 8 bits, two rows. Then come the rows 9, 0 and 0, 8.
  EXPECT_EQ(std::vector<uint8_t>(b + 6, b + 14), (std::vector<uint8_t>{16, 0, 2, 0, 9, 0, 0, 8}));
  // GET leaves the graphics cursor on its second corner.
  EXPECT_FLOAT_EQ(write_page->gfx_x, 11);
  EXPECT_FLOAT_EQ(write_page->gfx_y, 198);
  // The cursor (11, 198) plus (9, -98) gives user (20, 100), which is row 99. The block's first
  // row lands there and later rows go down the page.
  PUT_GRAPHICS(9, -98, a, 3, 2, PUT_PSET, PUT_STEP);  // (20, 100) in user units: row 99
  ASSERT_EQ(take_error(), 0);
  EXPECT_EQ(pix(20, 99), 9u);
  EXPECT_EQ(pix(21, 100), 8u);
  // A viewport moves the origin: PUT (0, 0) lands on its corner.
  WINDOW(0, 0, 0, 0, 0);
  VIEW(100, 50, 150, 90, 0, 0, VIEW_COORDS);
  PUT_GRAPHICS(0, 0, a, 3, 2, PUT_PSET, 0);
  EXPECT_EQ(pix(100, 50), 9u);
  EXPECT_EQ(take_error(), 0);
}

TEST_F(GetPut, Refusals) {
  struct Case {
    const char* name;
    int expected;
    void (*run)(RtArray* a);
  };
  // Each case runs on a fresh SCREEN 13 page with a 20-byte array, must fail with its error, and
  // must leave every pixel as it was.
  const Case cases[] = {
      {"array too small for GET", ERR_ILLEGAL_FUNCTION_CALL,
       [](RtArray* a) { GET_GRAPHICS(0, 0, 7, 3, a, 0, 1, 0); }},  // needs 4 + 32 > 20
      {"too small counting from the element", ERR_ILLEGAL_FUNCTION_CALL,
       [](RtArray* a) { GET_GRAPHICS(0, 0, 3, 3, a, 10, 1, 0); }},  // 10 bytes left, needs 20
      {"GET partly off the page", ERR_ILLEGAL_FUNCTION_CALL,
       [](RtArray* a) { GET_GRAPHICS(318, 0, 320, 0, a, 0, 1, 0); }},
      {"GET outside the viewport", ERR_ILLEGAL_FUNCTION_CALL,
       [](RtArray* a) { VIEW(10, 10, 20, 20, 0, 0, VIEW_COORDS); GET_GRAPHICS(0, 0, 11, 0, a, 0, 1, 0); }},
      {"GET at a NaN corner", ERR_ILLEGAL_FUNCTION_CALL,
       [](RtArray* a) { GET_GRAPHICS(std::nanf(""), 0, 1, 1, a, 0, 1, 0); }},
      {"index outside the array", ERR_SUBSCRIPT_OUT_OF_RANGE,
       [](RtArray* a) { GET_GRAPHICS(0, 0, 1, 1, a, 20, 1, 0); }},
      {"no array", ERR_ILLEGAL_FUNCTION_CALL,
       [](RtArray*) { GET_GRAPHICS(0, 0, 1, 1, nullptr, 0, 1, 0); }},
      {"PUT of an empty block", ERR_ILLEGAL_FUNCTION_CALL,
       [](RtArray* a) { PUT_GRAPHICS(0, 0, a, 0, 1, PUT_PSET, 0); }},
      {"PUT of a block longer than the array", ERR_ILLEGAL_FUNCTION_CALL,
       [](RtArray* a) {
         // A width of 32 bits is 4 pixels; with 5 rows that is 4 + 20 = 24 bytes, more than the
         // array's 20.
         static const uint8_t h[4] = {8 * 4, 0, 5, 0};  // 4 x 5 needs 24 bytes
         std::memcpy(a->data, h, 4);
         PUT_GRAPHICS(0, 0, a, 0, 1, PUT_PSET, 0);
       }},
      {"PUT reaching past the right edge", ERR_ILLEGAL_FUNCTION_CALL,
       [](RtArray* a) {
         // The 4 x 4 block put at x 317 would need columns 317 to 320 on a page whose last column
         // is 319.
         GET_GRAPHICS(0, 0, 3, 3, a, 0, 1, 0);
         PUT_GRAPHICS(317, 0, a, 0, 1, PUT_PSET, 0);
       }},
      {"PUT reaching out of the viewport", ERR_ILLEGAL_FUNCTION_CALL,
       [](RtArray* a) {
         GET_GRAPHICS(0, 0, 3, 3, a, 0, 1, 0);
         VIEW(10, 10, 20, 20, 0, 0, VIEW_COORDS);
         // The viewport is 11 pixels wide in its own coordinates, so a 4-pixel block at 8 would
         // reach column 11.
         PUT_GRAPHICS(8, 8, a, 0, 1, PUT_PSET, 0);
       }},
      {"an unknown action", ERR_ILLEGAL_FUNCTION_CALL,
       [](RtArray* a) {
         GET_GRAPHICS(0, 0, 1, 1, a, 0, 1, 0);
         PUT_GRAPHICS(0, 0, a, 0, 1, 5, 0);
       }},
      {"a text page", ERR_ILLEGAL_FUNCTION_CALL,
       [](RtArray* a) { SCREEN(0, 0, 0, 0, 0, SCREEN_MODE); PUT_GRAPHICS(0, 0, a, 0, 1, PUT_PSET, 0); }},
  };
  for (const auto& c : cases) {
    screen(13);
    pixel_write(0, 0, 5);
    std::vector<uint32_t> before = page_pixels();
    RtArray* a = bytes_array(20);
    c.run(a);
    EXPECT_EQ(take_error(), c.expected) << c.name;
    // A text page has no pixels to compare, so only the error is checked.
    if (!write_page->is_text) {
      EXPECT_EQ(page_pixels(), before) << c.name;
    }
  }
  // A 256-colour block wider than its 16-bit header word can say.
  fresh();
  // The block's width word would be 9000 pixels times 8 bits, which is 72,000 and above 65,535.
  int32_t wide = image_create(9000, 1, 256, IMAGE_MODE_GIVEN);
  select_dest(wide);
  select_source(wide);
  RtArray* big = bytes_array(10000);
  GET_GRAPHICS(0, 0, 8999, 0, big, 0, 1, 0);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
}

}  // namespace
