// frame_text: prints the 30 text rows of a 640 x 480 binary PPM picture of the game's
// screen (a screenshot or a published frame), reading each 8 x 16 cell against the
// built-in font; a cell that is no character prints "?". Used by the real-window tests.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "screen/screen.h"

namespace {

using CellBits = std::pair<uint64_t, uint64_t>;

std::map<CellBits, char> glyph_lookup() {
  std::map<CellBits, char> m;
  for (int c = 32; c < 127; c++) {
    CellBits bits{0, 0};
    for (int i = 0; i < 128; i++) {
      if (glyphs_8x16[c * 128 + i]) (i < 64 ? bits.first : bits.second) |= uint64_t(1) << (i % 64);
    }
    m.emplace(bits, char(c));
  }
  return m;
}

// Reads a binary PPM with 8- or 16-bit samples (screenshots are often 16-bit) into 640 x 480
// 8-bit RGB, the top-left corner of a larger picture.
bool read_ppm(const char* path, std::vector<uint8_t>& rgb) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  int w = 0, h = 0, max = 0;
  bool ok = std::fscanf(f, "P6 %d %d %d", &w, &h, &max) == 3 && w >= 640 && h >= 480 &&
            max > 0 && max < 65536;
  std::fgetc(f);
  if (ok) {
    const size_t sample = max > 255 ? 2 : 1;
    std::vector<uint8_t> all(size_t(w) * size_t(h) * 3 * sample);
    ok = std::fread(all.data(), 1, all.size(), f) == all.size();
    rgb.resize(640 * 480 * 3);
    for (int y = 0; ok && y < 480; y++) {
      for (size_t i = 0; i < 640 * 3; i++) {
        size_t at = (size_t(y) * size_t(w) * 3 + i) * sample;
        unsigned v = sample == 2 ? unsigned(all[at]) << 8 | all[at + 1] : all[at];
        rgb[size_t(y) * 640 * 3 + i] = uint8_t(v * 255 / unsigned(max));
      }
    }
  }
  std::fclose(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<uint8_t> rgb;
  if (argc != 2 || !read_ppm(argv[1], rgb)) {
    std::fprintf(stderr, "usage: frame_text picture.ppm (640 x 480 or larger, P6)\n");
    return 2;
  }
  const auto lookup = glyph_lookup();
  for (int r = 0; r < 30; r++) {
    for (int c = 0; c < 80; c++) {
      CellBits bits{0, 0};
      for (int i = 0; i < 128; i++) {
        const uint8_t* px = &rgb[(size_t(r * 16 + i / 8) * 640 + size_t(c * 8 + i % 8)) * 3];
        if (px[0] | px[1] | px[2]) (i < 64 ? bits.first : bits.second) |= uint64_t(1) << (i % 64);
      }
      auto it = lookup.find(bits);
      std::putchar(it == lookup.end() ? '?' : it->second);
    }
    std::putchar('\n');
  }
  return 0;
}
