// Graphics primitives on pixel pages: coordinates, viewport and window, points, lines and
// boxes, circles and arcs, flood fill, the DRAW language, colour values and image
// attributes, and text at a graphics point. Every operation works on the write page (or
// the image it names) and returns at once, doing nothing, while an error is pending.
#pragma once
#include <cstdint>

#include "screen/screen.h"

// ---- Coordinates, points, viewport and window ---------------------------------------------



// ---- Lines and boxes -----------------------------------------------------------------------



// ---- Circles, ellipses and arcs ------------------------------------------------------------



// ---- Flood fill ----------------------------------------------------------------------------



// ---- The DRAW language ---------------------------------------------------------------------



// ---- Colour values and image attributes ----------------------------------------------------
// Each takes an optional image: a page number (created on first use) or a negative handle
// (error 258 when invalid), used when `passed` is non-zero; otherwise the write page. A
// palette image is any image with a palette (text pages included); its colour values are
// indices, which the readers require to be at most color_mask and below 256 (error 5).
// After an error nothing changes and the result is 0.

// Components are clamped to 0..255. 32-bit image: 0xFF000000 | r << 16 | g << 8 | b.
// Palette image: the nearest of its first color_mask + 1 entries (16 on a text page) by
// |dr| + |dg| + |db|, the lowest index among equals.
uint32_t color_rgb(int32_t r, int32_t g, int32_t b, int32_t image, int32_t passed);
// As color_rgb with alpha on 32-bit images; on a palette image an alpha of 0 gives its
// transparent colour when it has one.
uint32_t color_rgba(int32_t r, int32_t g, int32_t b, int32_t a, int32_t image, int32_t passed);
// 32-bit image: bits 24-31. Palette image: 0 for its transparent colour, else 255.
int32_t color_alpha(uint32_t colour, int32_t image, int32_t passed);
// 32-bit image: the colour's own bits; palette image: those of the palette entry.
int32_t color_red(uint32_t colour, int32_t image, int32_t passed);
int32_t color_green(uint32_t colour, int32_t image, int32_t passed);
int32_t color_blue(uint32_t colour, int32_t image, int32_t passed);

void blend_on(int32_t image, int32_t passed);       // 32-bit images only, else error 5
void blend_off_set(int32_t image, int32_t passed);  // 32-bit images; others unchanged
int32_t blend_state(int32_t image, int32_t passed); // -1 when 32-bit and blending, else 0
int32_t pixel_size(int32_t image, int32_t passed);  // 4 32-bit, 0 text page, 1 otherwise

// flags: bit 0 colour given, bit 1 image given. Palette image: the colour (below 256)
// becomes the transparent colour, none makes it -1. 32-bit image: every pixel with the
// colour's red, green and blue gets alpha 0 (once; nothing is remembered), none does
// nothing. Text page: only none, which does nothing. Anything else is error 5.
void set_clear_color(uint32_t colour, int32_t image, int32_t flags);
int32_t clear_color(int32_t image, int32_t passed);  // text -1, palette its index, 32-bit 0
// 32-bit images, alpha 0..255 (else error 5). flags: bit 0 colour1, bit 1 colour2, bit 2
// image. Two different colours: pixels whose four bytes each lie between the colours'
// bytes get the alpha; one colour (or two equal): the pixels equal to it; none: all pixels.
void set_alpha(int32_t alpha, uint32_t colour1, uint32_t colour2, int32_t image, int32_t flags);

uint32_t default_color(int32_t image, int32_t passed);     // fore_color
uint32_t background_color(int32_t image, int32_t passed);  // back_color
// Palette images, index 0..255 (else error 5): the entry with alpha 0xFF / the entry set
// to the value unchanged.
uint32_t palette_color(int32_t index, int32_t image, int32_t passed);
void set_palette_color(int32_t index, uint32_t value, int32_t image, int32_t passed);
// flags: bit 0 source given, bit 1 destination given; defaults: the read page to the write
// page. Both need palettes (error 5); all 256 entries are copied.
void copy_palette(int32_t source, int32_t destination, int32_t flags);
// kind 1 both colours, 2 foreground only, 3 background only (print_mode 3, 1, 2); a text
// page takes only kind 1; anything else is error 5.
void set_print_mode(int32_t kind, int32_t image, int32_t passed);
int32_t print_mode_of(int32_t image, int32_t passed);

// Font 8, 9, 14, 15, 16, 17 or a loaded font, else error 258; a text page takes only
// fixed-width fonts (error 5). A text screen page changes every page of the screen with the
// display paused (cursor and view kept); any other image takes the font with its cursor at
// 1, 1 and its default text view.
void set_font(int32_t font, int32_t image, int32_t passed);
// Font 8, 14, 16 or a loaded font (else error 258); without one (passed 0) the write
// page's font.
int32_t font_width(int32_t font, int32_t passed);
int32_t font_height(int32_t font, int32_t passed);

// ---- Text at a graphics point --------------------------------------------------------------


