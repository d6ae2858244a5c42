// The PRINT engine: characters at the text cursor of the write page, control characters,
// wrapping and the held line end, line ends with scrolling of the text view, print zones,
// and one character at the cursor of a text page or a pixel surface (pixels through the
// drawing primitives).
#include <cstdio>
#include <cstring>

#include "frame/errors.h"
#include "platform/platform_console.h"
#include "platform/platform_threads.h"
#include "screen/draw.h"
#include "screen/screen.h"
#include "screen/screen_internal.h"
#include "screen/text.h"
#include "screen/text_internal.h"
#include "sound/sound.h"
#include "strings/strings.h"

namespace {

bool control_on = true;

inline int16_t col_of(const RtImage* im) { return im->cursor_col; }
inline int16_t row_of(const RtImage* im) { return im->cursor_row; }
inline void set_col(RtImage* im, int32_t c) { image_store(im->cursor_col, int16_t(c)); }
inline void set_row(RtImage* im, int32_t r) { image_store(im->cursor_row, int16_t(r)); }
inline void set_held(RtImage* im, uint8_t h) { image_store(im->cursor_held, h); }

// Fixed pixel width used for cursor arithmetic (1 for a variable-width font).
inline int32_t step_width(const RtImage* im) {
  int32_t fw = font_width_of(im);
  return fw > 0 ? fw : 1;
}

// The pixel width of a character in the write page's font (a loaded variable-width font
// gives each character its own).
int32_t glyph_width(const RtImage* im, uint32_t code = ' ') {
  int32_t fw = font_width_of(im);
  if (fw > 0) return fw;
  if (im->font >= 32 && loaded_font_hooks.advance) return loaded_font_hooks.advance(im->font, code);
  return 8;
}

// Last column of a line: the cursor value a held line end shows.
int32_t last_column(const RtImage* im) {
  return im->is_text ? im->width : im->width / step_width(im);
}

// True when the cursor has gone past the line after a character.
bool past_line_end(const RtImage* im) {
  if (im->is_text) return im->cursor_col > im->width;
  int32_t fw = step_width(im);
  return (int32_t(im->cursor_col) - 1) * fw > int32_t(im->width) - fw;
}

// Draws one character and advances; returns true when the line end wrapped.
bool put_char(RtImage* im, uint32_t code, bool newline, bool more) {
  if (font_width_of(im) == 0 && !im->is_text &&
      int32_t(col_of(im)) + glyph_width(im, code) > im->width)
    line_end(im);
  put_glyph(im, code);
  set_col(im, col_of(im) + (font_width_of(im) == 0 && !im->is_text ? glyph_width(im, code) : 1));
  if (!past_line_end(im)) return false;
  if (newline || more) {
    line_end(im);
    return true;
  }
  set_col(im, last_column(im));
  set_held(im, 1);
  return false;
}

// Fills pixel rows [y0, y0 + h) between x0 and x1 (exclusive) with the back colour.
void fill_band(RtImage* im, int32_t x0, int32_t x1, int32_t y0, int32_t h, uint32_t colour) {
  if (x1 > x0) rect_fill(im, x0, y0, x1 - x0, h, colour);
}

// Variable-width fonts: blank the rest of the zone of `zone` pixels and move the cursor to
// the next zone, or end the line when the next zone starts at or past the right edge.
void pixel_zone_advance(RtImage* im, int32_t zone) {
  int32_t x = im->cursor_col - 1;
  int32_t next = (x / zone + 1) * zone;
  int32_t y = (im->cursor_row - 1) * font_height_of(im);
  if (next >= im->width) {
    fill_band(im, x, im->width, y, font_height_of(im), im->back_color);
    line_end(im);
  } else {
    fill_band(im, x, next, y, font_height_of(im), im->back_color);
    set_col(im, next + 1);
  }
}

void tab(RtImage* im, bool newline, bool more) {
  if (font_width_of(im) == 0 && !im->is_text) {
    pixel_zone_advance(im, 64);
    return;
  }
  do {
    bool last = col_of(im) % 8 == 0;  // this space lands the cursor on 9, 17, ...
    if (put_char(im, ' ', newline, more || !last)) return;
    if (im->cursor_held) return;
  } while ((col_of(im) - 1) % 8 != 0);
}

void cursor_right(RtImage* im) {
  int32_t cols = image_columns(im);
  if (im->cursor_col < cols) set_col(im, im->cursor_col + 1);
  else if (im->cursor_row < im->view_bottom_row) set_row(im, im->cursor_row + 1), set_col(im, 1);
  else set_col(im, cols);
}

void cursor_left(RtImage* im) {
  if (im->cursor_col > 1) {
    set_col(im, im->cursor_col - 1);
  } else if (im->cursor_row > im->view_top_row && im->cursor_row <= im->view_bottom_row) {
    set_row(im, im->cursor_row - 1);
    set_col(im, image_columns(im));
  }
}

// A control character's action; false when the code is not one.
bool control_char(RtImage* im, uint32_t c, bool newline, bool more) {
  switch (c) {
    case 7:  // the bell sounds during the pause
      sound_bell();
      platform_sleep_ms(250);
      return true;
    case 9: tab(im, newline, more); return true;
    case 10:
    case 13: line_end(im); return true;
    case 11:
      set_col(im, 1);
      set_row(im, im->view_top_row);
      return true;
    case 12: CLS(0, 0, 0); return true;
    case 28: cursor_right(im); return true;
    case 29: cursor_left(im); return true;
    case 30:
      if (im->view_top_row < im->cursor_row && im->cursor_row <= im->view_bottom_row)
        set_row(im, im->cursor_row - 1);
      return true;
    case 31:
      if (im->view_top_row <= im->cursor_row && im->cursor_row < im->view_bottom_row)
        set_row(im, im->cursor_row + 1);
      return true;
    default: return false;
  }
}

}  // namespace

