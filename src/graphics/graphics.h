// Graphics primitives on pixel pages: coordinates, viewport and window, points, lines and
// boxes, circles and arcs, flood fill, the DRAW language, colour values and image
// attributes, and text at a graphics point. Every operation works on the write page (or
// the image it names) and returns at once, doing nothing, while an error is pending.
#pragma once
#include <cstdint>

#include "screen/draw.h"
#include "screen/screen.h"

// ---- Coordinates, points, viewport and window ---------------------------------------------

// A user point becomes a pixel: with a window (view_state 2) px = [x * scale_x +
// scale_offset_x] + view_offset_x, with a viewport only px = [x] + view_offset_x, else
// px = [x] (likewise y); [v] is the nearest integer, ties to even. Pixels are drawn only
// inside the viewport (the whole page when view_state is 0).
//
// Pixel coordinates travel as doubles holding whole numbers, so coordinates far beyond any
// page (1e30) keep their exact relation to the page and are clipped, never wrapped. A
// NaN or infinite coordinate maps to no pixel: a line or point given one draws nothing,
// and a box (LINE ... B) draws only its sides whose ends are finite.

// Maps a user point with an image's mapping; false when a coordinate is NaN or infinite.
bool map_user_point(const RtImage* im, float x, float y, double* px, double* py);
// The same mapping without the rounding (window: x * scale + scale offset + view offset).
void map_user_exact(const RtImage* im, double x, double y, double* px, double* py);
// True when the pixel lies inside the image's viewport.
inline bool in_viewport(const RtImage* im, double px, double py) {
  return px >= im->view_x1 && px <= im->view_x2 && py >= im->view_y1 && py <= im->view_y2;
}

// PSET and PRESET: flags say what was given. PRESET's default colour is back_color. Both
// set draw_color and move the graphics cursor.
enum : int32_t { PSET_STEP = 1, PSET_COLOUR = 2 };
void PSET(float x, float y, uint32_t colour, int32_t flags);
void PRESET(float x, float y, uint32_t colour, int32_t flags);
// POINT (x, y): the read page's pixel (byte AND color_mask, or the 32-bit value), -1
// outside the viewport. POINT (n): 0, 1 the graphics cursor in viewport pixels, 2, 3 in
// user coordinates; anything else is error 5.
double POINT(float x, float y);
double POINT(double n);
// VIEW: flags say what was given; VIEW_SCREEN is the SCREEN form (coordinates relative to
// the page, not to the viewport).
enum : int32_t { VIEW_COORDS = 1, VIEW_SCREEN = 2, VIEW_FILL = 4, VIEW_BORDER = 8 };
void VIEW(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill, uint32_t border,
          int32_t flags);
// WINDOW: flags say what was given; WINDOW_SCREEN is the SCREEN form (y grows downward).
enum : int32_t { WINDOW_COORDS = 1, WINDOW_SCREEN = 2 };
void WINDOW(float x1, float y1, float x2, float y2, int32_t flags);

// PMAP(coordinate, function): the window mapping of the write page both ways, in pixels
// relative to the viewport. 0: user x to pixel x, 1: user y to pixel y (rounded as drawing
// rounds), 2: pixel x to user x, 3: pixel y to user y. Without a window the value is
// returned unchanged (0 and 1 rounded). Another function number, or a text page, is error 5.
float PMAP(float coordinate, int32_t function);

// Filled rectangle in user coordinates, mapped and clipped to the viewport.
void box_fill_user(float x1, float y1, float x2, float y2, uint32_t colour);
// Filled rectangle in pixels on the write page, no mapping and no viewport clipping (it is
// still cut to the page).
void box_fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
// pixel_write only inside the write page's viewport.
void pixel_write_clipped(int64_t x, int64_t y, uint32_t colour);

// Puts the graphics tables back to their start-up state (the flood fill's work storage is
// released).
void graphics_reset();


// ---- Lines and boxes -----------------------------------------------------------------------

