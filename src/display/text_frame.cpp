// Text pages into frames: cells drawn from the built-in fonts with foreground, background
// and blinking, the text cursor, and the caches that limit drawing to the cells that need it.
#include <cstring>
#include <vector>

#include "display/builder.h"
#include "display/display.h"
#include "display/frame_ring.h"
#include "screen/screen.h"

namespace {

// Text-page caches: the cells and palette as last drawn, blink phases and cursor cell.
std::vector<uint8_t> cell_cache;
// Two bytes per cell, character then attribute; resized to the page's cell count on each run.
std::vector<uint8_t> cells_now;  // this run's snapshot of the page's cells
uint32_t text_palette_cache[256];
// The blink phase that blinking cells, and separately the cursor cell, were last drawn in, and the
// cursor cell drawn last, so its old cell is redrawn once the cursor moves.
bool previous_blink = false;
bool previous_cursor_phase = false;
int32_t previous_cursor_col = 0;
int32_t previous_cursor_row = 0;

struct CellTarget {
  uint32_t* frame;
  int32_t frame_width;
  const TextFont* font;
};

// The cell starts row * font height frame rows down and col * font width pixels across. The glyph
// table holds 8 bytes per glyph row, and a non-zero byte is foreground; a wide font doubles each
// of the 8 pixels to fill 16. With no table, the cell is filled with the background.
void draw_cell(const CellTarget& t, int32_t col, int32_t row, uint8_t c, uint32_t fore,
               uint32_t back) {
  const TextFont& f = *t.font;
  uint32_t* out = t.frame + size_t(row) * f.height * t.frame_width + size_t(col) * f.width;
  const uint8_t* glyph =
      f.table ? f.table + size_t(c) * f.glyph_stride + size_t(f.first_row) * 8 : nullptr;
  for (int32_t y = 0; y < f.height; y++, out += t.frame_width) {
    if (!glyph) {
      for (int32_t x = 0; x < f.width; x++) out[x] = back;
      continue;
    }
    const uint8_t* g = glyph + y * 8;
    if (f.wide) {
      for (int x = 0; x < 8; x++) out[2 * x] = out[2 * x + 1] = g[x] ? fore : back;
    } else {
      for (int x = 0; x < 8; x++) out[x] = g[x] ? fore : back;
    }
  }
}

void paint_cursor(const CellTarget& t, int32_t col, int32_t row, int32_t first, int32_t last,
                  uint32_t colour) {
  const TextFont& f = *t.font;
  for (int32_t y = first; y <= last; y++) {
    uint32_t* out = t.frame + (size_t(row) * f.height + y) * t.frame_width +
                    size_t(col) * f.width;
    for (int32_t x = 0; x < f.width; x++) out[x] = colour;
  }
}

// The n bottom rows of a cell: counted upwards from its last row, or from row 14 of a
// 16-row cell.
void bottom_rows(int32_t n, int32_t h, int32_t& first, int32_t& last) {
  // For n = 2: h = 16 gives rows 13-14, h = 8 gives 6-7. first can fall below 0; cursor_rows
  // clamps it.
  last = h == 16 ? 14 : h - 1;
  first = last - n + 1;
}

}  // namespace

void text_caches_reset() {
  cell_cache.clear();
  cells_now.clear();
  previous_blink = previous_cursor_phase = false;
  previous_cursor_col = previous_cursor_row = 0;
}

// Maps the cursor's start and end lines s, e to the cell rows it covers. Example, h = 16: s = 6, e
// = 7 takes the s >= 3 branch with d = 1, so bottom_rows(2) gives rows 13-14; s = 0, e = 7 gives
// rows 0-15. False when s lies outside the cell or no row remains after clamping.
bool cursor_rows(int32_t s, int32_t e, int32_t h, int32_t& first, int32_t& last) {
  if (s >= h) return false;  // the start row lies outside the cell
  if (e == 0) {
    if (s != 0) return false;
    first = last = 0;
  } else if (e < s) {
    first = e, last = h - 1;
  } else if (s == e) {
    if (s <= 3) first = last = s;
    else bottom_rows(1, h, first, last);
  } else if (s >= 3) {
    int32_t d = e - s;
    if (d <= 2) bottom_rows(d + 1, h, first, last);
    else first = h - h / 2, last = h - 1;
  } else if (s <= 1) {
    first = s, last = e <= 3 ? e : h - 1;
  } else {  // s == 2
    if (e == 3) first = 2, last = 3;
    else if (e == 4) bottom_rows(3, h, first, last);
    else first = 2, last = h - 1;
  }
  if (first < 0) first = 0;
  if (last > h - 1) last = h - 1;
  return first <= last;
}

bool text_font(uint32_t font, TextFont& out) {
  switch (font) {
    // Fonts 8/9 read 8 glyph rows of 8 bytes (stride 64). Fonts 14-17 read the 8x16 table (stride
    // 128), and 14/15 start one row in, giving 14 rows. The odd numbers 9, 15 and 17 draw 16
    // pixels wide.
    case 8: case 9: out = {8, 8, glyphs_8x8, 64, 0, false}; break;
    case 14: case 15: out = {8, 14, glyphs_8x16, 128, 1, false}; break;
    case 16: case 17: out = {8, 16, glyphs_8x16, 128, 0, false}; break;
    default: {
      // Fonts loaded from files: the cell size comes from the font table; their glyphs are
      // not drawn into text frames, so cells show their background.
      if (font >= uint32_t(FONT_COUNT)) return false;
      const FontMetrics& m = font_metrics[font];
      if (m.width < 1 || m.height < 1 || m.width > 64 || m.height > 64) return false;
      out = {m.width, m.height, nullptr, 0, 0, false};
      return true;
    }
  }
  if (font == 9 || font == 15 || font == 17) {
    out.wide = true;
    out.width = 16;
  }
  return true;
}

