// ppm_text: reads the text of a picture of the screen (a screenshot or a published frame):
// each 8 x 16 cell of the top-left 640 x 480 (or less) of a binary PPM is matched against the
// built-in 8 x 16 font, either of the cell's two colours taken as the foreground. Prints one
// line per text row, every cell of it; a cell that is no character reads as '?'.
// Used by the real-window tests.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench_util.h"
#include "screen/screen.h"

namespace {

const char USAGE[] =
    "usage: ppm_text FILE.ppm\n"
    "Prints the text of a picture of the screen (binary PPM, 8- or 16-bit samples): each 8 x 16\n"
    "cell of its top-left 640 x 480 matched against the built-in font, '?' where none matches.\n";

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB
};

// Reads a binary PPM with 8- or 16-bit samples (screenshots are often 16-bit).
bool read_ppm(const char* path, Image& img) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  int max = 0;
  bool ok = std::fscanf(f, "P6 %d %d %d", &img.width, &img.height, &max) == 3 &&
            img.width > 0 && img.height > 0 && max > 0 && max < 65536;
  std::fgetc(f);
  const size_t sample = max > 255 ? 2 : 1;
  std::vector<uint8_t> bytes;
  if (ok) {
    bytes.resize(size_t(img.width) * size_t(img.height) * 3 * sample);
    ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  }
  std::fclose(f);
  if (!ok) return false;
  img.rgb.resize(size_t(img.width) * size_t(img.height));
  auto value = [&](size_t at) {
    unsigned v = sample == 2 ? unsigned(bytes[at]) << 8 | bytes[at + 1] : bytes[at];
    return uint32_t(v * 255 / unsigned(max));
  };
  for (size_t i = 0; i < img.rgb.size(); i++) {
    size_t at = 3 * i * sample;
    img.rgb[i] = value(at) << 16 | value(at + sample) << 8 | value(at + 2 * sample);
  }
  return true;
}

// A cell's 128 pixels as bits: set where the pixel has the foreground colour.
using CellBits = std::pair<uint64_t, uint64_t>;

std::map<CellBits, char> glyph_lookup() {
  std::map<CellBits, char> m;
  for (int c = 32; c < 256; c++) {  // the first character of a shape wins (space over 255)
    const uint8_t* g = font_glyph(16, uint8_t(c));
    CellBits bits{0, 0};
    for (int i = 0; i < 128; i++)
      if (g[i]) (i < 64 ? bits.first : bits.second) |= uint64_t(1) << (i % 64);
    m.emplace(bits, char(c));
  }
  return m;
}

CellBits bits_of(const Image& img, int cx, int cy, uint32_t fore) {
  CellBits bits{0, 0};
  for (int i = 0; i < 128; i++)
    if (img.rgb[size_t(cy + i / 8) * size_t(img.width) + size_t(cx + i % 8)] == fore)
      (i < 64 ? bits.first : bits.second) |= uint64_t(1) << (i % 64);
  return bits;
}

char read_cell(const Image& img, int cx, int cy, const std::map<CellBits, char>& lookup) {
  uint32_t a = img.rgb[size_t(cy) * size_t(img.width) + size_t(cx)], b = a;
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 8; x++) {
      uint32_t p = img.rgb[size_t(cy + y) * size_t(img.width) + size_t(cx + x)];
      if (p != a && b == a) b = p;
      else if (p != a && p != b) return '?';  // a third colour: no character
    }
  if (a == b) return ' ';
  for (uint32_t fore : {a, b}) {
    auto it = lookup.find(bits_of(img, cx, cy, fore));
    if (it != lookup.end()) return it->second;
  }
  return '?';
}

}  // namespace

int main(int argc, char** argv) {
  if (asks_for_help(argc, argv, USAGE)) return 0;
  if (argc != 2) {
    std::fprintf(stderr, "usage: ppm_text FILE.ppm (ppm_text -h tells more)\n");
    return 2;
  }
  Image img;
  if (!read_ppm(argv[1], img)) {
    std::fprintf(stderr, "ppm_text: cannot read %s as a binary PPM\n", argv[1]);
    return 2;
  }
  const auto lookup = glyph_lookup();
  int rows = std::min(img.height, 480) / 16, cols = std::min(img.width, 640) / 8;
  for (int r = 0; r < rows; r++) {
    std::string line;
    for (int c = 0; c < cols; c++) line += read_cell(img, c * 8, r * 16, lookup);
    std::printf("%s\n", line.c_str());
  }
  return 0;
}
