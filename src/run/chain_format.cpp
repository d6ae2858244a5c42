// The hand-over file as bytes: writing the current screen, reading it back with every
// length and value checked before anything is restored, and restoring it.
#include "run/chain_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/lowmem.h"
#include "screen/screen.h"

namespace {

// chain_decode returns this code when a read would run past the last byte of the hand-over file.
constexpr int TRUNCATED = 62;  // "Input past end of file"
// chain_decode returns this code for a negative length, an unknown or misplaced tag, or a size,
// page number, font or record value out of range.
constexpr int MALFORMED = 5;   // "Illegal function call"

// ---- Little-endian fields -----------------------------------------------------------------

void put8(uint8_t* at, uint8_t v) { at[0] = v; }
// Little-endian: the low byte goes first, so 0x1234 is written as 34 12. Every multi-byte field of
// the file uses this order.
void put16(uint8_t* at, uint16_t v) {
  at[0] = uint8_t(v);
  at[1] = uint8_t(v >> 8);
}
void put32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}
// The eight bytes are written low byte first, as put32 does for four.
void put64(uint8_t* at, uint64_t v) {
  for (int i = 0; i < 8; ++i) at[i] = uint8_t(v >> (8 * i));
}
// The float's bit pattern is copied through memcpy and written as a 32-bit word, so the value
// crosses unchanged without a numeric conversion.
void put_float(uint8_t* at, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  put32(at, u);
}
void put_double(uint8_t* at, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  put64(at, u);
}

