// Fonts loaded from files: numbers and metrics of a fixed-width and a variable-width font,
// text widths, coverage on palette and 32-bit pages, clipping to the viewport, PRINT with a
// loaded font, the refusals, and damaged font files (flipped bytes, truncations).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "frame/error_codes.h"
#include "pixel_fixture.h"
#include "screen/text.h"

namespace {

const char* const MONO = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const char* const SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct FontFiles : PixelTest {
  static RtString* str(const std::string& s) {
    return string_from_bytes(s.data(), int32_t(s.size()));
  }
  static int32_t open(const std::string& path, int32_t height, const char* options = nullptr) {
    return font_file_open(str(path), height, options ? str(options) : nullptr, options ? 1 : 0);
  }
  static int32_t width(const std::string& s, int32_t font) {
    return text_pixel_width(str(s), font, 1);
  }
  // The bounding box of the pixels that differ from `blank`; x2 < x1 when none does.
  static ClipRect drawn(uint32_t blank) {
    const RtImage* im = write_page;
    ClipRect r{im->width, im->height, -1, -1};
    for (int32_t y = 0; y < im->height; ++y)
      for (int32_t x = 0; x < im->width; ++x)
        if (pix(x, y) != blank) {
          r.x1 = std::min(r.x1, x), r.y1 = std::min(r.y1, y);
          r.x2 = std::max(r.x2, x), r.y2 = std::max(r.y2, y);
        }
    return r;
  }
  static std::string temp_path(const char* name) { return testing::TempDir() + name; }
  static void write_file(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }
};

TEST_F(FontFiles, NumbersMetricsAndWidths) {
  int32_t mono = open(MONO, 16), sans = open(SANS, 20, "Sharp");
  ASSERT_EQ(take_error(), 0);
  EXPECT_EQ(mono, 32);
  EXPECT_EQ(sans, 33);
  EXPECT_EQ(font_height(mono, FONT_GIVEN), 16);
  EXPECT_EQ(font_height(sans, FONT_GIVEN), 20);
  int32_t cell = font_width(mono, FONT_GIVEN);
  EXPECT_GE(cell, 7);
  EXPECT_LE(cell, 11);
  EXPECT_EQ(font_width(sans, FONT_GIVEN), 0);  // variable width
  EXPECT_EQ(font_metrics[sans].flags & FONT_SHARP, FONT_SHARP);
  // Fixed width: every character one cell. Variable width: characters differ and a text is
  // the sum of its characters.
  EXPECT_EQ(width("Hello, world", mono), 12 * cell);
  EXPECT_EQ(width("iiii", mono), width("WWWW", mono));
  EXPECT_LT(width("iiii", sans), width("WWWW", sans));
  EXPECT_EQ(width("Hello, world", sans), width("Hello", sans) + width(", world", sans));
  EXPECT_EQ(width("", sans), 0);
  // DejaVu Sans (2.37) at 20 pixels: its ascender and descender span 2,384 of 2,048 units
  // per em, so 17 whole pixels an em; the advances of "Hello, world" in font units times
  // 17 / 2,048, each rounded: 13 + 10 + 5 + 5 + 10 + 5 + 5 + 14 + 10 + 7 + 5 + 11.
  EXPECT_EQ(width("Hello, world", sans), 100);
  // FIXED puts a variable-width face into cells of its widest character.
  int32_t cells = open(SANS, 20, "fixed"), plain = open(SANS, 20);
  EXPECT_EQ(width("iiii", cells), width("WWWW", cells));
  EXPECT_EQ(font_width(cells, FONT_GIVEN), width("W", plain));
  int32_t both = open(MONO, 12, " Fixed,SHARP ");
  EXPECT_EQ(font_metrics[both].flags & FONT_SHARP, FONT_SHARP);
  // Built-in fonts measure too; without a font argument the write page's font.
  EXPECT_EQ(width("abc", 8), 24);
  screen(12);
  EXPECT_EQ(text_pixel_width(str("abcd"), 0, 0), 32);
  EXPECT_EQ(take_error(), 0);
}

TEST_F(FontFiles, CoverageOnPaletteAndThirtyTwoBitPages) {
  // A 32-bit page blends by coverage: the glyph has pixels of every strength.
  page32(64, 40, 0xFF000000u);
  int32_t sans = open(SANS, 24);
  set_font(sans, 0, 0);
  write_page->fore_color = 0xFFFFFFFFu;
  write_page->print_mode = 1;
  print_at_point(5, 4, str("Ag"), 0, 0);
  ASSERT_EQ(take_error(), 0);
  int full = 0, partial = 0;
  for (uint32_t p : page_pixels()) {
    uint32_t g = p & 0xFF;
    if (g == 255) ++full;
    else if (g > 0) ++partial;
  }
  EXPECT_GT(full, 20);
  EXPECT_GT(partial, 20);
  ClipRect box = drawn(0xFF000000u);
  EXPECT_GE(box.x1, 5);
  EXPECT_LE(box.x2, 5 + width("Ag", sans) - 1);
  EXPECT_GE(box.y1, 4);
  EXPECT_LE(box.y2, 4 + 24 - 1);
  // Mode 3 over an opaque background: the cells of the text are filled.
  page32(64, 40, 0xFF000000u);
  set_font(sans, 0, 0);
  write_page->fore_color = 0xFFFFFFFFu;
  write_page->back_color = 0xFF0000FFu;
  print_at_point(0, 0, str("Ag"), 0, 0);
  EXPECT_EQ(pix(0, 0), 0xFF0000FFu);
  EXPECT_EQ(pix(width("Ag", sans) - 1, 0), 0xFF0000FFu);
  EXPECT_EQ(pix(width("Ag", sans), 0), 0xFF000000u);
  // A palette page: every covered pixel takes the foreground, nothing else changes.
  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  set_font(sans, 0, 0);
  COLOR(14, 0, 0, COLOR_FOREGROUND);
  write_page->print_mode = 1;
  print_at_point(100, 50, str("Ag"), 0, 0);
  ASSERT_EQ(take_error(), 0);
  int set = 0;
  for (uint32_t p : page_pixels()) {
    EXPECT_TRUE(p == 0 || p == 14);
    set += p == 14;
  }
  EXPECT_GT(set, 40);
}

TEST_F(FontFiles, ClippedToTheViewportAndThePage) {
  screen(13);
  int32_t mono = open(MONO, 16);
  set_font(mono, 0, 0);
  VIEW(40, 20, 99, 29, 0, 0, VIEW_COORDS | VIEW_SCREEN);  // SCREEN form: coordinates stay absolute
  COLOR(15, 4, 0, COLOR_FOREGROUND | COLOR_BACKGROUND);                  // print mode 3 fills whole cells
  print_at_point(30, 15, str("WWWWWWWWWWWWWWWW"), 0, 0);
  ASSERT_EQ(take_error(), 0);
  ClipRect box = drawn(0);
  EXPECT_EQ(box.x1, 40);
  EXPECT_EQ(box.y1, 20);
  EXPECT_EQ(box.x2, 99);
  EXPECT_EQ(box.y2, 29);
  // Off the right edge and from far to the left of the page: only what lies on it.
  VIEW(0, 0, 0, 0, 0, 0, 0);
  CLS(0, 0, CLS_METHOD | CLS_FILL);  // the whole page to colour 0
  set_font(mono, 0, 0);
  COLOR(15, 4, 0, COLOR_FOREGROUND | COLOR_BACKGROUND);
  print_at_point(316, 0, str("WWWW"), 0, 0);
  print_at_point(-1e9f, 100, str("W"), 0, 0);
  print_at_point(float(-2 * font_width(mono, FONT_GIVEN)), 50, str("WWW"), 0, 0);
  ASSERT_EQ(take_error(), 0);
  int32_t cell = font_width(mono, FONT_GIVEN);
  for (int32_t x = 0; x < 320; ++x) {
    EXPECT_EQ(pix(x, 0) != 0, x >= 316) << x;
    EXPECT_EQ(pix(x, 100), 0u) << x;
    EXPECT_EQ(pix(x, 50) != 0, x < cell) << x;
  }
}

TEST_F(FontFiles, PrintWithALoadedFont) {
  screen(12);
  int32_t sans = open(SANS, 20);
  set_font(sans, 0, 0);
  ASSERT_EQ(take_error(), 0);
  EXPECT_EQ(image_rows(write_page), 24);
  RtString* hello = str("Hello");
  print_text(hello, 0);
  EXPECT_EQ(write_page->cursor_col, 1 + width("Hello", sans));  // pixels + 1
  ClipRect box = drawn(0);
  EXPECT_GE(box.x1, 0);
  EXPECT_LT(box.x2, width("Hello", sans));
  EXPECT_LT(box.y2, 20);
  // A line that does not fit wraps by pixels: each character starts a new line when it
  // would cross the right edge.
  // A character goes on while its right edge stays left of the last column.
  print_text(str(std::string(200, 'W')), 1);
  int32_t w = width("W", sans);
  int32_t first = (639 - width("Hello", sans)) / w, per_line = 639 / w;
  int32_t more_lines = (200 - first + per_line - 1) / per_line;
  EXPECT_EQ(write_page->cursor_row, 1 + more_lines + 1);
  EXPECT_EQ(take_error(), 0);
}

TEST_F(FontFiles, Refusals) {
  std::string not_font = temp_path("howl_not_a_font.ttf");
  write_file(not_font, std::vector<char>{'h', 'e', 'l', 'l', 'o', '\n'});
  struct Case {
    const char* name;
    std::string path;
    int32_t height;
    const char* options;
    int expected;
  };
  const Case cases[] = {
      {"missing file", "/usr/share/fonts/truetype/dejavu/NoSuch.ttf", 16, nullptr, ERR_FILE_NOT_FOUND},
      {"missing folder", "/no/such/folder/x.ttf", 16, nullptr, ERR_PATH_NOT_FOUND},
      {"a text file", not_font, 16, nullptr, ERR_ILLEGAL_FUNCTION_CALL},
      {"a folder", "/usr/share/fonts", 16, nullptr, ERR_PERMISSION_DENIED},
      {"an empty name", "", 16, nullptr, ERR_BAD_FILE_NAME},
      {"height 0", SANS, 0, nullptr, ERR_ILLEGAL_FUNCTION_CALL},
      {"height 513", SANS, 513, nullptr, ERR_ILLEGAL_FUNCTION_CALL},
      {"an unknown option", SANS, 16, "BOLD", ERR_ILLEGAL_FUNCTION_CALL},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(open(c.path, c.height, c.options), 0) << c.name;
    EXPECT_EQ(take_error(), c.expected) << c.name;
  }
  std::remove(not_font.c_str());
  // Freeing: a number that is no loaded font, a font in use, then a free one.
  screen(12);
  int32_t f = open(SANS, 16);
  font_file_close(f + 1);
  EXPECT_EQ(take_error(), ERR_INVALID_HANDLE);
  set_font(f, 0, 0);
  font_file_close(f);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  set_font(16, 0, 0);
  font_file_close(f);
  EXPECT_EQ(take_error(), 0);
  set_font(f, 0, 0);
  EXPECT_EQ(take_error(), ERR_INVALID_HANDLE);
  // Numbers 32-48: the eighteenth font finds none free; freeing one makes room.
  for (int i = 0; i < 17; ++i) EXPECT_EQ(open(MONO, 8), 32 + i);
  EXPECT_EQ(open(MONO, 8), 0);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  font_file_close(40);
  EXPECT_EQ(open(MONO, 8), 40);
  EXPECT_EQ(take_error(), 0);
}

// Damaged copies of a real font either fail to load with error 5 or load and draw on the
// page without touching anything outside the viewport.
TEST_F(FontFiles, DamagedFontFiles) {
  std::ifstream in(SANS, std::ios::binary);
  std::vector<char> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(good.size(), 10000u);
  std::string path = temp_path("howl_damaged.ttf");
  std::mt19937 rng(5);
  int loaded = 0, refused = 0;
  for (int round = 0; round < 120; ++round) {
    std::vector<char> bytes = good;
    if (round % 3 == 0) {
      bytes.resize(rng() % bytes.size());
    } else {
      // Flips in the table directory and the tables' headers, or anywhere.
      size_t span = round % 3 == 1 ? std::min<size_t>(bytes.size(), 2048) : bytes.size();
      for (int k = 0; k < 1 + int(rng() % 12); ++k) bytes[rng() % span] ^= char(1 << (rng() % 8));
    }
    write_file(path, bytes);
    page32(48, 32, 0xFF000000u);
    VIEW(4, 4, 43, 27, 0, 0, VIEW_COORDS | VIEW_SCREEN);
    int32_t f = open(path, 1 + int32_t(rng() % 40), round % 2 ? "sharp" : nullptr);
    int err = take_error();
    if (err) {
      EXPECT_EQ(err, ERR_ILLEGAL_FUNCTION_CALL) << round;
      ++refused;
      continue;
    }
    ++loaded;
    set_font(f, 0, 0);
    std::string all;
    for (int c = 1; c < 256; ++c) all += char(c);
    print_at_point(-3, 1, str(all), 0, 0);
    text_pixel_width(str(all), f, 1);
    EXPECT_EQ(take_error(), 0) << round;
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 48; ++x)
        if (x < 4 || x > 43 || y < 4 || y > 27) {
          ASSERT_EQ(pix(x, y), 0xFF000000u) << round << ": " << x << "," << y;
        }
    print_text(str("Qg\x82\xDB W"), 1);  // PRINT draws on the whole page
    EXPECT_EQ(take_error(), 0) << round;
    set_font(16, 0, 0);
    font_file_close(f);
    ASSERT_EQ(take_error(), 0);
  }
  std::remove(path.c_str());
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
