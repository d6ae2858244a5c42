// The text statements and functions around PRINT: COLOR, CLS, LOCATE, VIEW PRINT, POS and
// CSRLIN, all on the write page.
#include <cstring>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/lowmem.h"
#include "screen/draw.h"
#include "screen/screen.h"
#include "screen/screen_internal.h"
#include "screen/text.h"

namespace {

// Offset into low_memory of the 4000 bytes that auto_resize_to_80x50 saves and restores.
constexpr size_t TEXT_MEMORY = 0xB8000;

// Inclusive bound; the tables below use 0xFFFFFFFF to accept any value.
bool in_range(uint32_t v, uint32_t max) { return v <= max; }

// CLS fills through the box fill with blending switched off.
void fill_box(RtImage* im, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t fill) {
  surface_box_fill(im, x0, y0, x1, y1, fill, false);
}

// Rows are 1-based and clamped to 1..height, and each row is width 16-bit cells, so row 3 of an
// 80-column page starts 320 bytes in; a range that is empty after clamping writes nothing.
void clear_text_rows(RtImage* im, int32_t first, int32_t last, uint16_t cell) {
  first = std::max(1, first);
  last = std::min<int32_t>(last, im->height);
  if (last < first) return;
  surface_fill16(im->pixels + size_t(first - 1) * im->width * 2, cell,
                 size_t(last - first + 1) * im->width);
}

void fill_viewport_or_page(RtImage* im, uint32_t fill) {
  if (im->view_state != 0) fill_box(im, im->view_x1, im->view_y1, im->view_x2, im->view_y2, fill);
  else fill_box(im, 0, 0, im->width - 1, im->height - 1, fill);
}

void centre_graphics_cursor(RtImage* im) {
  // View state 2 centres in window coordinates; otherwise the centre is the viewport's pixel
  // centre, computed in integers, less the view offset, so 0..639 gives 320.
  if (im->view_state == 2) {
    im->gfx_x = (im->window_x1 + im->window_x2) / 2;
    im->gfx_y = (im->window_y1 + im->window_y2) / 2;
  } else {
    im->gfx_x = float((im->view_x1 + im->view_x2 + 1) / 2 - im->view_offset_x);
    im->gfx_y = float((im->view_y1 + im->view_y2 + 1) / 2 - im->view_offset_y);
  }
}

// LOCATE beyond the start-up screen: switch to 80 x 50 text keeping the first 25 rows.
void auto_resize_to_80x50() {
  // 25 rows of 80 two-byte cells, read before WIDTH and written back after it, together with the
  // colours.
  static uint8_t saved[4000];
  surface_read(saved, low_memory + TEXT_MEMORY, sizeof saved);
  uint32_t fore = write_page->fore_color, back = write_page->back_color;
  WIDTH(0, 80, 50, WIDTH_COLUMNS | WIDTH_ROWS);
  // After an error, or with no write page, nothing is restored.
  if (error_pending() || !write_page) return;
  surface_write(low_memory + TEXT_MEMORY, saved, sizeof saved);
  write_page->fore_color = fore;
  write_page->back_color = back;
}

}  // namespace