// The bytes are promoted to int before the shift, so at[1] << 8 keeps its high bits.
uint16_t get16(const uint8_t* at) { return uint16_t(at[0] | at[1] << 8); }
uint32_t get32(const uint8_t* at) {
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}
// The first four bytes form the low half and the next four the high half, matching put64.
uint64_t get64(const uint8_t* at) { return uint64_t(get32(at)) | uint64_t(get32(at + 4)) << 32; }
float get_float(const uint8_t* at) {
  uint32_t u = get32(at);
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}
double get_double(const uint8_t* at) {
  uint64_t u = get64(at);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

// Offsets of the image record.
enum RecordOffset : size_t {
  R_MEM_LOCK = 0, R_MEM_LOCK_ID = 8, R_VALID = 16, R_IS_TEXT = 17, R_IS_CONSOLE = 18,
  R_WIDTH = 20, R_HEIGHT = 22, R_BYTES_PER_PIXEL = 24, R_BITS_PER_PIXEL = 25,
  R_COLOR_MASK = 28, R_MODE = 32, R_FORE = 36, R_BACK = 40, R_DRAW = 44, R_FONT = 48,
  R_VIEW_TOP = 52, R_VIEW_BOTTOM = 54, R_CURSOR_COL = 56, R_CURSOR_ROW = 58,
  R_CURSOR_VISIBLE = 60, R_CURSOR_FIRST = 61, R_CURSOR_LAST = 62, R_PIXELS = 64,
  R_FLAGS = 68, R_PALETTE = 72, R_TRANSPARENT = 76, R_BLEND_OFF = 80, R_CURSOR_HELD = 81,
  R_PRINT_MODE = 82, R_VIEW_X1 = 84, R_VIEW_Y1 = 88, R_VIEW_X2 = 92, R_VIEW_Y2 = 96,
  R_VIEW_OFFSET_X = 100, R_VIEW_OFFSET_Y = 104, R_GFX_X = 108, R_GFX_Y = 112,
  R_VIEW_STATE = 116, R_SCALE_X = 120, R_SCALE_Y = 124, R_SCALE_OFFSET_X = 128,
  R_SCALE_OFFSET_Y = 132, R_WINDOW_X1 = 136, R_WINDOW_Y1 = 140, R_WINDOW_X2 = 144,
  R_WINDOW_Y2 = 148, R_DRAW_ANGLE = 152, R_DRAW_SCALE = 160,
};
// These are the ten SINGLE fields of the record; record_fits refuses a record when any of them is
// NaN or infinite.
constexpr size_t FLOAT_FIELDS[] = {R_GFX_X,     R_GFX_Y,     R_SCALE_X,   R_SCALE_Y,
                                   R_SCALE_OFFSET_X, R_SCALE_OFFSET_Y, R_WINDOW_X1,
                                   R_WINDOW_Y1, R_WINDOW_X2, R_WINDOW_Y2};

// A font counts as built in only if it is numbered 0-31 and font_glyph returns a glyph for
// character 0.
bool built_in_font(int64_t font) {
  return font >= 0 && font < 32 && font_glyph(uint32_t(font), 0) != nullptr;
}

// What every page of the handed-over screen is: its size, pixel format and mode.
struct PageShape {
  int32_t width, height, bytes_per_pixel, bits_per_pixel, mode;
  // The product is formed in size_t, so a 65535 x 65535 page at 4 bytes per pixel does not
  // overflow int. A 320 x 200 page at 1 byte per pixel gives 64000 bytes.
  size_t bytes() const { return size_t(width) * size_t(height) * size_t(bytes_per_pixel); }
};

// The record must describe a page of this shape, and its cursor, view and graphics state
// must lie on it.
bool record_fits(const uint8_t* r, const PageShape& s) {
  // At 32 bits the mask is written out, because 1u << 32 is undefined. At 8 bits the mask is 0xFF.
  uint32_t mask = s.bits_per_pixel == 32 ? 0xFFFFFFFFu : (1u << s.bits_per_pixel) - 1;
  bool text = s.mode == 0;
  // The record's own shape fields must match the shape exactly. A record taken from a page of
  // another size or mode is refused here.
  if (r[R_IS_TEXT] != uint8_t(text) || r[R_IS_CONSOLE] != 0 || get16(r + R_WIDTH) != s.width ||
      get16(r + R_HEIGHT) != s.height || r[R_BYTES_PER_PIXEL] != s.bytes_per_pixel ||
      r[R_BITS_PER_PIXEL] != s.bits_per_pixel || get32(r + R_COLOR_MASK) != mask ||
      get16(r + R_MODE) != s.mode)
    return false;
  // Columns and rows under the record's font; a loaded font (32 and up) is not taken over,
  // so only the page's pixel size bounds the cursor then.
  uint32_t font = get32(r + R_FONT);
  // On a text page, width and height already count columns and rows. On a graphics page with a
  // built-in font, the pixel size is divided by the glyph size, so 640 pixels / 8 gives 80
  // columns.
  int32_t cols = s.width, rows = s.height;
  if (font < 32) {
    if (!built_in_font(font)) return false;
    if (!text) {
      cols = s.width / font_metrics[font].width;
      rows = s.height / font_metrics[font].height;
    }
  }
  // A glyph taller than the page would give 0 rows; with at least 1 row, row 1 stays valid.
  rows = std::max(rows, 1);
  // Read as int16_t, so a stored 65535 becomes -1 and fails the lower-bound tests below.
  int16_t top = int16_t(get16(r + R_VIEW_TOP)), bottom = int16_t(get16(r + R_VIEW_BOTTOM));
  int16_t col = int16_t(get16(r + R_CURSOR_COL)), row = int16_t(get16(r + R_CURSOR_ROW));
  // The view rows must satisfy 1 <= top <= bottom <= rows. The cursor row must lie in 1..rows and
  // the column in 1..cols+1, so 81 is allowed on an 80-column page.
  if (top < 1 || bottom < top || bottom > rows || row < 1 || row > rows || col < 1 ||
      col > cols + 1)
    return false;
  // These byte fields are flags or small enumerations: visible and blend_off 0-1, held 0-2, print
  // mode 1-3, view state 0-2.
  if (r[R_CURSOR_VISIBLE] > 1 || r[R_BLEND_OFF] > 1 || r[R_CURSOR_HELD] > 2 ||
      r[R_PRINT_MODE] < 1 || r[R_PRINT_MODE] > 3 || r[R_VIEW_STATE] > 2)
    return false;
  int32_t transparent = int32_t(get32(r + R_TRANSPARENT));
  // On a page with fewer than 4 bytes per pixel, the transparent colour must be -1 or a palette
  // index 0-255. A 4-byte page accepts any value.
  if (s.bytes_per_pixel != 4 && (transparent < -1 || transparent > 255)) return false;
  for (size_t f : FLOAT_FIELDS)
    if (!std::isfinite(get_float(r + f))) return false;
  if (!std::isfinite(get_double(r + R_DRAW_ANGLE)) || !std::isfinite(get_double(r + R_DRAW_SCALE)))
    return false;
  // The graphics view rectangle must lie on the page: 0 <= x1 <= x2 < width and likewise for y.
  if (!text) {
    int32_t x1 = int32_t(get32(r + R_VIEW_X1)), y1 = int32_t(get32(r + R_VIEW_Y1));
    int32_t x2 = int32_t(get32(r + R_VIEW_X2)), y2 = int32_t(get32(r + R_VIEW_Y2));
    if (x1 < 0 || x1 > x2 || x2 >= s.width || y1 < 0 || y1 > y2 || y2 >= s.height) return false;
  }
  return true;
}

// Sequential reading that never passes the end: every read says whether the bytes were
// there.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  bool bytes(size_t n, const uint8_t** at) {
    // The test compares against size - pos, which cannot underflow, instead of pos + n, which
    // could overflow. A refused read leaves pos where it was.
    if (n > size - pos) return false;
    *at = data + pos;
    pos += n;
    return true;
  }
  // Reads one little-endian 32-bit word as signed. It fails without a value when fewer than four
  // bytes remain.
  bool i32(int32_t* v) {
    const uint8_t* at;
    if (!bytes(4, &at)) return false;
    *v = int32_t(get32(at));
    return true;
  }
};

