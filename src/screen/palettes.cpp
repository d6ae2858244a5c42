// The two constant palettes (the VGA 256-colour default and the 64-colour EGA set) and
// the per-mode default palette of an image.
#include <cmath>

#include "screen/screen.h"

// Both tables are filled by palettes_startup and must be ready before palette_reset copies from
// them.
uint32_t palette_256[256];
uint32_t palette_64[64];

namespace {

// Scales a 6-bit level (0 to 63) to 8 bits with rounding and sets the alpha to opaque. For
// example, 42 gives 170 (0xAA) and 21 gives 85 (0x55).
uint32_t from_6bit(int r, int g, int b) {
  auto c = [](int v) { return uint32_t(std::lround(v * 255.0 / 63.0)); };
  return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
}

// One of the nine 24-colour hue ramps of the VGA default palette: v[0] is the lowest
// component value, v[4] the highest; the ramp goes blue, magenta, red, yellow, green, cyan.
void hue_ramp(uint32_t* out, const int v[5]) {
  // Six legs of four entries each make 24 colours. Each leg moves one component between v[0] and
  // v[4] while the other two stay fixed, so the next leg starts just past the previous leg's
  // corner.
  int n = 0;
  for (int i = 0; i < 4; ++i) out[n++] = from_6bit(v[i], v[0], v[4]);
  for (int i = 4; i > 0; --i) out[n++] = from_6bit(v[4], v[0], v[i]);
  for (int i = 0; i < 4; ++i) out[n++] = from_6bit(v[4], v[i], v[0]);
  for (int i = 4; i > 0; --i) out[n++] = from_6bit(v[i], v[4], v[0]);
  for (int i = 0; i < 4; ++i) out[n++] = from_6bit(v[0], v[4], v[i]);
  for (int i = 4; i > 0; --i) out[n++] = from_6bit(v[0], v[i], v[4]);
}

}  // namespace

void palettes_startup() {
  static const int ega16[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                   {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                   {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                   {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  static const int greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  static const int ramps[9][5] = {{0, 16, 31, 47, 63},  {31, 39, 47, 55, 63},
                                  {45, 49, 54, 58, 63}, {0, 7, 14, 21, 28},
                                  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                  {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},
                                  {11, 12, 13, 15, 16}};
  // Layout: entries 0-15 hold the sixteen base colours, 16-31 a grey ramp, and 32-247 the nine
  // 24-entry ramps (32 + 9 × 24 = 248). Entries 248-255 are opaque black.
  for (int i = 0; i < 16; ++i) palette_256[i] = from_6bit(ega16[i][0], ega16[i][1], ega16[i][2]);
  for (int i = 0; i < 16; ++i) palette_256[16 + i] = from_6bit(greys[i], greys[i], greys[i]);
  for (int r = 0; r < 9; ++r) hue_ramp(palette_256 + 32 + 24 * r, ramps[r]);
  for (int i = 248; i < 256; ++i) palette_256[i] = 0xFF000000u;

  for (int i = 0; i < 64; ++i) {
    // Bits 0 to 2 add 0xAA to blue, green and red, and bits 3 to 5 add 0x55 to each. For example,
    // i = 20 (bits 2 and 4) gives red 0xAA, green 0x55 and blue 0.
    uint32_t b = ((i & 1) ? 0xAA : 0) + ((i & 8) ? 0x55 : 0);
    uint32_t g = ((i & 2) ? 0xAA : 0) + ((i & 16) ? 0x55 : 0);
    uint32_t r = ((i & 4) ? 0xAA : 0) + ((i & 32) ? 0x55 : 0);
    palette_64[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
  }
}

// Entries are written through image_store because the display thread may read the palette. Entries
// a mode does not list keep their values.
void palette_reset(RtImage* image) {
  if (!image || !image->palette) return;
  uint32_t* p = image->palette;
  auto set = [p](int i, uint32_t c) { image_store(p[i], c); };
  switch (image->mode) {
    case 1: {
      static const int map[4] = {0, 3, 5, 7};
      for (int i = 0; i < 4; ++i) set(i, palette_256[map[i]]);
      break;
    }
    case 2:
    case 11:
      set(0, 0xFF000000u);
      set(1, 0xFFFFFFFFu);
      break;
    case 9: {
      // Maps each of the sixteen attributes to a palette_64 index; attribute 6 takes index 20.
      static const int map[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
      for (int i = 0; i < 16; ++i) set(i, palette_64[map[i]]);
      break;
    }
    case 10: {
      static const uint32_t numbers[4] = {0, 4, 6, 8};
      // Mode 10 stores the plain numbers 0, 4, 6 and 8 in entries 4 to 7 rather than colours;
      // PALETTE writes the same entries.
      for (int i = 0; i < 4; ++i) set(4 + i, numbers[i]);
      break;
    }
    case 13:
    case 256:
      for (int i = 0; i < 256; ++i) set(i, palette_256[i]);
      break;
    case 0:
    case 7:
    case 8:
    case 12:
      for (int i = 0; i < 16; ++i) set(i, palette_256[i]);
      break;
    // Any other mode leaves the palette unchanged.
    default:
      break;
  }
}
