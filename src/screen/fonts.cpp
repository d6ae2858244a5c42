// Font metrics of the built-in fonts and access to their glyph rows.
#include "screen/screen.h"

FontMetrics font_metrics[FONT_COUNT];

void fonts_startup() {
  for (auto& f : font_metrics) f = FontMetrics{};
  auto set = [](int n, int w, int h) { font_metrics[n] = {w, h, FONT_FIXED_WIDTH, 0}; };
  set(8, 8, 8);
  set(14, 8, 14);
  set(16, 8, 16);
  set(9, 16, 8);
  set(15, 16, 14);
  set(17, 16, 16);
}

const uint8_t* font_glyph(uint32_t font, uint8_t c) {
  switch (font) {
    case 8:
    case 9:
      return glyphs_8x8 + c * 64;
    case 14:
    case 15:
      return glyphs_8x16 + c * 128 + 8;  // rows 1-14 of the 8 x 16 glyph
    case 16:
    case 17:
      return glyphs_8x16 + c * 128;
    default:
      return nullptr;
  }
}