// The page number of a slot on the screen; -1 when it is not a screen page.
int32_t page_of_slot(int32_t slot) {
  // A linear search over the page table. A slot that holds one of the program's own images matches
  // no page.
  for (int32_t p = 0; p < page_count(); ++p)
    if (page_table_slot(p) == slot) return p;
  return -1;
}

void append32(std::vector<uint8_t>& out, int32_t v) {
  uint8_t b[4];
  put32(b, uint32_t(v));
  out.insert(out.end(), b, b + 4);
}

// A page entry is laid out as the PAGE tag, the page number, the width*height*bytes_per_pixel
// pixel bytes, then the record. The buffer grows once and both parts are filled in place.
void append_page(std::vector<uint8_t>& out, int32_t number, const RtImage& im) {
  append32(out, CHAIN_TAG_PAGE);
  append32(out, number);
  size_t at = out.size();
  size_t n = size_t(im.width) * im.height * im.bytes_per_pixel;
  out.resize(at + n + CHAIN_RECORD_SIZE);
  surface_read(out.data() + at, im.pixels, n);
  chain_record_encode(im, out.data() + at + n);
}

}  // namespace

// ---- Image record ---------------------------------------------------------------------------

void chain_record_encode(const RtImage& im, uint8_t* r) {
  std::memset(r, 0, CHAIN_RECORD_SIZE);  // gaps, markers and the pointer fields stay 0
  // The lock id and the valid flag are written, but chain_record_apply reads neither back.
  put64(r + R_MEM_LOCK_ID, im.mem_lock_id);
  put8(r + R_VALID, im.valid);
  put8(r + R_IS_TEXT, im.is_text);
  put8(r + R_IS_CONSOLE, im.is_console);
  put16(r + R_WIDTH, im.width);
  put16(r + R_HEIGHT, im.height);
  put8(r + R_BYTES_PER_PIXEL, im.bytes_per_pixel);
  put8(r + R_BITS_PER_PIXEL, im.bits_per_pixel);
  put32(r + R_COLOR_MASK, im.color_mask);
  put16(r + R_MODE, im.mode);
  put32(r + R_FORE, im.fore_color);
  put32(r + R_BACK, im.back_color);
  put32(r + R_DRAW, im.draw_color);
  put32(r + R_FONT, im.font);
  put16(r + R_VIEW_TOP, uint16_t(im.view_top_row));
  put16(r + R_VIEW_BOTTOM, uint16_t(im.view_bottom_row));
  // The cursor fields and cursor_held go through image_load here and through image_store in
  // chain_record_apply, unlike the plain fields beside them.
  put16(r + R_CURSOR_COL, uint16_t(image_load(im.cursor_col)));
  put16(r + R_CURSOR_ROW, uint16_t(image_load(im.cursor_row)));
  put8(r + R_CURSOR_VISIBLE, image_load(im.cursor_visible));
  put8(r + R_CURSOR_FIRST, image_load(im.cursor_first_line));
  put8(r + R_CURSOR_LAST, image_load(im.cursor_last_line));
  put32(r + R_FLAGS, im.flags);
  // The value is stored as its bit pattern: -1 becomes 0xFFFFFFFF, and the int32_t cast in
  // chain_record_apply turns it back into -1.
  put32(r + R_TRANSPARENT, uint32_t(im.transparent_color));
  put8(r + R_BLEND_OFF, im.blend_off);
  put8(r + R_CURSOR_HELD, image_load(im.cursor_held));
  put8(r + R_PRINT_MODE, im.print_mode);
  put32(r + R_VIEW_X1, uint32_t(im.view_x1));
  put32(r + R_VIEW_Y1, uint32_t(im.view_y1));
  put32(r + R_VIEW_X2, uint32_t(im.view_x2));
  put32(r + R_VIEW_Y2, uint32_t(im.view_y2));
  put32(r + R_VIEW_OFFSET_X, uint32_t(im.view_offset_x));
  put32(r + R_VIEW_OFFSET_Y, uint32_t(im.view_offset_y));
  put_float(r + R_GFX_X, im.gfx_x);
  put_float(r + R_GFX_Y, im.gfx_y);
  put8(r + R_VIEW_STATE, im.view_state);
  put_float(r + R_SCALE_X, im.scale_x);
  put_float(r + R_SCALE_Y, im.scale_y);
  put_float(r + R_SCALE_OFFSET_X, im.scale_offset_x);
  put_float(r + R_SCALE_OFFSET_Y, im.scale_offset_y);
  put_float(r + R_WINDOW_X1, im.window_x1);
  put_float(r + R_WINDOW_Y1, im.window_y1);
  put_float(r + R_WINDOW_X2, im.window_x2);
  put_float(r + R_WINDOW_Y2, im.window_y2);
  put_double(r + R_DRAW_ANGLE, im.draw_angle);
  put_double(r + R_DRAW_SCALE, im.draw_scale);
}

