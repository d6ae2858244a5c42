// Screen pages and the program's own images: the page table, the write, read and display
// selections, and image creation, copy, free, selection and size queries.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/tables.h"
#include "screen/screen.h"
#include "screen/screen_internal.h"

// The write and read selections are each a slot number plus its record pointer. set_write_page and
// set_read_page update both together, so they always name the same image: slot 0 pairs with null.
int32_t write_page_slot = 0;
int32_t read_page_slot = 0;
RtImage* write_page = nullptr;
RtImage* read_page = nullptr;
// The display selection is held in atomics because the display thread reads it through
// display_page() and display_page_slot(). set_display_page stores both values with release order.
std::atomic<int32_t> display_page_slot_atomic{0};
std::atomic<RtImage*> display_page_atomic{nullptr};

namespace {

// Indexed by page number. Each entry is a slot number, and 0 means the page has not been created.
// Only the first pages_count entries are in use.
int32_t* pages = nullptr;  // page number -> slot
int32_t pages_count = 0;

// Grows the table to at least count entries and never shrinks it. It returns false without
// changing pages or pages_count when table_resize fails.
bool grow_pages(int32_t count) {
  if (count <= pages_count) return true;
  int32_t* p = table_resize(pages, size_t(count), 0);  // the callers report error 7
  if (!p) return false;
  // Only the new tail is cleared, so new pages read as not created. For example, growing from 1 to
  // 4 entries zeroes entries 1 to 3 and keeps entry 0.
  std::memset(p + pages_count, 0, sizeof(int32_t) * size_t(count - pages_count));
  pages = p;
  pages_count = count;
  return true;
}

}  // namespace

void set_write_page(int32_t slot) {
  write_page_slot = slot;
  // Slot 0 skips the lookup and leaves the pointer null.
  write_page = slot ? image_slot(slot) : nullptr;
}
void set_read_page(int32_t slot) {
  read_page_slot = slot;
  read_page = slot ? image_slot(slot) : nullptr;
}
void set_display_page(int32_t slot) {
  display_page_slot_atomic.store(slot, std::memory_order_release);
  display_page_atomic.store(slot ? image_slot(slot) : nullptr, std::memory_order_release);
}

void pages_startup() {
  // Drops any earlier table and starts with one zeroed entry. Page 0 does not exist yet, and
  // nothing is selected until SCREEN builds a screen.
  std::free(pages);
  pages = nullptr;
  pages_count = 0;
  grow_pages(1);
  set_write_page(0);
  set_read_page(0);
  set_display_page(0);
}

int32_t page_count() { return pages_count; }

int32_t page_table_slot(int32_t page) {
  // Negative and out-of-range page numbers read as 0, and this call never creates a page.
  return page >= 0 && page < pages_count ? pages[page] : 0;
}

// Empties the page table to one entry (its slot set to 0); the caller frees the images.
void pages_clear() {
  // The allocation is kept. Entries past the first fall outside pages_count, and grow_pages zeroes
  // them again when the table grows back.
  pages_count = 1;
  pages[0] = 0;
}
void page_set(int32_t page, int32_t slot) {
  // Grows the table to page + 1 entries when needed. If growing fails, nothing is stored.
  if (grow_pages(page + 1)) pages[page] = slot;
}

