// Drawing primitives on pixel surfaces: single pixels with the alpha blend, filled and
// exclusive-or rectangles, and the glyphs of the built-in fonts. Text output, graphics text,
// the line-input cursor and END draw through these and nothing else.
//
// Contract shared by every function here:
// - A surface is any valid RtImage that is not a text page (`is_text` 0); a null surface or a
//   text page draws nothing.
// - Every write is clipped: to the surface, and to the clip rectangle where one is given.
//   Nothing outside the pixels is ever read or written, whatever the coordinates.
// - Pixels are stored through the shared-memory helpers of screen.h (the display thread may
//   read the surface at the same time).
// - 1-byte (palette) surfaces store colour indices; 4-byte surfaces store 0xAARRGGBB.
// - None of them checks or raises errors: callers check `pending_error` and validate their
//   arguments first.
#pragma once
#include <cstdint>

struct RtImage;  // screen/screen.h

// An inclusive pixel rectangle: x1 <= x <= x2, y1 <= y <= y2 (empty when x2 < x1 or y2 < y1).
struct ClipRect {
  int32_t x1, y1, x2, y2;
};
// The whole of a surface: (0, 0) - (width - 1, height - 1).
ClipRect surface_rect(const RtImage* surface);

// ---- Pixels ---------------------------------------------------------------------------------

// The alpha blend of a 32-bit colour over an old pixel: alpha 0 keeps the old pixel, 255
// replaces it, 127 and 128 average each colour channel (low bit dropped), any other alpha a
// mixes a/255 of the new channel with the rest of the old one, rounded; the result's alpha
// is 1 - (1 - a)(1 - old alpha). Falls back to the new colour when the blend tables could
// not be allocated.
uint32_t blend_pixel(uint32_t colour, uint32_t old);

// Writes one pixel: on a 1-byte surface colour & color_mask; on a 32-bit surface the colour
// itself with `blend_off` 1, blend_pixel over the old pixel with `blend_off` 0. Coordinates
// outside the surface write nothing.
void surface_pixel_write(RtImage* surface, int32_t x, int32_t y, uint32_t colour);
// surface_pixel_write on the write page.
void pixel_write(int32_t x, int32_t y, uint32_t colour);

// ---- Rectangles -----------------------------------------------------------------------------

// Stores `colour` unblended into the pixels x <= px < x + w, y <= py < y + h (a 1-byte
// surface takes its low byte). Clipped to the surface.
void rect_fill(RtImage* surface, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);

// The box fill: the inclusive rectangle (x1, y1)-(x2, y2), cut to the surface; a 1-byte
// surface takes colour & color_mask, a 32-bit surface is blended as surface_pixel_write
// blends when `blend` is true (callers pass !blend_off), else the colour is stored.
void surface_box_fill(RtImage* surface, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      uint32_t colour, bool blend);

// Exclusive-or of every pixel of the rectangle x <= px < x + w, y <= py < y + h with
// `colour` (& color_mask on a 1-byte surface), unblended whatever `blend_off` says: drawing
// the same rectangle twice restores the surface. Clipped to the surface. A one-pixel-wide
// rectangle is a bar cursor.
void rect_xor(RtImage* surface, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);

// ---- Glyphs ---------------------------------------------------------------------------------

// How a glyph is drawn: print mode 1 writes `fore` on the set pixels of the glyph only,
// 2 `back` on the clear pixels only, 3 both. Other modes are not valid.
struct GlyphPen {
  uint32_t fore;
  uint32_t back;
  uint8_t print_mode;  // 1, 2 or 3
};

// Draws character `code` of built-in font `font` (8, 14, 16; the double-width 9, 15, 17
// draw each glyph column twice, 16 pixels wide) with its top-left pixel at (x, y) of the
// surface. Each pixel is written as surface_pixel_write would write it (blended on a 32-bit
// surface unless `blend_off`), restricted to the surface and to `clip`. A font that is not
// built in draws nothing. The glyph occupies font_metrics[font].width x height pixels.
void glyph_draw(RtImage* surface, uint32_t font, uint8_t code, int32_t x, int32_t y,
                const GlyphPen& pen, const ClipRect& clip);

// Fonts loaded from files (numbers 32 and up) are rasterised above this layer; the loader
// installs these when it loads a font, and glyph_draw and text output reach such fonts
// through them. `advance` is a character's pixel width; `draw` draws one character as
// glyph_draw does (its cell is advance x font height).
struct LoadedFontHooks {
  int32_t (*advance)(uint32_t font, uint32_t code);
  void (*draw)(RtImage* surface, uint32_t font, uint32_t code, int32_t x, int32_t y,
               const GlyphPen& pen, const ClipRect& clip);
};
extern LoadedFontHooks loaded_font_hooks;
