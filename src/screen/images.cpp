// Image slots and handles: the slot table with its free-slot stack, creation of images in
// every mode with their defaults, release, and the mode table that drives both.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/tables.h"
#include "frame/vars.h"
#include "screen/screen.h"
#include "screen/screen_internal.h"

namespace {

constexpr int32_t MAX_SLOT_BLOCKS = 1 << 15;
// Blocks are allocated one at a time and never moved, so a pointer from image_slot stays good
// while the table grows; capacity stops at MAX_SLOT_BLOCKS blocks.
RtImage* slot_blocks[MAX_SLOT_BLOCKS];  // blocks of IMAGE_SLOT_BLOCK slots; never move
int32_t slot_capacity = 0;              // slots allocated
int32_t slots_used = 0;                 // next never-used slot
int32_t* free_slots = nullptr;          // stack of freed slot numbers
int32_t free_count = 0;
int32_t free_capacity = 0;

// Appends one calloc-zeroed block, so its slots start with valid 0; false at the block limit or
// when the allocation fails.
bool grow_slots() {
  int32_t block = slot_capacity / IMAGE_SLOT_BLOCK;
  if (block >= MAX_SLOT_BLOCKS) return false;
  auto* b = static_cast<RtImage*>(std::calloc(IMAGE_SLOT_BLOCK, sizeof(RtImage)));
  if (!b) return false;
  slot_blocks[block] = b;
  slot_capacity += IMAGE_SLOT_BLOCK;
  return true;
}

// A free slot: the most recently freed, else the next never-used one. 0 on failure.
int32_t take_slot() {
  // Freed slots are reused last-in first-out before the table is extended.
  if (free_count > 0) return free_slots[--free_count];
  if (slots_used >= slot_capacity && !grow_slots()) {
    // Once image_slots_startup has run, slot 0 is never handed out, so 0 can stand for failure
    // after the critical error.
    critical_error(CRITICAL_IMAGE_SLOTS);
    return 0;
  }
  return slots_used++;
}

void push_free_slot(int32_t slot) {
  if (free_count >= free_capacity) {
    int32_t cap = free_capacity + IMAGE_SLOT_BLOCK;
    free_slots = table_resize(free_slots, size_t(cap), CRITICAL_IMAGE_FREE_SLOTS);
    free_capacity = cap;
  }
  free_slots[free_count++] = slot;
}

}  // namespace

// ---- Mode table -----------------------------------------------------------------------------

bool mode_info(int32_t mode, ModeInfo* info) {
  ModeInfo m{};
  // An unlisted mode returns false and leaves *info as it was; a null info only tests the mode
  // number.
  switch (mode) {
    case 0: m = {0, 0, 16, 2, 16, 7, 0}; break;
    case 1: m = {320, 200, 2, 1, 8, 3, 0}; break;
    case 2: m = {640, 200, 1, 1, 8, 1, 0}; break;
    case 7: m = {320, 200, 4, 1, 8, 15, 0}; break;
    case 8: m = {640, 200, 4, 1, 8, 15, 0}; break;
    case 9: m = {640, 350, 4, 1, 14, 15, 0}; break;
    case 10: m = {640, 350, 2, 1, 14, 3, 0}; break;
    case 11: m = {640, 480, 1, 1, 16, 1, 0}; break;
    case 12: m = {640, 480, 4, 1, 16, 15, 0}; break;
    case 13: m = {320, 200, 8, 1, 8, 15, 0}; break;
    case 256: m = {0, 0, 8, 1, 16, 15, 0}; break;
    case 32: m = {0, 0, 32, 4, 16, 0xFFFFFFFFu, 0xFF000000u}; break;
    default: return false;
  }
  if (info) *info = m;
  return true;
}

bool mode_geometry(int32_t mode, int32_t* width, int32_t* height, int32_t* bytes_per_pixel,
                   int32_t* bits_per_pixel) {
  ModeInfo m{};
  if (!mode_info(mode, &m)) return false;
  *width = m.width;
  *height = m.height;
  *bytes_per_pixel = m.bytes_per_pixel;
  *bits_per_pixel = m.bits_per_pixel;
  return true;
}

// ---- Slots ----------------------------------------------------------------------------------