RtFrame* build_text_frame(const RtImage* page, int32_t w, int32_t h) {
  TextFont font;
  if (!text_font(image_load(page->font), font)) return nullptr;
  const uint32_t* page_palette = image_load(page->palette);
  if (!page_palette || image_load(page->bytes_per_pixel) != 2) return nullptr;
  int32_t cols = image_load(page->width), rows = image_load(page->height);
  // Two bytes per cell: 80 x 25 cells is 4000 bytes.
  size_t n = size_t(cols) * size_t(rows) * 2;

  // invalid means every cell is drawn, and the frame is not built over the previous one.
  bool invalid = cache_valid.load(std::memory_order_relaxed) == 0;
  if (cell_cache.size() != n) {
    cell_cache.assign(n, 0);
    invalid = true;
  }
  // Drawing over the previous frame needs one of this size.
  int newest = ring_newest.load(std::memory_order_relaxed);
  const RtFrame& prev = frame_ring[newest];
  if (newest == 0 || !prev.pixels || prev.width != w || prev.height != h) invalid = true;

  uint32_t palette[256];
  surface_read(reinterpret_cast<uint8_t*>(palette),
               reinterpret_cast<const uint8_t*>(page_palette), sizeof palette);
  if (invalid) {
    std::memcpy(text_palette_cache, palette, sizeof palette);
  } else if (std::memcmp(text_palette_cache, palette, sizeof palette) != 0) {
    std::memcpy(text_palette_cache, palette, sizeof palette);
    invalid = true;
  }

  bool blink = blink_on();
  // The page stores the cursor 1-based.
  int32_t cursor_col = image_load(page->cursor_col) - 1;
  int32_t cursor_row = image_load(page->cursor_row) - 1;
  // A held cursor (2) shows at the start of the next row, except on the last row.
  if (image_load(page->cursor_held) == 2 && cursor_row < rows - 1) {
    cursor_col = 0;
    cursor_row++;
  }
  bool cursor_moved = cursor_col != previous_cursor_col || cursor_row != previous_cursor_row;

  cells_now.resize(n);
  surface_read(cells_now.data(), image_load(page->pixels), n);
  // A blink phase change forces a frame, since blinking cells and the cursor cell depend on it.
  bool changed = invalid || blink != previous_blink || blink != previous_cursor_phase ||
                 cursor_moved || std::memcmp(cells_now.data(), cell_cache.data(), n) != 0;
  if (!changed) return nullptr;

  RtFrame* f = ring_take_slot(w, h);
  if (!f) {
    // Cleared so that the next run draws every cell into whatever frame it gets.
    cache_valid.store(0, std::memory_order_relaxed);
    return nullptr;
  }
  // Cells not redrawn keep the previous frame's pixels; when invalid, every cell is drawn, so no
  // copy is needed.
  if (!invalid) std::memcpy(f->pixels, prev.pixels, size_t(f->bytes));
  int32_t first_drawn = rows, last_drawn = -1;

  int32_t first = 0, last = -1;
  // The cursor is painted only in the on half of the blink phase.
  bool cursor_shows =
      image_load(page->cursor_visible) && blink &&
      cursor_rows(image_load(page->cursor_first_line), image_load(page->cursor_last_line),
                  font.height, first, last);
  CellTarget target{f->pixels, w, &font};
  for (int32_t row = 0; row < rows; row++) {
    for (int32_t col = 0; col < cols; col++) {
      size_t i = (size_t(row) * cols + col) * 2;
      uint8_t c = cells_now[i], a = cells_now[i + 1];
      bool is_cursor = col == cursor_col && row == cursor_row;
      bool draw = invalid || c != cell_cache[i] || a != cell_cache[i + 1] ||
                  ((a & 0x80) && blink != previous_blink) ||
                  (is_cursor && blink != previous_cursor_phase) ||
                  (cursor_moved && col == previous_cursor_col && row == previous_cursor_row);
      // The cache takes every cell, drawn or not, so the next run compares against this snapshot.
      cell_cache[i] = c;
      cell_cache[i + 1] = a;
      if (!draw) continue;
      if (first_drawn > row) first_drawn = row;
      last_drawn = row;
      // Foreground is bits 0-3, background bits 4-6 and blink bit 7. Example: 0x9E is foreground
      // 14 on background 1, blinking; in the on phase both are 1, so the character vanishes.
      uint32_t fore_index = a & 15, back_index = (a >> 4) & 7;
      if ((a & 0x80) && blink) fore_index = back_index;  // blinking text vanishes
      draw_cell(target, col, row, c, palette[fore_index], palette[back_index]);
      // The cursor takes the cell's foreground colour, even while blinking hides the character.
      if (is_cursor && cursor_shows) paint_cursor(target, col, row, first, last, palette[a & 15]);
    }
  }
  previous_blink = previous_cursor_phase = blink;
  previous_cursor_col = cursor_col;
  previous_cursor_row = cursor_row;
  if (!invalid) {
    f->base = newest;
    // Cell rows become pixel rows: cells drawn in rows 2-4 with 16-row cells give rows [32, 80).
    // With no cell drawn, the band is empty, [0, 0).
    f->changed_first = last_drawn < 0 ? 0 : first_drawn * font.height;
    f->changed_end = last_drawn < 0 ? 0 : (last_drawn + 1) * font.height;
  }
  return f;
}