void control_chars(int32_t mode) { control_on = mode != 2; }

// A console page writes the bytes to standard output and only counts columns (for the
// print zones, POS and the fit of the next item); a line end is a line feed.
static void console_print(RtImage* im, const uint8_t* text, int32_t len, bool newline) {
  if (len > 0) platform_console_write(text, size_t(len));
  int32_t col = im->cursor_col;
  for (int32_t i = 0; i < len; i++) col = text[i] == '\n' || text[i] == '\r' ? 1 : std::min(col + 1, 32767);
  if (newline) {
    platform_console_write("\n", 1);
    col = 1;
  }
  set_col(im, col);
}

void new_line() {
  if (error_pending() || !write_page) return;
  line_end(write_page);
}

void line_end(RtImage* im) {
  if (im->is_console) {
    console_print(im, nullptr, 0, true);
    return;
  }
  set_col(im, 1);
  int32_t row = im->cursor_row + 1;
  int32_t top = im->view_top_row, bottom = std::min<int32_t>(im->view_bottom_row, image_rows(im));
  if (row <= bottom) {
    set_row(im, row);
    return;
  }
  if (top >= 1 && top <= bottom) {
    if (im->is_text) {
      size_t row_bytes = size_t(im->width) * 2;
      uint8_t* base = im->pixels + size_t(top - 1) * row_bytes;
      surface_move(base, base + row_bytes, size_t(bottom - top) * row_bytes);
      uint16_t cell = uint16_t(32 | (text_attribute(im->fore_color, im->back_color) << 8));
      surface_fill16(im->pixels + size_t(bottom - 1) * row_bytes, cell, im->width);
    } else {
      int32_t fh = font_height_of(im);
      size_t band = size_t(im->width) * im->bytes_per_pixel * fh;
      uint8_t* base = im->pixels + size_t(top - 1) * band;
      surface_move(base, base + band, size_t(bottom - top) * band);
      fill_band(im, 0, im->width, (bottom - 1) * fh, fh, im->back_color);
    }
  }
  set_row(im, std::max(1, bottom));
}

