// Benchmark: printing 10,000 lines of 80 characters with scrolling on SCREEN 12, against
// drawing the same glyph pixels straight into a byte array plus the scroll's block move.
// Both are measured in the same run; the ratio is what counts (target: at most 3).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_util.h"
#include "frame/errors.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "strings/strings.h"

namespace {

const char USAGE[] =
    "usage: bench_print\n"
    "Prints 10,000 lines of 80 characters with scrolling on SCREEN 12 against drawing the same\n"
    "glyph pixels into a byte array plus the scroll's block move (ratio).\n";

constexpr int LINES = 10000;
// FH is the glyph height in pixels. ROWS is the text row the cursor sits on while printing
// scrolls; the baseline's band starts at row ROWS - 1 counted from 0, that is 28 * 16 * 640 =
// 286,720 bytes into the page.
constexpr int W = 640, H = 480, FH = 16, ROWS = 29;

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Printable codes 33 to 126, shifted by i. For example, i = 0 starts with '!', and the 94 possible
// lines repeat with period 94.
std::string line_text(int i) {
  std::string s(80, ' ');
  for (int c = 0; c < 80; ++c) s[size_t(c)] = char(33 + (i + c) % 94);
  return s;
}

double run_print() {
  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  // Puts the cursor on the bottom row so that every printed line scrolls the screen, from the
  // first line on.
  LOCATE(ROWS, 1, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
  std::vector<RtString*> lines;
  for (int i = 0; i < 94; ++i) {
    std::string s = line_text(i);
    lines.push_back(string_from_bytes(s.data(), 80));
  }
  auto t0 = std::chrono::steady_clock::now();
  // Cycles through the 94 strings built beforehand, so string creation stays outside the timed
  // loop.
  for (int i = 0; i < LINES; ++i) print_text(lines[size_t(i % 94)], 1);
  double t = seconds_since(t0);
  // Checks that the cursor stayed on the bottom row and that no error was raised, so a broken
  // print cannot pass as a fast one.
  if (write_page->cursor_row != ROWS || error_pending()) std::printf("unexpected state\n");
  return t;
}

double run_baseline(std::vector<uint8_t>& page) {
  const uint8_t fore = 15, back = 0;
  std::vector<std::string> texts;
  for (int i = 0; i < 94; ++i) texts.push_back(line_text(i));
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < LINES; ++i) {
    const std::string& s = texts[size_t(i % 94)];
    uint8_t* band = page.data() + size_t(ROWS - 1) * FH * W;
    for (int c = 0; c < 80; ++c) {
      // A glyph is 128 bytes, one byte per pixel of an 8 x 16 cell; a nonzero byte selects the
      // foreground colour.
      const uint8_t* g = glyphs_8x16 + uint8_t(s[size_t(c)]) * 128;
      for (int y = 0; y < FH; ++y)
        for (int x = 0; x < 8; ++x) band[y * W + c * 8 + x] = g[y * 8 + x] ? fore : back;
    }
    // Scrolls up one text row by moving the rows below the top row up, then blanks the band for
    // the next line.
    std::memmove(page.data(), page.data() + FH * W, size_t(ROWS - 1) * FH * W);
    std::memset(band, back, size_t(FH) * W);
  }
  return seconds_since(t0);
}

}  // namespace

int main(int argc, char** argv) {
  if (asks_for_help(argc, argv, USAGE)) return 0;
  strings_startup();
  screen_startup();
  // One page is reused by every baseline round; its checksum is printed later so that the drawing
  // counts as used output.
  std::vector<uint8_t> page(size_t(W) * H);
  double best_print = 1e9, best_base = 1e9;
  // Each side keeps its fastest of three rounds.
  for (int round = 0; round < 3; ++round) {
    best_print = std::min(best_print, run_print());
    best_base = std::min(best_base, run_baseline(page));
  }
  unsigned sum = 0;
  for (uint8_t b : page) sum += b;
  std::printf("print 10,000 lines (SCREEN 12, scrolling): %.3f s\n", best_print);
  std::printf("glyphs into a byte array + memmove:        %.3f s (checksum %u)\n", best_base, sum);
  std::printf("ratio: %.2f (target <= 3)\n", best_print / best_base);
  // The exit status reports the target: 1 when printing takes more than three times the baseline.
  return best_print / best_base <= 3.0 ? 0 : 1;
}