void COLOR(uint32_t fore, uint32_t back, uint32_t, int32_t passed) {
  // Nothing happens unless at least one part is passed; the border value itself is never read,
  // only its flag.
  if (error_pending() || (passed & (COLOR_FOREGROUND | COLOR_BACKGROUND | COLOR_BORDER)) == 0)
    return;
  RtImage* im = write_page;
  if (!im) return;
  bool f = passed & COLOR_FOREGROUND, b = passed & COLOR_BACKGROUND, d = passed & COLOR_BORDER;
  uint32_t fmax, bmax;
  // Text pages use row 0 of the table and 32-bit pages use the default, where any colour passes;
  // other graphics pages go by their mode number.
  uint32_t mode = im->is_text ? 0 : im->bits_per_pixel == 32 ? 32 : im->mode;
  switch (mode) {
    case 0: fmax = 31, bmax = 15; break;
    case 1: fmax = 15, bmax = 0xFFFFFFFFu; break;
    case 2: fmax = 1, bmax = 15; break;
    case 7:
    case 8: fmax = 15, bmax = 15; break;
    case 9: fmax = 15, bmax = 63; break;
    case 10: fmax = 3, bmax = 8; break;
    case 11: fmax = 1, bmax = 1; break;
    case 12: fmax = 15, bmax = 15; break;
    case 13:
    case 256: fmax = 255, bmax = 255; break;
    default: fmax = bmax = 0xFFFFFFFFu; break;
  }
  if ((f && !in_range(fore, fmax)) || (b && !in_range(back, bmax)) || (d && mode != 0)) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  // Mode 1 sets palette entries: the foreground goes to entry 0, and only the background's parity
  // matters, odd (e.g. 1) giving colours 3, 5, 7 and even giving 2, 4, 6 in entries 1 to 3.
  if (mode == 1) {
    if (f) image_store(im->palette[0], palette_256[fore]);
    if (b) {
      static const int odd[3] = {3, 5, 7}, even[3] = {2, 4, 6};
      const int* set = (back & 1) ? odd : even;
      for (int i = 0; i < 3; ++i) image_store(im->palette[1 + i], palette_256[set[i]]);
    }
    return;
  }
  if (f) im->fore_color = fore;
  if (!b) return;
  switch (mode) {
    // Text backgrounds 8 to 15 pass the check but keep only three bits, so 9 becomes 1.
    case 0: im->back_color = back & 7; break;
    case 2:
    case 7:
    case 8: image_store(im->palette[0], palette_256[back]); break;
    case 9: image_store(im->palette[0], palette_64[back]); break;
    case 10: image_store(im->palette[4], back); break;
    default: im->back_color = back; break;
  }
}

void CLS(int32_t method, uint32_t fill, int32_t passed) {
  if (error_pending()) return;
  RtImage* im = write_page;
  if (!im) return;
  bool has_method = passed & CLS_METHOD, has_fill = passed & CLS_FILL;
  // An explicit fill is checked against color_mask only on one-byte-per-pixel graphics pages.
  if (!has_fill) fill = im->back_color;
  else if (!im->is_text && im->bytes_per_pixel == 1 && fill > im->color_mask) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  if (has_method && (method < 0 || method > 2)) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  // Every accepted CLS homes the cursor to the top view row, clears the held state and resets the
  // DRAW angle and scale.
  image_store(im->cursor_row, im->view_top_row);
  image_store(im->cursor_col, int16_t(1));
  image_store(im->cursor_held, uint8_t(0));
  im->draw_angle = 0;
  im->draw_scale = 1.0;
  if (im->is_text) {
    // Background goes in bits 4-6, the foreground in the low nibble, and foreground bit 16 sets
    // bit 7: fill 1 with foreground 30 gives 0x10 | 14 | 0x80 = 0x9E, under a space character.
    uint8_t attr = uint8_t(((fill & 7) << 4) | (im->fore_color & 15) |
                           ((im->fore_color & 16) ? 128 : 0));
    uint16_t cell = uint16_t(32 | (attr << 8));
    if (!has_method) {
      // With no method the last page row is cleared as well as the view; method 1 clears no text.
      clear_text_rows(im, im->view_top_row, im->view_bottom_row, cell);
      clear_text_rows(im, im->height, im->height, cell);
    } else if (method == 0) {
      clear_text_rows(im, 1, im->height, cell);
    } else if (method == 2) {
      clear_text_rows(im, im->view_top_row, im->view_bottom_row, cell);
    }
    return;
  }
  if (!has_method || method == 1) {
    fill_viewport_or_page(im, fill);
  } else if (method == 0) {
    fill_box(im, 0, 0, im->width - 1, im->height - 1, fill);
  } else {
    // Text view rows as pixel rows: rows 3 to 5 with a 16-pixel font cover y 32 to 79.
    int32_t fh = font_height_of(im);
    fill_box(im, 0, (im->view_top_row - 1) * fh, im->width - 1, im->view_bottom_row * fh - 1,
             fill);
  }
  if (!has_method || method != 2) centre_graphics_cursor(im);
}