// LINE: kind LINE_SEGMENT, LINE_BOX (B) or LINE_FILLED_BOX (BF); flags say what was
// given: the first point, STEP on the second or the first point, the colour, the style. A
// style is 16 bits read from the top bit, repeating every 16 pixels.
enum : int32_t { LINE_SEGMENT = 0, LINE_BOX = 1, LINE_FILLED_BOX = 2 };
enum : int32_t {
  LINE_FIRST_POINT = 1, LINE_STEP_SECOND = 2, LINE_STEP_FIRST = 4, LINE_COLOUR = 8,
  LINE_STYLE = 16
};
void LINE(float x1, float y1, float x2, float y2, uint32_t colour, int32_t kind,
          uint32_t style, int32_t flags);
// Mapped, clipped, styled line in user coordinates on the write page.
void line_user(float x1, float y1, float x2, float y2, uint32_t colour, uint32_t style);
// Clipped solid line between pixels (whole numbers) on the write page.
void line_pixels(double x1, double y1, double x2, double y2, uint32_t colour);

// A segment between whole-numbered pixel ends clipped to an inclusive rectangle.
struct ClippedSegment {
  bool visible;
  int32_t x1, y1, x2, y2;  // clipped ends, inside the box when visible
  double skipped;          // pixels cut from the start (whole number, may exceed 2^31)
};
ClippedSegment clip_segment(double x1, double y1, double x2, double y2, const ClipRect& box);


// ---- Circles, ellipses and arcs ------------------------------------------------------------

// CIRCLE: flags say what was given. A negative start or end draws a radius line to that
// end; angles above 2 pi are error 5; end < start draws the arc that wraps through angle 0.
enum : int32_t {
  CIRCLE_STEP = 1, CIRCLE_COLOUR = 2, CIRCLE_START = 4, CIRCLE_END = 8, CIRCLE_ASPECT = 16
};
void CIRCLE(double x, double y, double radius, uint32_t colour, double start, double end,
            double aspect, int32_t flags);


// ---- Flood fill ----------------------------------------------------------------------------

// PAINT (colour form): fills the 4-connected region around the point that does not have
// the border colour (the fill colour when no border is given), within the viewport.
// flags say what was given; PAINT_BACKGROUND, the third argument of the tile-pattern form,
// is error 5 here.
enum : int32_t { PAINT_STEP = 1, PAINT_FILL = 2, PAINT_BORDER = 4, PAINT_BACKGROUND = 8 };
void PAINT(float x, float y, uint32_t fill, uint32_t border, int32_t flags);
// The fill itself from a pixel of the write page, with stored values (colours already
// masked); returns the number of pixels painted.
int64_t paint_region(int32_t px, int32_t py, uint32_t fill, uint32_t stop);


// ---- The DRAW language ---------------------------------------------------------------------

// DRAW: runs a string of pen commands on the write page (the string is not freed).
//   U D L R E F G H [n]   move n steps (1 without a number) up, down, left, right and along
//                         the four diagonals, scaled by S and turned by A or TA
//   M x,y  M+x,-y         move to a pixel of the page, or by an offset when a sign follows M
//   B, N                  the next move draws nothing / leaves the pen where it was
//   A n, TA n             turn to n x 90 degrees (n 0-3) / to n degrees
//   C n, S n              pen colour (a whole number) / scale n / 4 (not negative)
//   P fill,border         flood fill at the pen (whole numbers); the pen takes the fill colour
//   X<reference>          run the string variable the reference names, then go on
// Numbers: blanks first, one sign, digits with one point, or "=" and a variable reference
// (variable_reference). Letters are case-insensitive; blanks and ";" separate commands. The
// pen starts at the graphics cursor with draw_color, draw_angle and draw_scale, and its
// final place becomes the graphics cursor. Pixels are stretched across by the aspect of the
// screen mode (5/6 in modes 1, 7, 13; 5/12 in 2, 8; 35/48 in 9, 10), so U and R of the same
// length look alike. Errors: 5 for a text page, a letter that is no command, a missing
// number where one is needed, a malformed number or reference; 6 for X strings nested more
// than 8,192 deep and for values that overflow (a pen beyond the range of a graphics
// cursor, a colour beyond 32 bits). What came before the error has been drawn.
void DRAW(RtString* commands);