// The record is assumed to have passed record_fits against this page's shape, so no field is
// checked again here.
void chain_record_apply(const uint8_t* r, RtImage& im) {
  // Lock, pixels, palette, ownership flags and the geometry stay the page's own: the
  // writer's values mean nothing in this process.
  im.fore_color = get32(r + R_FORE);
  im.back_color = get32(r + R_BACK);
  im.draw_color = get32(r + R_DRAW);
  // A loaded font (32 and up) is left as the page has it; only a built-in font number is taken
  // over.
  if (get32(r + R_FONT) < 32) image_store(im.font, get32(r + R_FONT));  // the display reads it
  im.view_top_row = int16_t(get16(r + R_VIEW_TOP));
  im.view_bottom_row = int16_t(get16(r + R_VIEW_BOTTOM));
  image_store(im.cursor_col, int16_t(get16(r + R_CURSOR_COL)));
  image_store(im.cursor_row, int16_t(get16(r + R_CURSOR_ROW)));
  image_store(im.cursor_visible, r[R_CURSOR_VISIBLE]);
  image_store(im.cursor_first_line, r[R_CURSOR_FIRST]);
  image_store(im.cursor_last_line, r[R_CURSOR_LAST]);
  im.transparent_color = int32_t(get32(r + R_TRANSPARENT));
  im.blend_off = r[R_BLEND_OFF];
  image_store(im.cursor_held, r[R_CURSOR_HELD]);
  im.print_mode = r[R_PRINT_MODE];
  im.view_x1 = int32_t(get32(r + R_VIEW_X1));
  im.view_y1 = int32_t(get32(r + R_VIEW_Y1));
  im.view_x2 = int32_t(get32(r + R_VIEW_X2));
  im.view_y2 = int32_t(get32(r + R_VIEW_Y2));
  im.view_offset_x = int32_t(get32(r + R_VIEW_OFFSET_X));
  im.view_offset_y = int32_t(get32(r + R_VIEW_OFFSET_Y));
  im.gfx_x = get_float(r + R_GFX_X);
  im.gfx_y = get_float(r + R_GFX_Y);
  im.view_state = r[R_VIEW_STATE];
  im.scale_x = get_float(r + R_SCALE_X);
  im.scale_y = get_float(r + R_SCALE_Y);
  im.scale_offset_x = get_float(r + R_SCALE_OFFSET_X);
  im.scale_offset_y = get_float(r + R_SCALE_OFFSET_Y);
  im.window_x1 = get_float(r + R_WINDOW_X1);
  im.window_y1 = get_float(r + R_WINDOW_Y1);
  im.window_x2 = get_float(r + R_WINDOW_X2);
  im.window_y2 = get_float(r + R_WINDOW_Y2);
  im.draw_angle = get_double(r + R_DRAW_ANGLE);
  im.draw_scale = get_double(r + R_DRAW_SCALE);
}

