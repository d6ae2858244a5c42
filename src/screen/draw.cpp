// Drawing primitives: the alpha blend with its tables, pixel writes, filled and exclusive-or
// rectangles, and glyphs of the built-in fonts on 1-byte and 32-bit surfaces.
#include "screen/draw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "screen/screen.h"
#include "screen/screen_internal.h"

namespace {

// Blend tables, built the first time a 32-bit image is made.
uint8_t* blend_colour = nullptr;  // [a][new][old] -> component
uint8_t* blend_alpha = nullptr;   // [a][old alpha] -> alpha

void build_blend_tables() {
  if (blend_colour) return;
  auto* c = static_cast<uint8_t*>(std::malloc(size_t(1) << 24));
  auto* a = static_cast<uint8_t*>(std::malloc(size_t(1) << 16));
  if (!c || !a) {
    std::free(c);
    std::free(a);
    return;
  }
  for (int al = 0; al < 256; ++al) {
    double f = al / 255.0;
    for (int nw = 0; nw < 256; ++nw) {
      uint8_t* row = c + (size_t(al) << 16) + (size_t(nw) << 8);
      for (int old = 0; old < 256; ++old) {
        int v;
        if (al == 0) v = old;
        else if (al == 255) v = nw;
        else if (al == 127 || al == 128) v = ((old & 0xFE) + (nw & 0xFE)) / 2;
        else v = int(f * nw + (1.0 - f) * old + 0.5);
        row[old] = uint8_t(v);
      }
    }
    for (int old = 0; old < 256; ++old)
      a[(al << 8) + old] = uint8_t((1.0 - (1.0 - f) * (1.0 - old / 255.0)) * 255.0 + 0.5);
  }
  blend_alpha = a;
  blend_colour = c;
}

bool drawable(const RtImage* im) { return im && !im->is_text && im->pixels; }

// The rectangle x <= px < x + w, y <= py < y + h cut to the surface (inclusive corners).
ClipRect cut(const RtImage* im, int32_t x, int32_t y, int32_t w, int32_t h) {
  ClipRect r{std::max<int32_t>(x, 0), std::max<int32_t>(y, 0),
             int32_t(std::min<int64_t>(int64_t(x) + w, im->width) - 1),
             int32_t(std::min<int64_t>(int64_t(y) + h, im->height) - 1)};
  return r;
}

inline uint64_t bytes8(uint8_t v) { return 0x0101010101010101ull * v; }

// Stores eight pixels (fewer at the right edge of the drawn area).
inline void store_pixels(uint8_t* dst, uint64_t v, int32_t n) {
  if (n == 8 && (reinterpret_cast<uintptr_t>(dst) & 7) == 0)
    image_store(*reinterpret_cast<uint64_t*>(dst), v);
  else
    surface_write(dst, &v, size_t(n));
}

// 1-byte surfaces: eight glyph pixels at a time. c is the drawn area (inside the surface and
// the glyph box); the glyph box starts at (x0, y0) and is w pixels wide.
void glyph_bytes(RtImage* im, const uint8_t* g, int32_t x0, int32_t y0, bool wide,
                 const GlyphPen& pen, const ClipRect& c) {
  uint8_t mask = uint8_t(im->color_mask);
  int32_t w = wide ? 16 : 8;
  int32_t r0 = c.y1 - y0, r1 = c.y2 - y0 + 1;
  if (c.x1 > x0) {
    // Cut on the left: pixel by pixel.
    uint8_t F = uint8_t(pen.fore & mask), B = uint8_t(pen.back & mask);
    for (int32_t r = r0; r < r1; ++r) {
      uint8_t* line = im->pixels + size_t(y0 + r) * im->width;
      for (int32_t x = c.x1; x <= c.x2; ++x) {
        int32_t i = x - x0;
        bool set = g[r * 8 + (wide ? i / 2 : i)] != 0;
        if (pen.print_mode == 1 && !set) continue;
        if (pen.print_mode == 2 && set) continue;
        image_store(line[x], set ? F : B);
      }
    }
    return;
  }
  uint64_t F = bytes8(uint8_t(pen.fore & mask));
  uint64_t B = bytes8(uint8_t(pen.back & mask));
  int32_t right = c.x2 + 1;  // first column not drawn
  uint8_t* first = im->pixels + size_t(c.y1) * im->width + x0;
  if (!wide && pen.print_mode == 3 && x0 + 8 <= right && (im->width & 7) == 0 &&
      (reinterpret_cast<uintptr_t>(first) & 7) == 0) {
    // The usual case: whole aligned glyph rows, one store each.
    uint64_t FB = F ^ B;
    for (int32_t r = r0; r < r1; ++r) {
      uint64_t G;
      std::memcpy(&G, g + r * 8, 8);
      image_store(*reinterpret_cast<uint64_t*>(first + size_t(r - r0) * im->width),
                  B ^ (G & FB));
    }
    return;
  }
  for (int32_t r = r0; r < r1; ++r) {
    uint8_t rowg[16];
    if (wide) {
      for (int i = 0; i < 8; ++i) rowg[2 * i] = rowg[2 * i + 1] = g[r * 8 + i];
    } else {
      std::memcpy(rowg, g + r * 8, 8);
    }
    uint8_t* line = im->pixels + size_t(y0 + r) * im->width;
    for (int32_t half = 0; half < w; half += 8) {
      int32_t n = std::min<int32_t>(8, right - (x0 + half));
      if (n <= 0) break;
      uint64_t G;
      std::memcpy(&G, rowg + half, 8);
      uint8_t* dst = line + x0 + half;
      if (pen.print_mode == 3) {
        store_pixels(dst, B ^ (G & (F ^ B)), n);
        continue;
      }
      uint64_t old = 0;
      surface_read(&old, dst, size_t(n));
      store_pixels(dst, pen.print_mode == 1 ? (old & ~G) | (F & G) : (old & G) | (B & ~G), n);
    }
  }
}

// 32-bit surfaces: pixel by pixel through the blend of pixel writes.
void glyph_32(RtImage* im, const uint8_t* g, int32_t x0, int32_t y0, bool wide,
              const GlyphPen& pen, const ClipRect& c) {
  for (int32_t y = c.y1; y <= c.y2; ++y) {
    int32_t r = y - y0;
    uint32_t* line = reinterpret_cast<uint32_t*>(im->pixels) + size_t(y) * im->width;
    for (int32_t x = c.x1; x <= c.x2; ++x) {
      int32_t i = x - x0;
      bool set = g[r * 8 + (wide ? i / 2 : i)] != 0;
      if (pen.print_mode == 1 && !set) continue;
      if (pen.print_mode == 2 && set) continue;
      uint32_t colour = set ? pen.fore : pen.back;
      uint32_t* p = line + x;
      image_store(*p, im->blend_off ? colour : blend_pixel(colour, image_load(*p)));
    }
  }
}

}  // namespace

