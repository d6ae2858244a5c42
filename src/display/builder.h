// Internals shared by the frame builder's modules: the ring steps, the page kinds and the
// race-free readers of the display page (the program thread writes it while we read).
#pragma once
#include <cstddef>
#include <cstdint>

struct RtImage;
struct RtFrame;

// Ring steps of one builder run (frame_ring.h holds the ring itself).
void ring_housekeeping();             // free released frames outside the four newest
bool ring_full();                     // no slot can be taken until frames are released
// The next slot with pixel memory; *held (when given) is the slot of the released frame
// whose memory it took over and still holds, or 0 for fresh memory.
RtFrame* ring_take_slot(int32_t width, int32_t height, int* held = nullptr);
void ring_publish(RtFrame* frame);    // the frame becomes the newest

// The page kinds. Each returns the filled slot, or null when nothing changed.
RtFrame* build_text_frame(const RtImage* page, int32_t width, int32_t height);
RtFrame* build_palette_frame(const RtImage* page, int32_t width, int32_t height);
RtFrame* build_direct_frame(const RtImage* page, int32_t width, int32_t height);

void text_caches_reset();

// Font geometry of a text page; false for a font that cannot be drawn into a text frame.
struct TextFont {
  int32_t width;           // pixels of a cell across
  int32_t height;          // pixel rows of a cell
  const uint8_t* table;    // glyph table (8 bytes a row), null: cells show background only
  int32_t glyph_stride;    // bytes from one character's glyph to the next
  int32_t first_row;       // glyph row drawn at the top of the cell
  bool wide;               // every glyph pixel drawn twice across
};
bool text_font(uint32_t font, TextFont& out);

// The text cursor: rows first..last (inclusive, clipped to the cell) painted for a
// cursor shape s, e in a cell of cell_height rows; false when nothing is painted.
bool cursor_rows(int32_t s, int32_t e, int32_t cell_height, int32_t& first, int32_t& last);

// Reads n shared palette indices into cache and writes their colours to out: the plain
// loop, and the same for palettes of 16 entries or more, vectorised where it can be
// (palette has 256 entries either way; indices above 15 give what the plain loop gives).
void shared_expand(const uint8_t* shared, uint8_t* cache, uint32_t* out,
                   const uint32_t* palette, size_t n);
void shared_expand16(const uint8_t* shared, uint8_t* cache, uint32_t* out,
                     const uint32_t* palette, size_t n);