// ---- Writing --------------------------------------------------------------------------------

std::vector<uint8_t> chain_encode(const std::string& directory) {
  std::vector<uint8_t> out;
  // The first word is read by chain_decode and ignored. It is followed by the directory's length
  // and its bytes, with no terminator.
  append32(out, 512);
  append32(out, int32_t(directory.size()));
  out.insert(out.end(), directory.begin(), directory.end());

  const int32_t p0_slot = page_table_slot(0);
  const RtImage* p0 = image_slot(p0_slot);
  // With no image in page 0's slot, nothing of the screen is written, only the end tag.
  if (p0_slot && p0) {
    const uint8_t* pix = p0->pixels;
    // True when page 0's pixels lie inside the emulated low memory.
    bool in_low = pix >= low_memory && pix < low_memory + LOW_MEMORY_SIZE;
    // A text screen is sent as SCREEN 0 followed by the TEXT tag with the page's width and height,
    // which chain_decode reads as columns and rows.
    if (p0->is_text) {
      append32(out, CHAIN_TAG_SCREEN);
      append32(out, 0);
      append32(out, CHAIN_TAG_TEXT);
      append32(out, p0->width);
      append32(out, p0->height);
    } else if (p0->mode == 13 && in_low) {
      append32(out, CHAIN_TAG_SCREEN);
      append32(out, 13);
    } else {
      append32(out, CHAIN_TAG_IMAGE);
      append32(out, p0->mode);
      append32(out, p0->width);
      append32(out, p0->height);
    }
    // The write page when it is a page of the screen; page 0 when it is one of the
    // program's own images (a handle means nothing to the next program).
    int32_t active = std::max(page_of_slot(write_page_slot), 0);
    const RtImage* wp = image_slot(page_table_slot(active));
    // The font tag is written only for a built-in font (under 32), the same range chain_decode
    // accepts.
    if (wp->font < 32) {
      append32(out, CHAIN_TAG_FONT);
      append32(out, int32_t(wp->font));
    }
    // Pages whose size, depth or mode differ from page 0 are left out, because chain_decode checks
    // every page against one shape.
    auto same_shape = [&](const RtImage* im) {
      return im->width == p0->width && im->height == p0->height &&
             im->bytes_per_pixel == p0->bytes_per_pixel && im->mode == p0->mode;
    };
    // All other screen pages come first and the write page comes last, with its page number.
    for (int32_t p = 0; p < page_count(); ++p) {
      int32_t s = page_table_slot(p);
      if (s && p != active && same_shape(image_slot(s))) append_page(out, p, *image_slot(s));
    }
    append_page(out, active, *wp);
    // The write page's number is followed by the display page's number, with 0 when the display is
    // not a screen page.
    append32(out, CHAIN_TAG_PAGES);
    append32(out, active);
    append32(out, std::max(page_of_slot(display_page_slot()), 0));
    // The palette, 256 words, is sent only for a page with fewer than 4 bytes per pixel that has
    // one; chain_decode refuses a palette on a 4-byte page.
    if (wp->bytes_per_pixel != 4 && wp->palette) {
      append32(out, CHAIN_TAG_PALETTE);
      for (int i = 0; i < 256; ++i) append32(out, int32_t(image_load(wp->palette[i])));
    }
  }
  // The trailing zero word is what chain_decode reads as the end of the shared variables.
  append32(out, CHAIN_TAG_END);
  append32(out, 0);
  return out;
}