void draw_char(uint32_t code) {
  if (error_pending() || !write_page) return;
  put_glyph(write_page, code);
}

void put_glyph(RtImage* im, uint32_t code) {
  int32_t col = im->cursor_col, row = im->cursor_row;
  if (im->is_text) {
    if (col < 1 || row < 1 || col > im->width || row > im->height) return;
    uint8_t cell[2] = {uint8_t(code), text_attribute(im->fore_color, im->back_color)};
    surface_write(im->pixels + (size_t(row - 1) * im->width + size_t(col - 1)) * 2, cell, 2);
    return;
  }
  int32_t fw = font_width_of(im), fh = font_height_of(im);
  int64_t x0 = int64_t(col - 1) * (fw > 0 ? fw : 1), y0 = int64_t(row - 1) * fh;
  if (x0 < 0 || y0 < 0 || x0 >= im->width || y0 >= im->height) return;
  glyph_draw(im, im->font, uint8_t(code), int32_t(x0), int32_t(y0),
             GlyphPen{im->fore_color, im->back_color, im->print_mode}, surface_rect(im));
}

int32_t char_width() {
  if (error_pending() || !write_page) return 0;
  return glyph_width(write_page);
}

void print_bytes(const uint8_t* text, int32_t len, bool newline) {
  RtImage* im = write_page;
  if (!im) return;
  if (im->is_console) {
    console_print(im, text, len, newline);
    return;
  }
  if (im->cursor_held) {
    if (len > 0) {
      set_held(im, 0);
      line_end(im);
    } else if (newline) {
      set_held(im, 0);
    }
  }
  bool wide = font_metrics[im->font < FONT_COUNT ? im->font : 16].flags & FONT_WIDE_CHARS;
  int32_t step = wide ? 4 : 1;
  bool wrapped = false;
  for (int32_t i = 0; i + step <= len; i += step) {
    uint32_t c = text[i];
    if (wide) c |= uint32_t(text[i + 1]) << 8 | uint32_t(text[i + 2]) << 16 | uint32_t(text[i + 3]) << 24;
    bool more = i + 2 * step <= len;
    im = write_page;  // a control character (CLS) keeps the page, but stay exact
    if (control_on && control_char(im, c, newline, more)) {
      wrapped = false;
      continue;
    }
    wrapped = put_char(im, c, newline, more);
  }
  if (newline && !wrapped) line_end(im);
}

void print_text(RtString* text, int32_t newline) {
  if (error_pending()) return;
  print_bytes(text ? text->text : nullptr, text ? text->len : 0, newline != 0);
}

void print_fit(RtString* text) {
  if (error_pending()) return;
  RtImage* im = write_page;
  if (!im || im->cursor_held || im->cursor_col == 1 || !text) return;
  if (im->is_text) {
    if (int64_t(im->cursor_col) + text->len - 1 > im->width) new_line();
    return;
  }
  bool wide = font_metrics[im->font < FONT_COUNT ? im->font : 16].flags & FONT_WIDE_CHARS;
  int64_t chars = wide ? text->len / 4 : text->len;
  int64_t pixels = chars * glyph_width(im);
  if (font_width_of(im) == 0 && !wide) {
    pixels = 0;
    for (int32_t i = 0; i < text->len; ++i) pixels += glyph_width(im, text->text[i]);
  }
  if (int64_t(im->cursor_col - 1) * step_width(im) + pixels > im->width)
    new_line();
}

void print_zone() {
  if (error_pending()) return;
  RtImage* im = write_page;
  if (!im) return;
  if (im->cursor_held) {
    new_line();
    set_held(im, 0);
  }
  if (font_width_of(im) == 0 && !im->is_text) {
    pixel_zone_advance(im, 112);
    return;
  }
  int32_t cols = image_columns(im);
  static const uint8_t space = ' ';
  for (;;) {
    print_bytes(&space, 1, false);
    if (error_pending()) return;
    int32_t c = im->cursor_col;
    if (c == 1 || ((c - 1) % 14 == 0 && c <= cols - 13) || c >= cols) return;
  }
}