bool blend_tables_ready() {
  build_blend_tables();
  return blend_colour != nullptr;
}

ClipRect surface_rect(const RtImage* im) {
  return ClipRect{0, 0, int32_t(im->width) - 1, int32_t(im->height) - 1};
}

uint32_t blend_pixel(uint32_t colour, uint32_t old) {
  uint32_t a = colour >> 24;
  if (a == 0) return old;
  if (a == 255) return colour;
  build_blend_tables();
  if (!blend_colour) return colour;
  const uint8_t* t = blend_colour + (size_t(a) << 16);
  auto comp = [&](int shift) {
    return uint32_t(t[(((colour >> shift) & 255) << 8) + ((old >> shift) & 255)]) << shift;
  };
  uint32_t alpha = blend_alpha[(a << 8) + (old >> 24)];
  return (alpha << 24) | comp(16) | comp(8) | comp(0);
}

void surface_pixel_write(RtImage* im, int32_t x, int32_t y, uint32_t colour) {
  // Out-of-surface coordinates write nothing, so no caller can reach outside the pixels.
  if (!drawable(im) || x < 0 || y < 0 || x >= im->width || y >= im->height) return;
  size_t i = size_t(y) * im->width + size_t(x);
  if (im->bytes_per_pixel == 1) {
    image_store(im->pixels[i], uint8_t(colour & im->color_mask));
    return;
  }
  uint32_t* p = reinterpret_cast<uint32_t*>(im->pixels) + i;
  if (im->blend_off) image_store(*p, colour);
  else image_store(*p, blend_pixel(colour, image_load(*p)));
}

void pixel_write(int32_t x, int32_t y, uint32_t colour) {
  surface_pixel_write(write_page, x, y, colour);
}

void rect_fill(RtImage* im, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  if (!drawable(im)) return;
  ClipRect c = cut(im, x, y, w, h);
  if (c.x2 < c.x1) return;
  size_t n = size_t(c.x2 - c.x1 + 1);
  for (int32_t py = c.y1; py <= c.y2; ++py) {
    uint8_t* row = im->pixels + (size_t(py) * im->width + c.x1) * im->bytes_per_pixel;
    if (im->bytes_per_pixel == 1) surface_fill(row, uint8_t(colour), n);
    else surface_fill32(row, colour, n);
  }
}

void rect_xor(RtImage* im, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  if (!drawable(im)) return;
  ClipRect c = cut(im, x, y, w, h);
  for (int32_t py = c.y1; py <= c.y2; ++py) {
    size_t row = size_t(py) * im->width;
    for (int32_t px = c.x1; px <= c.x2; ++px) {
      if (im->bytes_per_pixel == 1) {
        uint8_t& p = im->pixels[row + px];
        image_store(p, uint8_t(image_load(p) ^ (colour & im->color_mask)));
      } else {
        uint32_t& p = reinterpret_cast<uint32_t*>(im->pixels)[row + px];
        image_store(p, image_load(p) ^ colour);
      }
    }
  }
}

LoadedFontHooks loaded_font_hooks{nullptr, nullptr};

void glyph_draw(RtImage* im, uint32_t font, uint8_t code, int32_t x, int32_t y,
                const GlyphPen& pen, const ClipRect& clip) {
  if (!drawable(im) || font >= uint32_t(FONT_COUNT)) return;
  if (font >= 32) {
    if (loaded_font_hooks.draw) loaded_font_hooks.draw(im, font, code, x, y, pen, clip);
    return;
  }
  const uint8_t* g = font_glyph(font, code);
  if (!g) return;
  int32_t fw = font_metrics[font].width, fh = font_metrics[font].height;
  // The drawn area: the glyph box cut to the surface and the clip rectangle.
  ClipRect c = cut(im, x, y, fw, fh);
  c.x1 = std::max(c.x1, clip.x1);
  c.y1 = std::max(c.y1, clip.y1);
  c.x2 = std::min(c.x2, clip.x2);
  c.y2 = std::min(c.y2, clip.y2);
  if (c.x2 < c.x1 || c.y2 < c.y1) return;
  bool wide = fw == 16;
  if (im->bytes_per_pixel == 1) glyph_bytes(im, g, x, y, wide, pen, c);
  else glyph_32(im, g, x, y, wide, pen, c);
}
