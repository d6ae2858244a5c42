// The screen statements: SCREEN (mode and page changes), PCOPY, WIDTH and PALETTE, the
// default colours, and the start-up of the screen subsystem.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "frame/console.h"
#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/flags.h"
#include "frame/lowmem.h"
#include "screen/screen.h"
#include "screen/screen_internal.h"

// Set by WIDTH and width_graphics. text_geometry consumes and clears it, and change_mode clears it
// for any other kind of screen.
WidthRequest width_request{};
int32_t printer_width = 80;
// Set to 1 only at the end of screen_startup. WIDTH and every SCREEN call except a bare SCREEN 0
// clear it.
uint8_t auto_resize = 0;

namespace {

// Offsets into low_memory: where the first text pages live, and where mode 13's pixels live.
constexpr size_t TEXT_MEMORY = 0xB8000;
constexpr size_t MODE13_MEMORY = 0xA0000;
// The page number last made active. Its graphics state is copied into a pixel page when that page
// becomes active.
int32_t last_active_page = 0;
bool page0_is_program_image = false;  // page 0 is an image made the screen by SCREEN -handle

bool width_request_pending() {
  return width_request.columns || width_request.rows || width_request.font;
}

// Columns and rows of page 0 as the replaced screen had them.
void screen_cells(int32_t* cols, int32_t* rows) {
  *cols = *rows = 0;
  // With no page 0 (the first SCREEN at start-up), the replaced screen counts as 0 × 0.
  int32_t s = page_table_slot(0);
  if (!s) return;
  RtImage* p0 = image_slot(s);
  *cols = image_columns(p0);
  *rows = image_rows(p0);
}

// Text geometry of a new SCREEN 0 from the WIDTH request and the replaced screen's cells.
void text_geometry(int32_t old_cols, int32_t old_rows, int32_t* cols, int32_t* rows,
                   int32_t* font) {
  const WidthRequest& r = width_request;
  if (r.columns && r.rows && r.font) {
    *cols = r.columns, *rows = r.rows, *font = r.font;
  } else if (r.columns) {
    *cols = r.columns, *rows = 25, *font = 16;
    // Only columns given: a replaced 43- or 50-row screen keeps its rows and font, and 40 columns
    // take the next font number. For example, WIDTH 40 on 80 × 43 gives 40 × 43 with font 15.
    if (old_rows == 43) *rows = 43, *font = 14;
    if (old_rows == 50) *rows = 50, *font = 8;
    if (*cols == 40) *font += 1;
  } else if (r.rows) {
    *rows = r.rows;
    *font = r.rows == 43 ? 14 : r.rows == 50 ? 8 : 16;
    *cols = 80;
    // Only rows given: a replaced 40-column screen stays at 40 columns.
    if (old_cols == 40) *cols = 40, *font += 1;
  } else {
    *cols = 80, *rows = 25, *font = 16;
    // Nothing requested: the replaced geometry is kept where it matches. For example, 80 × 50
    // stays 80 × 50 with font 8.
    if (old_cols == 80 && old_rows == 50) *font = 8, *rows = 50;
    else if (old_cols == 40 && old_rows == 50) *cols = 40, *rows = 50, *font = 9;
    else if (old_cols == 80 && old_rows == 43) *rows = 43, *font = 8;
    else if (old_cols == 40 && old_rows == 43) *cols = 40, *rows = 43, *font = 9;
    else if (old_cols == 40 && old_rows == 25) *cols = 40, *font = 17;
  }
  // Any 25-row screen gets font 17 at 40 columns or 16 at 80, whatever was chosen above.
  if (*cols == 40 && *rows == 25) *font = 17;
  if (*cols == 80 && *rows == 25) *font = 16;
  // The request is consumed, so the next SCREEN 0 does not reuse it.
  width_request = {};
}

// Builds the eight text pages of SCREEN 0. False when memory ran out.
bool build_text_screen(int32_t cols, int32_t rows, int32_t font) {
  // Two bytes per cell. 40 × 25 and 80 × 25 pages are rounded up to 2048 and 4096 bytes.
  int32_t page_size = cols * rows * 2;
  if (cols == 40 && rows == 25) page_size = 2048;
  if (cols == 80 && rows == 25) page_size = 4096;
  // Counts how many pages fit in the 64 KB text window; the rest get heap memory. For example, 80
  // × 25 fits 16, capped at 8, and 80 × 60 (9600 bytes) fits 6.
  int32_t in_low = std::min(8, 65536 / page_size);
  for (int32_t p = 0; p < 8; ++p) {
    int32_t slot = p < in_low
        ? image_new_over(low_memory + TEXT_MEMORY + size_t(p) * page_size, cols, rows, 0)
        : image_new(cols, rows, 0);
    if (!slot) return false;
    RtImage* im = image_slot(slot);
    im->flags |= IMAGE_SCREEN_PAGE;
    image_set_font(font, im);
    page_set(p, slot);
  }
  // Fills the whole 64 KB window (32768 cells), including any part no page uses.
  surface_fill16(low_memory + TEXT_MEMORY, 0x0720, 65536 / 2);
  return true;
}

bool build_graphics_screen(int32_t mode, int32_t old_cols, int32_t old_rows) {
  ModeInfo m{};
  mode_info(mode, &m);
  int32_t slot;
  if (mode == 13) {
    slot = image_new_over(low_memory + MODE13_MEMORY, m.width, m.height, 13);
    // Mode 13's page lies over low memory, and its 64000 bytes there are cleared.
    if (slot) surface_fill(low_memory + MODE13_MEMORY, 0, 64000);
  } else {
    slot = image_new(m.width, m.height, mode);
  }
  if (!slot) return false;
  RtImage* im = image_slot(slot);
  im->flags |= IMAGE_SCREEN_PAGE;
  // Keeps the 8-pixel font when the replaced screen had 60 rows and the new mode is 11 or 12, or
  // 43 rows and the new mode is 9 or 10.
  if (((mode == 11 || mode == 12) && old_cols == 80 && old_rows == 60) ||
      ((mode == 9 || mode == 10) && old_cols == 80 && old_rows == 43))
    image_set_font(8, im);
  page_set(0, slot);
  return true;
}

// Frees the whole screen before a mode change. keep: a slot that must survive (the image
// that becomes the new page 0).
void free_screen(int32_t keep) {
  // Pages that share page 0's slot or the kept slot are skipped. Page 0 is released unless it is a
  // program image or the kept slot; in that case it only loses the screen-page flag and stays a
  // handle.
  int32_t p0 = page_table_slot(0);
  for (int32_t p = 1; p < page_count(); ++p) {
    int32_t s = page_table_slot(p);
    if (s && s != p0 && s != keep) image_release_slot(s);
  }
  if (p0) {
    if (page0_is_program_image || p0 == keep) image_slot(p0)->flags &= ~IMAGE_SCREEN_PAGE;
    else image_release_slot(p0);
  }
  if (keep) image_slot(keep)->flags &= ~IMAGE_SCREEN_PAGE;
  page0_is_program_image = false;
  // After this the table is empty and nothing is selected. The caller must build page 0 before
  // write_page is used.
  pages_clear();
  set_write_page(0);
  set_read_page(0);
  set_display_page(0);
}

// Step 9/10 of SCREEN: the colour and view reset of a newly selected page.
void reset_page_view(RtImage* im) {
  // color_defaults acts on write_page, so callers select the page before calling this.
  color_defaults();
  im->view_top_row = 1;
  int32_t rows = image_rows(im);
  // A cursor below the last row moves to row 1. It is written with image_store because the display
  // thread reads cursor fields.
  if (im->cursor_row > rows) image_store(im->cursor_row, int16_t(1));
  // The bottom row of the view is one above the last row, at least 1; for example, 25 rows give
  // 24.
  im->view_bottom_row = int16_t(std::max(1, rows - 1));
}

void copy_graphics_state(RtImage* to, const RtImage* from) {
  // Copies the byte range from view_x1 through draw_scale, which depends on these fields staying
  // together in that order in RtImage.
  size_t begin = offsetof(RtImage, view_x1);
  size_t end = offsetof(RtImage, draw_scale) + sizeof(double);
  std::memcpy(reinterpret_cast<char*>(to) + begin, reinterpret_cast<const char*>(from) + begin,
              end - begin);
}

// Mode change: rebuild page 0 (and the text pages). False when memory ran out.
bool change_mode(int32_t mode, int32_t handle_slot_) {
  int32_t old_cols, old_rows;
  // The old text cells are read before free_screen releases page 0.
  screen_cells(&old_cols, &old_rows);
  free_screen(handle_slot_);
  bool ok;
  // SCREEN with a handle: the program's image itself becomes page 0, and no other pages are built.
  if (handle_slot_) {
    image_slot(handle_slot_)->flags |= IMAGE_SCREEN_PAGE;
    page_set(0, handle_slot_);
    page0_is_program_image = true;
    width_request = {};
    ok = true;
  } else if (mode == 0) {
    int32_t cols, rows, font;
    text_geometry(old_cols, old_rows, &cols, &rows, &font);
    ok = build_text_screen(cols, rows, font);
  } else {
    width_request = {};
    ok = build_graphics_screen(mode, old_cols, old_rows);
  }
  // On failure all selections stay cleared, and SCREEN raises a critical error.
  if (!ok) return false;
  int32_t p0 = page_table_slot(0);
  set_write_page(p0);
  set_read_page(p0);
  set_display_page(p0);
  // Drawing angle and scale start from 0 and 1 on every new screen.
  write_page->draw_angle = 0;
  write_page->draw_scale = 1.0;
  last_active_page = 0;
  return true;
}

}  // namespace