// ---- Reading --------------------------------------------------------------------------------

int chain_decode(const uint8_t* bytes, size_t size, ChainHandover& out) {
  // Resets out first. On an error return it holds what was read up to that point, and
  // chain_receive then does not apply it.
  out = ChainHandover{};
  Reader in{bytes, size};
  int32_t ignored, length, tag;
  const uint8_t* at;
  if (!in.i32(&ignored) || !in.i32(&length)) return TRUNCATED;
  // A negative length is refused here before the cast to size_t turns it into a huge count.
  if (length < 0) return MALFORMED;
  if (!in.bytes(size_t(length), &at)) return TRUNCATED;
  out.directory.assign(reinterpret_cast<const char*>(at), size_t(length));

  PageShape shape{};
  if (!in.i32(&tag)) return TRUNCATED;
  out.screen_tag = tag;
  if (tag == CHAIN_TAG_SCREEN) {
    if (!in.i32(&out.mode)) return TRUNCATED;
    if (out.mode == 0) {
      if (!in.i32(&tag)) return TRUNCATED;
      if (tag != CHAIN_TAG_TEXT) return MALFORMED;
      if (!in.i32(&out.columns) || !in.i32(&out.rows)) return TRUNCATED;
      // The product is computed in 64 bits, so 65535 * 65535 cannot overflow. The cap is 2^24 =
      // 16,777,216 cells.
      if (out.columns < 1 || out.rows < 1 || out.columns > 65535 || out.rows > 65535 ||
          int64_t(out.columns) * out.rows > (int64_t(1) << 24))
        return MALFORMED;
      // A text cell is 2 bytes, so an 80 x 25 page carries 4000 pixel bytes.
      shape = {out.columns, out.rows, 2, 16, 0};
    } else {
      // A mode SCREEN takes, of a fixed size.
      if (!mode_geometry(out.mode, &shape.width, &shape.height, &shape.bytes_per_pixel,
                         &shape.bits_per_pixel) ||
          shape.width == 0)
        return MALFORMED;
      shape.mode = out.mode;
    }
  } else if (tag == CHAIN_TAG_IMAGE) {
    // For an image, mode_geometry supplies only the pixel format; its width and height go to w and
    // h, and the file's size is used instead.
    if (!in.i32(&out.mode) || !in.i32(&out.width) || !in.i32(&out.height)) return TRUNCATED;
    int32_t w, h;
    if (!mode_geometry(out.mode, &w, &h, &shape.bytes_per_pixel, &shape.bits_per_pixel) ||
        out.width < 1 || out.height < 1 || out.width > 65535 || out.height > 65535)
      return MALFORMED;
    shape.width = out.width;
    shape.height = out.height;
    shape.mode = out.mode;
  } else {
    return MALFORMED;
  }
  if (!in.i32(&tag)) return TRUNCATED;

  // The font tag is optional. When present, it must name a built-in font.
  if (tag == CHAIN_TAG_FONT) {
    if (!in.i32(&out.font) || !in.i32(&tag)) return TRUNCATED;
    if (!built_in_font(out.font)) return MALFORMED;
  }
  while (tag == CHAIN_TAG_PAGE) {
    ChainPage page;
    if (!in.i32(&page.number)) return TRUNCATED;
    // The page number must lie in 0..CHAIN_MAX_PAGE. Its pixel bytes must be exactly
    // shape.bytes(), and its record must pass record_fits before it is copied.
    if (page.number < 0 || page.number > CHAIN_MAX_PAGE) return MALFORMED;
    if (!in.bytes(shape.bytes(), &at)) return TRUNCATED;
    page.pixels.assign(at, at + shape.bytes());
    if (!in.bytes(CHAIN_RECORD_SIZE, &at)) return TRUNCATED;
    if (!record_fits(at, shape)) return MALFORMED;
    std::memcpy(page.record.data(), at, CHAIN_RECORD_SIZE);
    out.pages.push_back(std::move(page));
    if (!in.i32(&tag)) return TRUNCATED;
  }
  // At least one page must have come, and the PAGES tag must follow the last one.
  if (out.pages.empty() || tag != CHAIN_TAG_PAGES) return MALFORMED;
  if (!in.i32(&out.write_page) || !in.i32(&out.display_page) || !in.i32(&tag)) return TRUNCATED;
  // The write page comes with its record (which completes the font change above); the
  // display page is one of the pages or page 0.
  auto handed_over = [&](int32_t n) {
    for (const ChainPage& p : out.pages)
      if (p.number == n) return true;
    return false;
  };
  if (!handed_over(out.write_page) || (out.display_page != 0 && !handed_over(out.display_page)))
    return MALFORMED;
  if (tag == CHAIN_TAG_PALETTE) {
    // A palette is refused on a 4-byte page. Otherwise every entry of out.palette must be present.
    if (shape.bytes_per_pixel == 4) return MALFORMED;
    for (uint32_t& c : out.palette) {
      int32_t v;
      if (!in.i32(&v)) return TRUNCATED;
      c = uint32_t(v);
    }
    out.has_palette = true;
    if (!in.i32(&tag)) return TRUNCATED;
  }
  // The END tag and its trailing word must both be present, but bytes after them are not examined.
  if (tag != CHAIN_TAG_END) return MALFORMED;
  if (!in.i32(&ignored)) return TRUNCATED;  // end of the shared variables
  return 0;
}

