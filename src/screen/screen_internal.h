// Declarations shared by the screen modules only (not part of the public interface).
#pragma once
#include <cstddef>
#include <cstdint>

#include "screen/screen.h"

struct ModeInfo {
  int32_t width, height;  // pixels; 0 for text and the any-size modes
  int32_t bits_per_pixel;
  int32_t bytes_per_pixel;
  int32_t font;
  uint32_t fore, back;
};
bool mode_info(int32_t mode, ModeInfo* info);  // false for a mode not in the table

void palettes_startup();
void fonts_startup();
void image_slots_startup();
void pages_startup();

void apply_mode_defaults(RtImage* image);
size_t image_bytes(const RtImage* image);
void image_clear_pixels(RtImage* image);
// Releases the lock of memory blocks over the image's pixels (their references become
// invalid); called whenever the pixel memory goes away.
void image_release_memory_lock(RtImage* image);

// Sets the display page (slot 0 = none); set_write_page and set_read_page are in screen.h.
void set_display_page(int32_t slot);

// Builds the alpha-blend tables once; false when they could not be allocated.
bool blend_tables_ready();

// The font height and width of an image's font (fw 0 = variable width).
inline int32_t font_height_of(const RtImage* im) {
  return font_metrics[im->font < FONT_COUNT ? im->font : 16].height;
}
inline int32_t font_width_of(const RtImage* im) {
  return font_metrics[im->font < FONT_COUNT ? im->font : 16].width;
}

// A text cell's attribute byte from a foreground (0-31) and background colour.
inline uint8_t text_attribute(uint32_t fore, uint32_t back) {
  return uint8_t(((back & 7) << 4) | (fore & 15) | ((fore & 16) ? 128 : 0));
}

// The recorded WIDTH request for the next SCREEN 0 (columns, rows, font; 0 = not set).
struct WidthRequest {
  int32_t columns, rows, font;
};
extern WidthRequest width_request;

// Page table maintenance for SCREEN and WIDTH.
void pages_clear();                           // one entry, no page 0
void page_set(int32_t page, int32_t slot);
void free_other_pages();                      // frees pages 1 and up; selections go to page 0