void color_defaults() {
  RtImage* im = write_page;
  if (!im) return;
  // Defaults: text pages use 7 on 0, modes 1 and 10 use 3, and modes 2 and 11 use 1. 32-bit pages
  // use opaque white on opaque black; every other mode uses 15 on 0.
  im->fore_color = 15;
  im->back_color = 0;
  if (im->is_text) im->fore_color = 7;
  else if (im->mode == 1 || im->mode == 10) im->fore_color = 3;
  else if (im->mode == 2 || im->mode == 11) im->fore_color = 1;
  else if (im->bits_per_pixel == 32) im->fore_color = 0xFFFFFFFFu, im->back_color = 0xFF000000u;
  im->draw_color = im->fore_color;
}

void SCREEN(int32_t mode, int32_t, int32_t active, int32_t visual, int32_t, int32_t passed) {
  if (error_pending()) return;
  bool mode_given = passed & SCREEN_MODE, active_given = passed & SCREEN_ACTIVE,
       visual_given = passed & SCREEN_VISUAL;
  // A console program accepts only a bare SCREEN 0, which changes nothing.
  if (console_program) {
    // A console program has only its console page: SCREEN 0 keeps it, a pixel mode or
    // other pages cannot exist.
    if (!(mode_given && mode == 0 && (passed & ~SCREEN_MODE) == 0)) raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  // Any SCREEN other than a bare SCREEN 0 turns auto-resize off.
  if (!(mode_given && mode == 0 && (passed & ~SCREEN_MODE) == 0)) auto_resize = 0;

  bool change = false;
  int32_t handle_s = 0;
  if (mode_given) {
    // A negative mode is an image handle. It counts as a change only when the image is not already
    // page 0.
    if (mode < 0) {
      handle_s = handle_slot(mode);
      if (!handle_s) return;
      change = handle_s != page_table_slot(0);
    } else {
      // Modes 3 to 6 and anything above 13 are rejected, so modes 256 and 32 reach the screen only
      // through a handle.
      if ((mode >= 3 && mode <= 6) || mode > 13) {
        raise_error(ERR_ILLEGAL_FUNCTION_CALL);
        return;
      }
      int32_t p0 = page_table_slot(0);
      // A rebuild happens when there is no screen yet, the mode differs, or a WIDTH request is
      // waiting.
      change = !p0 || image_slot(p0)->mode != mode || width_request_pending();
    }
  }
  if (active_given && active < 0) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  // An active page given alone also becomes the visual page.
  if (!visual_given && active_given) visual = active, visual_given = true;
  if (visual_given && visual < 0) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  // Without a rebuild, page_slot creates missing pages, and the call returns early when nothing
  // would change.
  if (!change) {
    bool page_change = false;
    if (active_given) {
      int32_t s = page_slot(active);
      if (!s) return;
      page_change |= s != write_page_slot || s != read_page_slot;
    }
    if (visual_given) {
      int32_t s = page_slot(visual);
      if (!s) return;
      page_change |= s != display_page_slot();
    }
    if (!page_change) return;
  }

  bool paused = false;
  // The rebuild runs between display_handshake_begin and display_handshake_end, with
  // surfaces_changed set before it.
  if (change) {
    display_handshake_begin();
    paused = true;
    surfaces_changed.store(1, std::memory_order_release);
    if (!change_mode(mode, handle_s)) {
      display_handshake_end();
      // The handshake is ended before the critical error is raised.
      critical_error(ERR_CRITICAL_OUT_OF_MEMORY);  // no memory for the new screen
      return;
    }
  }
  if (active_given) {
    // Looked up again because change_mode rebuilt the table. Graphics pages above 0 are created
    // here when first named.
    int32_t s = page_slot(active);
    if (s && (s != write_page_slot || s != read_page_slot)) {
      set_write_page(s);
      set_read_page(s);
      reset_page_view(write_page);
      // When a different pixel page becomes active, it takes the graphics state of the page active
      // before it; text pages do not.
      if (active != last_active_page && !write_page->is_text) {
        int32_t from = page_table_slot(last_active_page);
        if (from && from != s) copy_graphics_state(write_page, image_slot(from));
      }
      last_active_page = active;
    }
  }
  if (visual_given) {
    int32_t s = page_slot(visual);
    if (s && s != display_page_slot()) {
      set_display_page(s);
      // Changing the visual page also resets the view of the write page.
      if (write_page) reset_page_view(write_page);
    }
  }
  if (paused) display_handshake_end();
}

void PCOPY(int32_t source, int32_t destination) {
  if (error_pending()) return;
  // Page numbers go through page_slot. Negative numbers are checked directly against the slot
  // table.
  auto resolve = [](int32_t n) -> int32_t {
    if (n >= 0) return page_slot(n);
    int64_t s = -int64_t(n);
    if (s >= image_slots_used() || !image_slot(int32_t(s))->valid) {
      raise_error(ERR_ILLEGAL_FUNCTION_CALL);
      return 0;
    }
    return int32_t(s);
  };
  int32_t s = resolve(source);
  if (!s) return;
  int32_t d = resolve(destination);
  if (!d || s == d) return;
  RtImage* a = image_slot(s);
  RtImage* b = image_slot(d);
  // Both images need the same bytes per pixel and size. A palette image also needs a destination
  // colour mask at least as wide; for example, a mask of 15 copied into a mask of 3 is rejected.
  if (a->bytes_per_pixel != b->bytes_per_pixel || a->width != b->width ||
      a->height != b->height || (a->bytes_per_pixel == 1 && b->color_mask < a->color_mask)) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  // surface_move is used because either image may be a page the display thread reads.
  surface_move(b->pixels, a->pixels, image_bytes(a));
}

namespace {

// WIDTH on a 256-colour or 32-bit page: a new pixel size.
void width_any_size(RtImage* im, int32_t slot, int32_t cols, int32_t rows, int32_t passed) {
  // A variable-width font (width 0) counts as 1 pixel per column, so WIDTH 100 gives 100 pixels.
  // With an 8 × 16 font, WIDTH 80, 30 gives 640 × 480.
  int32_t fw = std::max(1, font_width_of(im)), fh = font_height_of(im);
  int64_t w = (passed & WIDTH_COLUMNS) ? int64_t(cols) * fw : im->width;
  int64_t h = (passed & WIDTH_ROWS) ? int64_t(rows) * fh : im->height;
  if (w > 65535 || h > 65535) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  if (w == im->width && h == im->height) return;
  size_t bytes = size_t(w) * size_t(h) * im->bytes_per_pixel;
  // The new buffer is allocated before anything changes, so a failure leaves the image as it was.
  auto* pix = static_cast<uint8_t*>(std::calloc(bytes, 1));
  if (!pix) {
    raise_error(ERR_OUT_OF_MEMORY);
    return;
  }
  // Resizing a screen page frees the other pages, under the display handshake.
  bool screen = im->flags & IMAGE_SCREEN_PAGE;
  if (screen) {
    display_handshake_begin();
    surfaces_changed.store(1, std::memory_order_release);
    free_other_pages();
  }
  image_release_memory_lock(im);
  if (im->flags & IMAGE_OWNS_PIXELS) std::free(im->pixels);
  im->pixels = pix;
  im->flags |= IMAGE_OWNS_PIXELS;
  im->width = uint16_t(w);
  im->height = uint16_t(h);
  // Colours and font are saved because image_reset replaces them.
  uint32_t fore = im->fore_color, back = im->back_color, font = im->font;
  image_reset(slot);
  image_set_font(int32_t(font), im);
  im->fore_color = fore;
  im->back_color = back;
  im->draw_color = fore;
  if (screen) display_handshake_end();
}

// WIDTH on a palette graphics page (modes 1-13).
void width_graphics(RtImage* im, int32_t slot, int32_t cols, int32_t rows, int32_t passed) {
  int32_t cur_cols = image_columns(im), cur_rows = image_rows(im);
  if (!(passed & WIDTH_COLUMNS)) cols = cur_cols;
  if (!(passed & WIDTH_ROWS)) rows = cur_rows;
  int32_t font = 0;
  // A font is chosen only when columns × 8 equals the pixel width. For example, on a 640 × 480
  // mode 12 page, 60 rows give font 8 and 30 rows give 16.
  if (int64_t(cols) * 8 == im->width) {
    int64_t h = im->height;
    if (im->mode <= 8 || im->mode == 13) {
      if (int64_t(rows) * 8 == h) font = 8;
    } else if (im->mode == 9 || im->mode == 10) {
      // 43 rows on a 350-pixel page are accepted with font 8.
      if (int64_t(rows) * 8 == h || (rows == 43 && h == 350)) font = 8;
      else if (int64_t(rows) * 14 == h) font = 14;
    } else {
      if (int64_t(rows) * 8 == h) font = 8;
      else if (int64_t(rows) * 16 == h) font = 16;
    }
  }
  if (font) {
    // The same font needs no rebuild.
    if (uint32_t(font) == im->font) return;
    display_handshake_begin();
    surfaces_changed.store(1, std::memory_order_release);
    free_other_pages();
    uint32_t fore = im->fore_color, back = im->back_color;
    image_reset(slot);
    image_set_font(font, im);
    im->fore_color = fore;
    im->back_color = back;
    im->draw_color = fore;
    display_handshake_end();
    return;
  }
  // Otherwise a text-mode size switches to SCREEN 0 with a full request; for example, 40, 43 asks
  // for font 15.
  if ((cols == 40 || cols == 80) && (rows == 25 || rows == 43 || rows == 50)) {
    width_request = {cols, rows, (rows >= 50 ? 8 : rows >= 43 ? 14 : 16) + (cols <= 40)};
    SCREEN(0, 0, 0, 0, 0, SCREEN_MODE);
    return;
  }
  raise_error(ERR_ILLEGAL_FUNCTION_CALL);
}

}  // namespace

void WIDTH(int32_t device, int32_t columns, int32_t rows, int32_t passed) {
  if (error_pending()) return;
  auto_resize = 0;
  if (device == 2) {
    // The printer accepts only a column count from 1 to 255.
    if (!(passed & WIDTH_COLUMNS) || columns < 1 || columns > 255) {
      raise_error(ERR_ILLEGAL_FUNCTION_CALL);
      return;
    }
    printer_width = columns;
    return;
  }
  if (device != 0 || (passed & (WIDTH_COLUMNS | WIDTH_ROWS)) == 0 ||
      ((passed & WIDTH_COLUMNS) && columns < 1) || ((passed & WIDTH_ROWS) && rows < 1)) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  RtImage* im = write_page;
  if (!im) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  if (im->mode == 256 || im->mode == 32) {
    width_any_size(im, write_page_slot, columns, rows, passed);
    return;
  }
  if (im->is_text) {
    int32_t cols = (passed & WIDTH_COLUMNS) ? columns : im->width;
    int32_t rws = (passed & WIDTH_ROWS) ? rows : im->height;
    // A text page is limited to 2^24 cells.
    if (cols > 65535 || rws > 65535 || int64_t(cols) * rws > (int64_t(1) << 24)) {
      raise_error(ERR_ILLEGAL_FUNCTION_CALL);  // no text page that large
      return;
    }
    // The font follows the rows and adds 1 at 40 columns or fewer; for example, 80 × 50 gives 8
    // and 40 × 25 gives 17.
    int32_t font = (rws >= 50 ? 8 : rws >= 43 ? 14 : 16) + (cols <= 40);
    if (uint32_t(font) == im->font && cols == im->width && rws == im->height) return;
    // Only what was given is recorded: a missing value follows the text-mode rules.
    bool both = (passed & WIDTH_COLUMNS) && (passed & WIDTH_ROWS);
    if (both) width_request = {cols, rws, font};
    else width_request = {(passed & WIDTH_COLUMNS) ? cols : 0, (passed & WIDTH_ROWS) ? rws : 0, 0};
    SCREEN(0, 0, 0, 0, 0, SCREEN_MODE);
    return;
  }
  width_graphics(im, write_page_slot, columns, rows, passed);
}

void PALETTE(int32_t attribute, int32_t colour, int32_t passed) {
  if (error_pending()) return;
  RtImage* im = write_page;
  if (!im) return;
  // With no arguments, the mode's default palette is restored.
  if (!passed) {
    palette_reset(im);
    return;
  }
  if (im->bits_per_pixel == 32 || !im->palette) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  uint32_t a = uint32_t(attribute) & 255;
  uint32_t c = uint32_t(colour);
  auto vga = [&](uint32_t max_attr) -> bool {
    // The colour holds 6-bit red in bits 0-5, green in 8-13 and blue in 16-21, and any other bit
    // is rejected. conv maps 63 to 255 and 0 to 0, and the entry is stored with no alpha bits.
    if (a > max_attr || (c & ~0x3F3F3Fu)) return false;
    auto conv = [](uint32_t v) { return uint32_t(std::lround(v * 4.0634918 - 0.4999999)); };
    uint32_t r = conv(c & 63), g = conv((c >> 8) & 63), b = conv((c >> 16) & 63);
    image_store(im->palette[a], (r << 16) | (g << 8) | b);
    return true;
  };
  auto table = [&](uint32_t max_attr, uint32_t max_colour, const uint32_t* t) -> bool {
    // These modes index a constant table with the colour number.
    if (a > max_attr || c > max_colour) return false;
    image_store(im->palette[a], t[c]);
    return true;
  };
  bool ok;
  switch (im->mode) {
    case 13:
    case 256: ok = vga(255); break;
    case 12: ok = vga(15); break;
    case 11: ok = vga(1); break;
    case 0:
    case 9: ok = table(15, 63, palette_64); break;
    case 1:
    case 7:
    case 8: ok = table(15, 15, palette_256); break;
    case 2: ok = table(1, 15, palette_256); break;
    case 10:
      // Mode 10 accepts attributes 0-3 and colours 0-8, stored as numbers in entries 4-7 like
      // palette_reset.
      ok = a <= 3 && c <= 8;
      if (ok) image_store(im->palette[a + 4], c);
      break;
    default: ok = false;
  }
  if (!ok) raise_error(ERR_ILLEGAL_FUNCTION_CALL);
}

void screen_startup() {
  // The slot table and page table come first because SCREEN builds its pages in them.
  image_slots_startup();
  pages_startup();
  palettes_startup();
  fonts_startup();
  width_request = {};
  page0_is_program_image = false;
  last_active_page = 0;
  printer_width = 80;
  SCREEN(0, 0, 0, 0, 0, SCREEN_MODE);
  // Set after the start-up SCREEN 0, so only start-up turns auto-resize on.
  auto_resize = 1;
}