// Returns an existing page's slot, or creates the page as a copy of page 0's size, mode, palette
// and font. It cannot create pages before a screen exists.
int32_t page_slot(int32_t page) {
  if (error_pending() || page < 0) return 0;
  if (page < pages_count && pages[page]) return pages[page];
  if (pages_count < 1 || pages[0] == 0) return 0;  // no screen yet
  // The sum is taken in 64 bits and clamped, so page INT32_MAX cannot overflow the entry count.
  if (!grow_pages(int32_t(std::min<int64_t>(int64_t(page) + 1, INT32_MAX)))) {
    raise_error(ERR_OUT_OF_MEMORY);  // the page table cannot hold that many pages
    return 0;
  }
  RtImage* p0 = image_slot(pages[0]);
  int32_t slot = image_new(p0->width, p0->height, p0->mode);
  if (slot == 0) {
    raise_error(ERR_OUT_OF_MEMORY);
    return 0;
  }
  RtImage* im = image_slot(slot);
  p0 = image_slot(pages[0]);
  // Palette pages use page 0's palette instead of their own. The new image's palette is freed and
  // its owning flag is cleared, so releasing this page never frees page 0's palette.
  if (im->bits_per_pixel != 32 && (im->flags & IMAGE_OWNS_PALETTE)) {
    std::free(im->palette);
    im->palette = p0->palette;
    im->flags &= ~IMAGE_OWNS_PALETTE;
  }
  // Marks the image as a screen page, so image_free refuses it.
  im->flags |= IMAGE_SCREEN_PAGE;
  image_set_font(int32_t(p0->font), im);
  pages[page] = slot;
  return slot;
}

// Frees every page from 1 up; selections on them move to page 0.
void free_other_pages() {
  // Pages that share page 0's slot are skipped, so page 0 survives. Any selection on a freed page
  // falls back to page 0.
  int32_t p0 = pages_count > 0 ? pages[0] : 0;
  for (int32_t p = 1; p < pages_count; ++p) {
    int32_t s = pages[p];
    if (!s || s == p0) continue;
    if (write_page_slot == s) set_write_page(p0);
    if (read_page_slot == s) set_read_page(p0);
    if (display_page_slot() == s) set_display_page(p0);
    image_release_slot(s);
    pages[p] = 0;
  }
  pages_count = pages_count > 0 ? 1 : 0;
}

// ---- The program's images -----------------------------------------------------------------

int32_t image_create(int32_t width, int32_t height, int32_t mode, int32_t mode_passed) {
  // Width and height must fit the 16-bit fields of RtImage, 1 to 65535. The mode is checked only
  // when the program gave one.
  if (error_pending()) return 0;
  if (width < 1 || height < 1 || width > 65535 || height > 65535 ||
      (mode_passed && (!mode_info(mode, nullptr)))) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  RtImage* src = write_page;
  if (!mode_passed) {
    if (!src) {
      raise_error(ERR_ILLEGAL_FUNCTION_CALL);
      return 0;
    }
    mode = src->mode;
  }
  int32_t slot = image_new(width, height, mode);
  // A failed allocation returns -1 without raising an error. On success the result is the slot
  // negated as a handle; for example, slot 5 gives -5.
  if (slot == 0) return -1;
  RtImage* im = image_slot(slot);
  if (!mode_passed) {
    src = write_page;
    // Copies all 256 palette entries (1024 bytes) from the write page. It uses surface_read
    // because the display thread may be reading that palette.
    if (im->palette && src->palette) surface_read(im->palette, src->palette, 1024);
    // A text image keeps the font image_new gave it unless the write page's font is fixed-width,
    // because a text page accepts only fixed-width fonts.
    if (!im->is_text || (font_metrics[src->font].flags & FONT_FIXED_WIDTH))
      image_set_font(int32_t(src->font), im);
    im->fore_color = src->fore_color;
    im->back_color = src->back_color;
    im->draw_color = src->fore_color;
    im->transparent_color = src->transparent_color;
    im->blend_off = src->blend_off;
    im->print_mode = src->print_mode;
  }
  return -slot;
}

