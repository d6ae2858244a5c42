// Reads the text of a screenshot: each 8 x 16 cell of a binary PPM image (top-left
// 640 x 480 or less) is matched against the built-in 8 x 16 font, either of the cell's two
// colours taken as the foreground. Prints one line per text row, trailing spaces removed;
// a cell that matches no glyph reads as '?'.  Usage: ppm_text FILE
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "screen/screen.h"

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
};

bool read_ppm(const char* path, Image& img) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  int maxval = 0;
  bool ok = std::fscanf(f, "P6 %d %d %d", &img.width, &img.height, &maxval) == 3 && maxval == 255;
  std::fgetc(f);
  std::vector<unsigned char> bytes(size_t(img.width) * img.height * 3);
  ok = ok && std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  std::fclose(f);
  img.rgb.resize(size_t(img.width) * img.height);
  for (size_t i = 0; ok && i < img.rgb.size(); i++)
    img.rgb[i] = uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
  return ok;
}

// True when the cell's pixels of colour `fore` are exactly the glyph's set pixels.
bool matches(const Image& img, int cx, int cy, const uint8_t* glyph, uint32_t fore) {
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 8; x++)
      if ((img.rgb[size_t(cy + y) * img.width + cx + x] == fore) != (glyph[y * 8 + x] != 0))
        return false;
  return true;
}

char read_cell(const Image& img, int cx, int cy) {
  uint32_t a = img.rgb[size_t(cy) * img.width + cx], b = a;
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 8; x++) {
      uint32_t p = img.rgb[size_t(cy + y) * img.width + cx + x];
      if (p != a && b == a) b = p;
      else if (p != a && p != b) return '?';
    }
  if (a == b) return ' ';
  for (int c = 32; c < 256; c++) {
    const uint8_t* g = font_glyph(16, uint8_t(c));
    if (matches(img, cx, cy, g, a) || matches(img, cx, cy, g, b)) return char(c);
  }
  return '?';
}

}  // namespace

int main(int argc, char** argv) {
  Image img;
  if (argc != 2 || !read_ppm(argv[1], img)) {
    std::fprintf(stderr, "usage: ppm_text FILE.ppm\n");
    return 2;
  }
  int rows = std::min(img.height, 480) / 16, cols = std::min(img.width, 640) / 8;
  for (int r = 0; r < rows; r++) {
    std::string line;
    for (int c = 0; c < cols; c++) line += read_cell(img, c * 8, r * 16);
    line.erase(line.find_last_not_of(' ') + 1);
    std::printf("%s\n", line.c_str());
  }
  return 0;
}