void LOCATE(int32_t row, int32_t column, int32_t cursor, int32_t start, int32_t stop,
            int32_t passed) {
  if (error_pending()) return;
  RtImage* im = write_page;
  if (!im) return;
  bool r = passed & LOCATE_ROW, c = passed & LOCATE_COLUMN, cu = passed & LOCATE_CURSOR,
       st = passed & LOCATE_START, sp = passed & LOCATE_STOP;
  if (r) {
    int32_t rows = image_rows(im);
    // Rows below the view are refused; rows past its bottom pass only when they are the last
    // screen row, or through the one-shot auto_resize flag.
    if (row < im->view_top_row) {
      raise_error(ERR_ILLEGAL_FUNCTION_CALL);
      return;
    }
    if (row != rows && row > im->view_bottom_row) {
      if (!auto_resize) {
        raise_error(ERR_ILLEGAL_FUNCTION_CALL);
        return;
      }
      // The flag is cleared before the checks, so a refused LOCATE still uses up the resize; the
      // column is checked against the old width.
      auto_resize = 0;
      if (row > 50 || (c && (column < 1 || column > image_columns(im)))) {
        raise_error(ERR_ILLEGAL_FUNCTION_CALL);
        return;
      }
      auto_resize_to_80x50();
      if (error_pending()) return;
      // The switch replaces write_page.
      im = write_page;
    }
  }
  int32_t cols = image_columns(im);
  // Everything is checked before any store, so a refused call leaves the cursor unchanged.
  if ((c && (column < 1 || column > cols)) || (cu && cursor != 0 && cursor != 1) ||
      (st && (start < 0 || start > 31)) || (sp && (stop < 0 || stop > 31))) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  if (r) {
    image_store(im->cursor_row, int16_t(row));
    image_store(im->cursor_held, uint8_t(0));
  }
  if (c) {
    image_store(im->cursor_col, int16_t(column));
    image_store(im->cursor_held, uint8_t(0));
  }
  // With neither row nor column, a nonzero held state becomes 2.
  if (!r && !c && im->cursor_held) image_store(im->cursor_held, uint8_t(2));
  bool screen = im->flags & IMAGE_SCREEN_PAGE;
  if (cu) {
    uint8_t v = cursor != 0;
    image_store(im->cursor_visible, v);
    // On a screen page, every page with a nonzero table slot gets the same visibility.
    if (screen)
      for (int32_t p = 0; p < page_count(); ++p)
        if (int32_t s = page_table_slot(p)) image_store(image_slot(s)->cursor_visible, v);
  }
  if (st || sp) {
    if (st) image_store(im->cursor_first_line, uint8_t(start));
    if (sp) image_store(im->cursor_last_line, uint8_t(stop));
    if (screen)
      for (int32_t p = 0; p < page_count(); ++p)
        if (int32_t s = page_table_slot(p)) {
          // Both lines come from this page, so passing only one still leaves every page with one
          // cursor shape.
          image_store(image_slot(s)->cursor_first_line, im->cursor_first_line);
          image_store(image_slot(s)->cursor_last_line, im->cursor_last_line);
        }
  }
}

void VIEW_PRINT(int32_t top, int32_t bottom, int32_t passed) {
  if (error_pending()) return;
  RtImage* im = write_page;
  if (!im) return;
  int32_t rows = image_rows(im);
  // With no arguments the view is every row.
  if (passed) {
    if (top < 1 || top > bottom || bottom > rows) {
      raise_error(ERR_ILLEGAL_FUNCTION_CALL);
      return;
    }
  } else {
    top = 1;
    bottom = rows;
  }
  im->view_top_row = int16_t(top);
  im->view_bottom_row = int16_t(bottom);
  image_store(im->cursor_row, int16_t(top));
  image_store(im->cursor_col, int16_t(1));
  image_store(im->cursor_held, uint8_t(0));
}

int32_t POS(int32_t) {
  if (error_pending() || !write_page) return 0;
  // A held cursor reads as column 1; the argument is unused.
  return write_page->cursor_held ? 1 : write_page->cursor_col;
}

int32_t CSRLIN() {
  if (error_pending() || !write_page) return 0;
  RtImage* im = write_page;
  if (!im->cursor_held) return im->cursor_row;
  // A held cursor reads as the next row, capped at the view bottom: row 23 in a view of 1..25
  // gives 24, and row 25 gives 25.
  return im->cursor_row + 1 < im->view_bottom_row ? im->cursor_row + 1 : im->view_bottom_row;
}