// Type codes of variable references.
enum : int32_t {
  VAR_INT8 = 1, VAR_UINT8 = 129, VAR_INT16 = 2, VAR_UINT16 = 130, VAR_INT32 = 20,
  VAR_UINT32 = 148, VAR_INT64 = 5, VAR_UINT64 = 133, VAR_SINGLE = 4, VAR_DOUBLE = 8,
  VAR_EXTENDED = 6, VAR_STRING = 3
};
// VARPTR$: a 3-byte temp string, the type code and the variable's 16-bit offset in the
// low-memory data segment (little-endian); a string variable's offset is that of its 4-byte
// low descriptor. An unknown type code or an offset outside 0-65535 is error 5.
RtString* variable_reference(int32_t type, int32_t offset);



// ---- Colour values and image attributes ----------------------------------------------------
// Each takes an optional image: a page number (created on first use) or a negative handle
// (error 258 when invalid), used when `passed` is IMAGE_GIVEN; with 0 the write page. A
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

// flags say what was given. Palette image: the colour (below 256)
// becomes the transparent colour, none makes it -1. 32-bit image: every pixel with the
// colour's red, green and blue gets alpha 0 (once; nothing is remembered), none does
// nothing. Text page: only none, which does nothing. Anything else is error 5.
enum : int32_t { CLEAR_COLOUR_GIVEN = 1, CLEAR_IMAGE_GIVEN = 2 };
void set_clear_color(uint32_t colour, int32_t image, int32_t flags);
int32_t clear_color(int32_t image, int32_t passed);  // text -1, palette its index, 32-bit 0
// 32-bit images, alpha 0..255 (else error 5). flags say what was given. Two different
// colours: pixels whose four bytes each lie between the colours' bytes get the alpha; one
// colour (or two equal): the pixels equal to it; none: all pixels.
enum : int32_t { ALPHA_COLOUR1 = 1, ALPHA_COLOUR2 = 2, ALPHA_IMAGE = 4 };
void set_alpha(int32_t alpha, uint32_t colour1, uint32_t colour2, int32_t image, int32_t flags);

uint32_t default_color(int32_t image, int32_t passed);     // fore_color
uint32_t background_color(int32_t image, int32_t passed);  // back_color
// Palette images, index 0..255 (else error 5): the entry with alpha 0xFF / the entry set
// to the value unchanged.
uint32_t palette_color(int32_t index, int32_t image, int32_t passed);
void set_palette_color(int32_t index, uint32_t value, int32_t image, int32_t passed);
// flags say what was given; defaults: the read page to the write page. Both need palettes
// (error 5); all 256 entries are copied.
enum : int32_t { COPY_PALETTE_SOURCE = 1, COPY_PALETTE_DESTINATION = 2 };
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
// Font 8, 14, 16 or a loaded font (else error 258); without one (passed 0, not
// FONT_GIVEN) the write page's font.
constexpr int32_t FONT_GIVEN = 1;
int32_t font_width(int32_t font, int32_t passed);
int32_t font_height(int32_t font, int32_t passed);

// ---- Text at a graphics point --------------------------------------------------------------

// Draws text with its first glyph's top-left pixel at the mapped point (x, y) of the image
// (AT_POINT_IMAGE; else the write page): no wrapping, no scrolling, control bytes drawn as
// their glyphs, the text cursor untouched. Glyphs come from the image's font and print mode
// (the routine text output draws with), clipped to its viewport. AT_POINT_STEP: the point
// is the graphics cursor plus (x, y), and the cursor moves there. A text page is error 5;
// an empty text does nothing. The text is not freed.
enum : int32_t { AT_POINT_STEP = 1, AT_POINT_IMAGE = 2 };
void print_at_point(float x, float y, RtString* text, int32_t image, int32_t flags);


