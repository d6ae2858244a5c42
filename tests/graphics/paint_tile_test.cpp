// PAINT with a tile: random outlines on every kind of page against a slow reference that
// tiles the region the colour form fills, a small picture by hand (alignment to the page),
// and the refusals.
#include <cstring>
#include <deque>
#include <random>
#include <string>

#include "frame/error_codes.h"
#include "pixel_fixture.h"

namespace {

using PaintTile = PixelTest;

RtString* str(const std::string& s) { return string_from_bytes(s.data(), int32_t(s.size())); }

// The region the colour form fills: 4-connected pixels reachable from (sx, sy) inside the
// viewport without the stop colour, one pixel at a time.
std::vector<uint8_t> region(int32_t sx, int32_t sy, uint32_t stop) {
  const RtImage* im = write_page;
  std::vector<uint8_t> in(size_t(im->width) * im->height, 0);
  auto ok = [&](int32_t x, int32_t y) {
    return x >= im->view_x1 && x <= im->view_x2 && y >= im->view_y1 && y <= im->view_y2 &&
           !in[size_t(y) * im->width + x] && PixelTest::pix(x, y) != stop;
  };
  if (!ok(sx, sy)) return in;
  std::deque<std::pair<int32_t, int32_t>> q{{sx, sy}};
  in[size_t(sy) * im->width + sx] = 1;
  while (!q.empty()) {
    auto [x, y] = q.front();
    q.pop_front();
    const int32_t d[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (auto& s : d)
      if (ok(x + s[0], y + s[1])) {
        in[size_t(y + s[1]) * im->width + x + s[0]] = 1;
        q.push_back({x + s[0], y + s[1]});
      }
  }
  return in;
}

// Tile colour of pixel (x, y) for a tile string on the write page, decoded by hand.
uint32_t tile_at(const std::string& t, int32_t x, int32_t y) {
  const RtImage* im = write_page;
  size_t rb = im->bytes_per_pixel == 4 ? 32 : im->bits_per_pixel == 1 ? 1
            : im->bits_per_pixel == 2 ? 2 : im->bits_per_pixel == 4 ? 4 : 8;
  size_t rows = (t.size() + rb - 1) / rb;
  size_t base = (size_t(y) % rows) * rb;
  auto byte = [&](size_t i) { return base + i < t.size() ? uint8_t(t[base + i]) : uint8_t(0); };
  int j = x % 8;
  if (im->bytes_per_pixel == 4)
    return uint32_t(byte(4 * j)) | uint32_t(byte(4 * j + 1)) << 8 |
           uint32_t(byte(4 * j + 2)) << 16 | uint32_t(byte(4 * j + 3)) << 24;
  if (im->bits_per_pixel == 1) return (byte(0) >> (7 - j)) & 1;
  if (im->bits_per_pixel == 2) return (byte(j / 4) >> (6 - 2 * (j % 4))) & 3;
  if (im->bits_per_pixel == 4) {
    uint32_t v = 0;
    for (int p = 0; p < 4; ++p) v |= uint32_t((byte(p) >> (7 - j)) & 1) << p;
    return v;
  }
  return byte(j);
}

TEST_F(PaintTile, RandomOutlinesAgainstTheSlowReference) {
  std::mt19937 rng(11);
  // 256: an image whose width is no multiple of 8, so rows start at every alignment.
  for (int mode : {2, 1, 12, 13, 256, 32}) {
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(std::to_string(mode) + " round " + std::to_string(round));
      if (mode == 32) {
        page32(157, 120);
      } else if (mode == 256) {
        fresh();
        int32_t h = image_create(101, 77, 256, IMAGE_MODE_GIVEN);
        select_dest(h);
        select_source(h);
      } else {
        screen(mode);
      }
      RtImage* im = write_page;
      uint32_t border = mode == 32 ? 0xFFFFFFFFu : im->color_mask;
      // Outlines in the border colour, and specks of other colours.
      for (int k = 0; k < 12; ++k) {
        float cx = float(rng() % im->width), cy = float(rng() % im->height);
        CIRCLE(cx, cy, 5 + rng() % 60, border, 0, 0, 0, CIRCLE_COLOUR);
        LINE(cx, cy, float(rng() % im->width), float(rng() % im->height), border, LINE_SEGMENT, 0, LINE_FIRST_POINT | LINE_COLOUR);
      }
      for (int k = 0; k < 300; ++k) {
        uint32_t c = mode == 32 ? 0xFF000000u | (rng() & 0xFFFFFF) : uint32_t(rng()) % border;
        pixel_write(int32_t(rng() % im->width), int32_t(rng() % im->height), c);
      }
      if (round == 3) VIEW(int32_t(im->width / 4), 3, int32_t(im->width - 9), int32_t(im->height / 2), 0, 0, VIEW_COORDS);
      std::string tile(1 + rng() % 64, '\0');
      for (char& ch : tile) ch = char(rng());
      int32_t sx, sy;
      do {
        sx = int32_t(im->view_x1 + rng() % (im->view_x2 - im->view_x1 + 1));
        sy = int32_t(im->view_y1 + rng() % (im->view_y2 - im->view_y1 + 1));
      } while (pix(sx, sy) == border);
      std::vector<uint8_t> in = region(sx, sy, border);
      std::vector<uint32_t> want = page_pixels();
      for (int32_t y = 0; y < im->height; ++y)
        for (int32_t x = 0; x < im->width; ++x)
          if (in[size_t(y) * im->width + x]) {
            uint32_t& w = want[size_t(y) * im->width + x];
            w = mode == 32 ? blend_pixel(tile_at(tile, x, y), w) : tile_at(tile, x, y);
          }
      // Pixel coordinates through the viewport's origin.
      float ux = float(sx - im->view_offset_x), uy = float(sy - im->view_offset_y);
      PAINT_TILE(ux, uy, str(tile), border, nullptr, TILE_BORDER_GIVEN);
      ASSERT_EQ(take_error(), 0);
      ASSERT_EQ(page_pixels(), want);
    }
  }
}

TEST_F(PaintTile, ABoxByHandLinedUpWithThePage) {
  screen(2);  // 2 colours: one byte a tile row
  LINE(2, 1, 12, 4, 1, LINE_BOX, 0, LINE_FIRST_POINT | LINE_COLOUR);  // box outline from (2, 1) to (12, 4)
  PAINT_TILE(5, 2, str("\xF0\x0F"), 1, nullptr, TILE_BORDER_GIVEN);
  ASSERT_EQ(take_error(), 0);
  std::vector<std::string> rows;
  for (int32_t y = 0; y < 6; ++y) {
    std::string r;
    for (int32_t x = 0; x < 15; ++x) r += pix(x, y) ? '#' : '.';
    rows.push_back(r);
  }
  // Inside the box, columns 0-3 of each 8 are set on even rows, columns 4-7 on odd rows.
  EXPECT_EQ(rows, (std::vector<std::string>{"...............", "..###########..", "..##....#####..",
                                            "..#.####....#..", "..###########..", "..............."}))
      << rows[2] << "\n" << rows[3];
  // The border defaults to the foreground colour; a 256-colour tile is eight bytes a row.
  screen(13);
  LINE(0, 0, 9, 2, 15, LINE_BOX, 0, LINE_FIRST_POINT | LINE_COLOUR);
  PAINT_TILE(1, 1, str("\x01\x02\x03\x04\x05\x06\x07\x08"), 0, nullptr, 0);
  ASSERT_EQ(take_error(), 0);
  for (int32_t x = 1; x <= 8; ++x) EXPECT_EQ(pix(x, 1), uint32_t(x % 8 + 1)) << x;
}

TEST_F(PaintTile, Refusals) {
  struct Case {
    const char* name;
    std::string tile, background;
    int expected;
  };
  const Case cases[] = {
      {"empty tile", "", "", ERR_ILLEGAL_FUNCTION_CALL},
      {"65 bytes", std::string(65, 'x'), "", ERR_ILLEGAL_FUNCTION_CALL},
      {"three rows equal to the background", "a\x10\x10\x10", "\x10", ERR_ILLEGAL_FUNCTION_CALL},
      {"two rows equal to the background", "a\x10\x10" "b", "\x10", 0},
      {"64 bytes", std::string(64, '\x5A'), "", 0},
  };
  for (const auto& c : cases) {
    screen(2);
    PAINT_TILE(5, 5, str(c.tile), 1, str(c.background), TILE_BORDER_GIVEN | TILE_BACKGROUND_GIVEN);
    EXPECT_EQ(take_error(), c.expected) << c.name;
    if (c.expected) {
      EXPECT_EQ(lit(), std::vector<std::string>{}) << c.name;
    }
  }
  SCREEN(0, 0, 0, 0, 0, SCREEN_MODE);
  PAINT_TILE(1, 1, str("x"), 1, nullptr, TILE_BORDER_GIVEN);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  // A start on the border colour paints nothing.
  screen(13);
  pixel_write(4, 4, 9);
  PAINT_TILE(4, 4, str("\x01"), 9, nullptr, TILE_BORDER_GIVEN);
  EXPECT_EQ(lit(), std::vector<std::string>{"4,4"});
}

}  // namespace