int32_t image_copy(int32_t page_or_handle, int32_t passed) {
  if (error_pending()) return 0;
  // from is 0 when there is no write page or when page_or_handle_slot rejected the argument.
  int32_t from = passed ? page_or_handle_slot(page_or_handle) : write_page_slot;
  if (from == 0) return 0;
  RtImage* src = image_slot(from);
  // Pixels and palette are copied into private buffers before a slot is taken. If either
  // allocation fails, the function returns -1 and no slot is used.
  size_t bytes = image_bytes(src);
  auto* pix = static_cast<uint8_t*>(std::malloc(bytes));
  uint32_t* pal = nullptr;
  if (src->palette) pal = static_cast<uint32_t*>(std::malloc(1024));
  if (!pix || (src->palette && !pal)) {
    std::free(pix);
    std::free(pal);
    return -1;
  }
  surface_read(pix, src->pixels, bytes);
  if (pal) surface_read(pal, src->palette, 1024);
  int32_t slot = image_new_over(nullptr, src->width, src->height, src->mode);
  if (slot == 0) {
    std::free(pix);
    std::free(pal);
    return error_pending() ? 0 : -1;
  }
  RtImage* im = image_slot(slot);
  src = image_slot(from);
  // The new slot's own palette is freed here because the whole-record copy below would overwrite
  // its pointer.
  if (im->flags & IMAGE_OWNS_PALETTE) std::free(im->palette);
  *im = *src;
  // After the record copy, the private buffers replace the source's pointers. The lock fields are
  // cleared so the copy does not take over the source's memory lock.
  im->pixels = pix;
  im->palette = pal;
  im->mem_lock = nullptr;
  im->mem_lock_id = 0;
  // The screen-page flag is dropped so the copy can later be freed with image_free.
  im->flags = (src->flags & ~IMAGE_SCREEN_PAGE) | IMAGE_OWNS_PIXELS |
              (pal ? IMAGE_OWNS_PALETTE : 0);
  // With no palette, the owning flag copied from src is cleared, so the copy never claims a
  // palette it does not have.
  if (!pal) im->flags &= ~IMAGE_OWNS_PALETTE;
  return -slot;
}

void image_free(int32_t handle, int32_t passed) {
  if (error_pending()) return;
  // With no argument, the write page's slot is negated into a handle. An empty write page gives 0,
  // which fails the check below.
  if (!passed) handle = -write_page_slot;
  // Only negative handles are accepted; page numbers cannot be freed here.
  if (handle >= 0) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  int32_t slot = handle_slot(handle);
  if (slot == 0) return;
  if (image_slot(slot)->flags & IMAGE_SCREEN_PAGE) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  // Selections on the freed image move to the display page.
  if (write_page_slot == slot) set_write_page(display_page_slot());
  if (read_page_slot == slot) set_read_page(display_page_slot());
  image_release_slot(slot);
}

void images_reset() {
  // Starts at slot 2 because slots 0 and 1 are taken at start-up. It frees every valid image that
  // is not a screen page.
  for (int32_t s = 2; s < image_slots_used(); ++s) {
    RtImage* im = image_slot(s);
    if (!im->valid || (im->flags & IMAGE_SCREEN_PAGE)) continue;
    if (write_page_slot == s) set_write_page(display_page_slot());
    if (read_page_slot == s) set_read_page(display_page_slot());
    image_release_slot(s);
  }
}

void select_source(int32_t page_or_handle) {
  if (error_pending()) return;
  // A failed lookup returns 0 and leaves the current selection unchanged.
  int32_t s = page_or_handle_slot(page_or_handle);
  if (s) set_read_page(s);
}

void select_dest(int32_t page_or_handle) {
  if (error_pending()) return;
  int32_t s = page_or_handle_slot(page_or_handle);
  if (s) set_write_page(s);
}

// Handles are negated slot numbers, so this gives 0 when nothing is selected.
int32_t source_handle() { return -read_page_slot; }
int32_t dest_handle() { return -write_page_slot; }
int32_t display_handle() { return -display_page_slot(); }

RtImage* image_arg(int32_t page_or_handle, int32_t passed) {
  if (error_pending()) return nullptr;
  int32_t s = passed ? page_or_handle_slot(page_or_handle) : write_page_slot;
  if (!s) return nullptr;
  RtImage* im = image_slot(s);
  // Returns null when the slot's record no longer holds an image.
  return im->valid ? im : nullptr;
}

int32_t image_width(int32_t page_or_handle, int32_t passed) {
  RtImage* im = image_arg(page_or_handle, passed);
  return im ? im->width : 0;
}

int32_t image_height(int32_t page_or_handle, int32_t passed) {
  RtImage* im = image_arg(page_or_handle, passed);
  return im ? im->height : 0;
}