// ---- Restoring ------------------------------------------------------------------------------

void chain_apply(const ChainHandover& h) {
  // When an error is already pending, nothing is changed.
  if (error_pending()) return;
  if (h.screen_tag == CHAIN_TAG_SCREEN) {
    // For a text screen, WIDTH follows only when columns were read, which happens only in mode 0.
    SCREEN(h.mode, 0, 0, 0, 0, SCREEN_MODE);
    if (h.columns) WIDTH(0, h.columns, h.rows, WIDTH_COLUMNS | WIDTH_ROWS);
  } else {
    int32_t handle = image_create(h.width, h.height, h.mode, IMAGE_MODE_GIVEN);
    // Only a handle below -1 is used as the new screen. Any other result raises Out of memory,
    // unless image_create already raised an error.
    if (handle >= -1) {  // -1: no memory for the image
      if (!error_pending()) raise_error(ERR_OUT_OF_MEMORY);
      return;
    }
    SCREEN(handle, 0, 0, 0, 0, SCREEN_MODE);
  }
  if (error_pending()) return;
  // The font of the write page; its cursor and view come with its record below.
  if (h.font >= 0) image_store(write_page->font, uint32_t(h.font));
  for (const ChainPage& page : h.pages) {
    // Each page is selected as both the active and the visual page, so write_page points at it
    // while its pixels and record are copied.
    SCREEN(0, 0, page.number, 0, 0, SCREEN_ACTIVE | SCREEN_VISUAL);
    if (error_pending()) return;
    RtImage* im = write_page;
    // The screen just built has the shape the file was checked against; anything else
    // would be a fault of this program, and the pixels are not copied then.
    if (size_t(im->width) * im->height * im->bytes_per_pixel != page.pixels.size()) {
      raise_error(ERR_INTERNAL);
      return;
    }
    surface_write(im->pixels, page.pixels.data(), page.pixels.size());
    chain_record_apply(page.record.data(), *im);
  }
  // The pages named in the file become the active and display pages after every page has been
  // filled.
  SCREEN(0, 0, h.write_page, h.display_page, 0, SCREEN_ACTIVE | SCREEN_VISUAL);
  if (error_pending()) return;
  // Selecting the display page resets the write page's colours and view: its record
  // goes over it once more.
  for (const ChainPage& page : h.pages)
    if (page.number == h.write_page) chain_record_apply(page.record.data(), *write_page);
  // The palette goes into the final write page, and only when both the file and that page have
  // one.
  if (h.has_palette && write_page->palette)
    for (int i = 0; i < 256; ++i) image_store(write_page->palette[i], h.palette[i]);
}