RtImage* image_slot(int32_t slot) {
  // A slot inside the capacity but never used still returns its zeroed entry, valid 0, so callers
  // check valid.
  if (slot < 0 || slot >= slot_capacity) return nullptr;
  return &slot_blocks[slot / IMAGE_SLOT_BLOCK][slot % IMAGE_SLOT_BLOCK];
}

int32_t image_slots_used() { return slots_used; }

void image_slots_startup() {
  // Every live image is released first, so owned pixels, palettes and memory locks are freed
  // before the blocks are zeroed.
  for (int32_t s = 0; s < slots_used; ++s) {
    RtImage* im = image_slot(s);
    if (im->valid) image_release_slot(s);
  }
  for (int32_t b = 0; b < slot_capacity / IMAGE_SLOT_BLOCK; ++b)
    std::memset(slot_blocks[b], 0, sizeof(RtImage) * IMAGE_SLOT_BLOCK);
  if (slot_capacity == 0) grow_slots();
  // The free stack those releases filled is dropped: numbering restarts at 2 and the allocated
  // blocks are kept for reuse.
  slots_used = 2;  // slots 0 and 1 are taken and stay invalid
  free_count = 0;
}

int32_t handle_slot(int32_t handle) {
  // With an error already pending, nothing more is raised and 0 comes back.
  if (error_pending()) return 0;
  // A handle is a negated slot number, e.g. -5 for slot 5; the 64-bit negation cannot overflow,
  // and -1 fails because slot 1 is never valid.
  int64_t slot = -int64_t(handle);
  if (handle >= 0 || slot >= slots_used || !image_slot(int32_t(slot))->valid) {
    raise_error(ERR_INVALID_HANDLE);
    return 0;
  }
  return int32_t(slot);
}

int32_t page_or_handle_slot(int32_t n) {
  if (error_pending()) return 0;
  return n >= 0 ? page_slot(n) : handle_slot(n);
}

// ---- Creation -------------------------------------------------------------------------------

int32_t image_rows(const RtImage* im) {
  if (im->is_text) return im->height;
  // A font number past the table uses font 16's metrics; a zero font height counts pixel rows; 480
  // pixels with font 16 give 30 rows.
  int32_t fh = font_metrics[im->font < FONT_COUNT ? im->font : 16].height;
  return fh > 0 ? im->height / fh : im->height;
}

int32_t image_columns(const RtImage* im) {
  if (im->is_text) return im->width;
  // 640 pixels with an 8-wide font give 80 columns.
  int32_t fw = font_metrics[im->font < FONT_COUNT ? im->font : 16].width;
  return fw > 0 ? im->width / fw : im->width;
}

// The defaults every new image starts with (and image_reset re-applies).
void apply_mode_defaults(RtImage* im) {
  ModeInfo m{};
  mode_info(im->mode, &m);
  im->fore_color = m.fore;
  im->back_color = m.back;
  im->draw_color = m.fore;
  im->cursor_col = im->cursor_row = im->view_top_row = 1;
  // The view ends one row above the last and never below row 1: 30 rows give 29.
  im->view_bottom_row = int16_t(std::max(1, image_rows(im) - 1));
  im->cursor_held = 0;
  im->print_mode = 3;
  im->draw_angle = 0;
  im->draw_scale = 1.0;
  if (im->bits_per_pixel != 32) {
    im->transparent_color = -1;
    palette_reset(im);
  } else {
    im->transparent_color = -1;
  }
  if (!im->is_text) {
    // The graphics cursor starts at the centre, 320,240 on 640 x 480, and the view and window
    // cover the whole surface.
    im->gfx_x = float(im->width / 2);
    im->gfx_y = float(im->height / 2);
    im->view_x1 = im->view_y1 = 0;
    im->view_x2 = im->width - 1;
    im->view_y2 = im->height - 1;
    im->view_offset_x = im->view_offset_y = 0;
    im->view_state = 0;
    im->scale_x = im->scale_y = 1;
    im->scale_offset_x = im->scale_offset_y = 0;
    im->window_x1 = im->window_y1 = 0;
    im->window_x2 = float(im->width - 1);
    im->window_y2 = float(im->height - 1);
  } else {
    im->cursor_visible = 0;
    im->cursor_first_line = 4;
    im->cursor_last_line = 4;
  }
}

