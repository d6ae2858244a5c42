// Reads a page back as text by matching its character cells against the glyph table.
#include "support/screen_text.h"

#include <array>
#include <cstring>
#include <map>

#include "screen/screen.h"

namespace {

using Pattern = std::array<uint8_t, 16>;  // one byte a glyph row, bit 7 = leftmost pixel

// Glyph pattern -> character; printable ASCII wins over other codes of the same shape.
const std::map<Pattern, char>& glyph_index() {
  // Built once on first use; a function-local static is initialised exactly once, even across
  // threads.
  static const std::map<Pattern, char> index = [] {
    std::map<Pattern, char> m;
    auto add = [&m](int c) {
      Pattern p{};
      for (int r = 0; r < 16; ++r)
        for (int x = 0; x < 8; ++x)
          if (glyphs_8x16[c * 128 + r * 8 + x]) p[r] |= uint8_t(0x80 >> x);
      m.emplace(p, char(c));
    };
    // emplace keeps the first value for a key, so adding printable codes first makes them win over
    // other codes of the same shape.
    for (int c = 32; c < 127; ++c) add(c);
    for (int c = 0; c < 256; ++c)
      if (c < 32 || c >= 127) add(c);
    return m;
  }();
  return index;
}

uint32_t pixel_at(const RtImage* im, int x, int y) {
  size_t i = size_t(y) * im->width + size_t(x);
  // One-byte pixels are indexed directly; otherwise the buffer is read as 32-bit pixels.
  if (im->bytes_per_pixel == 1) return image_load(im->pixels[i]);
  return image_load(reinterpret_cast<const uint32_t*>(im->pixels)[i]);
}

char read_cell(const RtImage* im, int col, int row) {
  int x0 = col * 8, y0 = row * 16;
  uint32_t colours[2];
  int n = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      uint32_t c = pixel_at(im, x0 + x, y0 + y);
      // Collects the cell's distinct colours. A third colour means no glyph can match, so the cell
      // reads '?'.
      if (n > 0 && c == colours[0]) continue;
      if (n > 1 && c == colours[1]) continue;
      if (n == 2) return '?';
      colours[n++] = c;
    }
  if (n < 2) return ' ';
  char found = 0;
  // Either colour may be the foreground, so each is tried. A printable match returns at once;
  // otherwise the first non-printable match is kept.
  for (int fore = 0; fore < 2; ++fore) {
    Pattern p{};
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x)
        if (pixel_at(im, x0 + x, y0 + y) == colours[fore]) p[y] |= uint8_t(0x80 >> x);
    auto it = glyph_index().find(p);
    if (it == glyph_index().end()) continue;
    if (it->second >= 32 && it->second < 127) return it->second;
    if (!found) found = it->second;
  }
  return found ? found : '?';
}

}  // namespace

std::vector<std::string> screen_text_rows(const RtImage* page) {
  const RtImage* im = page ? page : display_page();
  std::vector<std::string> rows;
  if (!im || !im->pixels) return rows;
  if (im->is_text) {
    for (int r = 0; r < im->height; ++r) {
      std::string s;
      for (int c = 0; c < im->width; ++c)
        s += char(image_load(im->pixels[(size_t(r) * im->width + c) * 2]));
      rows.push_back(s);
    }
    return rows;
  }
  // A pixel page yields height/16 rows of width/8 cells; any leftover pixels at the edges are not
  // read.
  for (int r = 0; r < im->height / 16; ++r) {
    std::string s;
    for (int c = 0; c < im->width / 8; ++c) s += read_cell(im, c, r);
    rows.push_back(s);
  }
  return rows;
}

std::string screen_text_row(int row, const RtImage* page) {
  std::vector<std::string> rows = screen_text_rows(page);
  if (row < 1 || row > int(rows.size())) return "";
  std::string s = rows[size_t(row - 1)];
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

char screen_text_char(int row, int column, const RtImage* page) {
  std::vector<std::string> rows = screen_text_rows(page);
  // Out-of-range cells give 0. Columns are checked against the first row, since every row has the
  // same width.
  if (row < 1 || row > int(rows.size()) || column < 1 || column > int(rows[0].size())) return 0;
  return rows[size_t(row - 1)][size_t(column - 1)];
}