int32_t image_new_over(uint8_t* memory, int32_t width, int32_t height, int32_t mode) {
  ModeInfo m{};
  // Width and height are stored as uint16_t, hence 1 to 65535; a bad size or mode returns 0
  // without raising an error.
  if (width < 1 || height < 1 || width > 65535 || height > 65535 || !mode_info(mode, &m))
    return 0;
  int32_t slot = take_slot();
  if (slot == 0) return 0;
  RtImage* im = image_slot(slot);
  std::memset(static_cast<void*>(im), 0, sizeof(RtImage));
  im->valid = 1;
  im->is_text = mode == 0;
  im->width = uint16_t(width);
  im->height = uint16_t(height);
  im->bytes_per_pixel = uint8_t(m.bytes_per_pixel);
  im->bits_per_pixel = uint8_t(m.bits_per_pixel);
  im->color_mask = m.bits_per_pixel == 32 ? 0xFFFFFFFFu : (1u << m.bits_per_pixel) - 1;
  im->mode = uint16_t(mode);
  im->font = uint32_t(m.font);
  // Memory passed in is not marked owned, so releasing the image leaves it to the caller.
  im->pixels = memory;
  if (mode != 32) {
    // Each non-32-bit image gets its own 256-entry palette; if that fails, the slot goes back on
    // the free stack and 0 is returned.
    im->palette = static_cast<uint32_t*>(std::calloc(256, sizeof(uint32_t)));
    if (!im->palette) {
      image_release_slot(slot);
      return 0;
    }
    im->flags |= IMAGE_OWNS_PALETTE;
  }
  // Defaults come last because image_rows needs width, height and font already set.
  apply_mode_defaults(im);
  return slot;
}

size_t image_bytes(const RtImage* im) {
  return size_t(im->width) * im->height * im->bytes_per_pixel;
}

void image_clear_pixels(RtImage* im) {
  if (!im->pixels) return;
  if (im->is_text) surface_fill16(im->pixels, 0x0720, size_t(im->width) * im->height);
  else surface_fill(im->pixels, 0, image_bytes(im));
}

int32_t image_new(int32_t width, int32_t height, int32_t mode) {
  // The blend tables are built before a slot is taken, so their failure leaves no slot in use.
  if (mode == 32) {
    if (!blend_tables_ready()) return 0;
  }
  int32_t slot = image_new_over(nullptr, width, height, mode);
  if (slot == 0) return 0;
  RtImage* im = image_slot(slot);
  im->pixels = static_cast<uint8_t*>(std::malloc(image_bytes(im)));
  if (!im->pixels) {
    image_release_slot(slot);
    return 0;
  }
  im->flags |= IMAGE_OWNS_PIXELS;
  image_clear_pixels(im);
  return slot;
}

void image_reset(int32_t slot) {
  RtImage* im = image_slot(slot);
  if (!im || !im->valid) return;
  apply_mode_defaults(im);
  image_clear_pixels(im);
}

// The cursor goes to 1,1 through image_store because the display thread may read it, and the view
// rows are recomputed from the new font's height.
void image_set_font(int32_t font, RtImage* im) {
  if (!im) return;
  im->font = uint32_t(font);
  image_store(im->cursor_col, int16_t(1));
  image_store(im->cursor_row, int16_t(1));
  im->cursor_held = 0;
  im->view_top_row = 1;
  im->view_bottom_row = int16_t(std::max(1, image_rows(im) - 1));
}

void image_release_memory_lock(RtImage* im) {
  // The lock is released only while it still carries the id recorded in the image; both fields are
  // cleared either way.
  if (im->mem_lock_id != 0 && im->mem_lock && im->mem_lock->lock_id == im->mem_lock_id)
    lock_release(im->mem_lock);
  im->mem_lock = nullptr;
  im->mem_lock_id = 0;
}

void image_release_slot(int32_t slot) {
  RtImage* im = image_slot(slot);
  // An invalid or out-of-range slot is ignored, so a second release does not push the slot twice.
  if (!im || !im->valid) return;
  image_release_memory_lock(im);
  if (im->flags & IMAGE_OWNS_PIXELS) std::free(im->pixels);
  if (im->flags & IMAGE_OWNS_PALETTE) std::free(im->palette);
  std::memset(static_cast<void*>(im), 0, sizeof(RtImage));
  push_free_slot(slot);
}
