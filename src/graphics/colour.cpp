// Colour values for an image (constructors with nearest-palette search, component
// readers) and the attributes of one image: transparency, alpha, blending, print mode,
// palette entries and fonts.
#include <algorithm>
#include <cstdlib>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/flags.h"
#include "graphics/graphics.h"

namespace {


// A 4-byte pixel holds the colour value itself as 0xAARRGGBB, so the readers below use the value
// directly; on any other image the value is a palette index.
bool is_32bit(const RtImage* im) { return im->bytes_per_pixel == 4; }

// Out-of-range components saturate rather than raise an error: -5 becomes 0 and 300 becomes 255.
uint32_t clamp_byte(int32_t v) { return uint32_t(std::clamp(v, 0, 255)); }

// Entries a palette image's colours index: color_mask + 1, 16 on a text page, at most 256.
uint32_t palette_entries(const RtImage* im) {
  if (im->is_text) return 16;
  // The mask is capped before the +1, so a mask of 15 gives 16 entries and any mask of 255 or more
  // gives 256.
  return std::min<uint32_t>(im->color_mask, 255) + 1;
}

// Picks the entry with the smallest sum of absolute red, green and blue differences. The
// comparison is strict, so on a tie the lowest index wins. For (250, 0, 0), an entry 0xFF0000 is
// at distance 5.
uint32_t nearest_entry(const RtImage* im, uint32_t r, uint32_t g, uint32_t b) {
  uint32_t n = palette_entries(im), best = 0;
  // The largest possible distance is 3 * 255 = 765, so the first entry always replaces this start
  // value and the sum cannot overflow.
  int32_t best_distance = 0x7FFFFFFF;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t e = image_load(im->palette[i]);
    int32_t d = std::abs(int32_t((e >> 16) & 255) - int32_t(r)) +
                std::abs(int32_t((e >> 8) & 255) - int32_t(g)) +
                std::abs(int32_t(e & 255) - int32_t(b));
    // An exact match cannot be beaten, so the scan stops at the first one.
    if (d == 0) return i;
    if (d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  return best;
}

// A palette image's colour index, checked (error 5 unless at most color_mask and below 256).
bool valid_index(const RtImage* im, uint32_t colour) {
  if (colour > im->color_mask || colour > 255) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return false;
  }
  return true;
}

// The 0xAARRGGBB a component reader takes its bits from; false after an error.
bool colour_bits(uint32_t colour, int32_t image, int32_t passed, uint32_t* bits) {
  RtImage* im = image_arg(image, passed);
  if (!im) return false;
  if (is_32bit(im)) {
    *bits = colour;
    return true;
  }
  // A palette image with no palette returns false without raising an error, because the index
  // check is never reached; the component reader then yields 0.
  if (!im->palette || !valid_index(im, colour)) return false;
  *bits = image_load(im->palette[colour]);
  return true;
}

// Only valid after is_32bit has been checked; the byte buffer is read as one 32-bit word per
// pixel.
uint32_t* pixels32(RtImage* im) { return reinterpret_cast<uint32_t*>(im->pixels); }
// The product is taken in size_t, so a large width times height does not overflow int.
size_t pixel_count(const RtImage* im) { return size_t(im->width) * im->height; }

// A font is accepted if it is in the caller's built-in list, or if it is a slot from 32 below
// FONT_COUNT whose metrics have a nonzero height. Other numbers below 32 are refused.
bool builtin_or_loaded(int32_t font, std::initializer_list<int32_t> builtin) {
  for (int32_t f : builtin)
    if (font == f) return true;
  return font >= 32 && font < FONT_COUNT && font_metrics[font].height > 0;
}

}  // namespace

// ---- Colour values ----------------------------------------------------------------------------

uint32_t color_rgb(int32_t r, int32_t g, int32_t b, int32_t image, int32_t passed) {
  RtImage* im = image_arg(image, passed);
  if (!im) return 0;
  uint32_t R = clamp_byte(r), G = clamp_byte(g), B = clamp_byte(b);
  // The colour is always opaque: for example (300, 128, -1) clamps to 0xFFFF8000.
  if (is_32bit(im)) return 0xFF000000u | R << 16 | G << 8 | B;
  // A palette-type image with no palette yields 0 without raising an error.
  if (!im->palette) return 0;
  return nearest_entry(im, R, G, B);
}

uint32_t color_rgba(int32_t r, int32_t g, int32_t b, int32_t a, int32_t image, int32_t passed) {
  RtImage* im = image_arg(image, passed);
  if (!im) return 0;
  uint32_t R = clamp_byte(r), G = clamp_byte(g), B = clamp_byte(b), A = clamp_byte(a);
  if (is_32bit(im)) return A << 24 | R << 16 | G << 8 | B;
  if (!im->palette) return 0;
  // On a palette image, alpha matters only when it is 0 and a transparent index is set; any other
  // alpha is dropped and the nearest entry is returned.
  if (A == 0 && im->transparent_color != -1) return uint32_t(im->transparent_color);
  return nearest_entry(im, R, G, B);
}

int32_t color_alpha(uint32_t colour, int32_t image, int32_t passed) {
  RtImage* im = image_arg(image, passed);
  if (!im) return 0;
  if (is_32bit(im)) return int32_t(colour >> 24);
  if (!valid_index(im, colour)) return 0;
  // A valid index reads as fully transparent only if it is the image's transparent index; every
  // other valid index reads as 255.
  return int32_t(colour) == im->transparent_color ? 0 : 255;
}

int32_t color_red(uint32_t colour, int32_t image, int32_t passed) {
  uint32_t bits;
  // Each reader returns 0 after an error, so a failed lookup cannot be told apart from a zero
  // component.
  return colour_bits(colour, image, passed, &bits) ? int32_t((bits >> 16) & 255) : 0;
}
int32_t color_green(uint32_t colour, int32_t image, int32_t passed) {
  uint32_t bits;
  return colour_bits(colour, image, passed, &bits) ? int32_t((bits >> 8) & 255) : 0;
}
int32_t color_blue(uint32_t colour, int32_t image, int32_t passed) {
  uint32_t bits;
  return colour_bits(colour, image, passed, &bits) ? int32_t(bits & 255) : 0;
}

// ---- Image attributes -------------------------------------------------------------------------

void blend_on(int32_t image, int32_t passed) {
  RtImage* im = image_arg(image, passed);
  if (!im) return;
  // Turning blending on for an image that is not 32-bit is an error, whereas blend_off_set below
  // ignores such an image silently.
  if (!is_32bit(im)) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  im->blend_off = 0;
}

void blend_off_set(int32_t image, int32_t passed) {
  RtImage* im = image_arg(image, passed);
  if (im && is_32bit(im)) im->blend_off = 1;
}

int32_t blend_state(int32_t image, int32_t passed) {
  RtImage* im = image_arg(image, passed);
  // Returns -1 for true and 0 for false; images that are not 32-bit always report 0.
  return im && is_32bit(im) && !im->blend_off ? -1 : 0;
}

int32_t pixel_size(int32_t image, int32_t passed) {
  RtImage* im = image_arg(image, passed);
  if (!im) return 0;
  // Returns 4 for a 32-bit image, 0 for a text page and 1 for any other image.
  return is_32bit(im) ? 4 : im->is_text ? 0 : 1;
}

void set_clear_color(uint32_t colour, int32_t image, int32_t flags) {
  RtImage* im = image_arg(image, flags & CLEAR_IMAGE_GIVEN);
  if (!im) return;
  bool given = flags & CLEAR_COLOUR_GIVEN;
  // Text pages have no clear colour. Asking for one is an error, but a call without a colour does
  // nothing.
  if (im->is_text) {
    if (given) raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  if (is_32bit(im)) {
    // On 32-bit images nothing is stored in the image: the colour is applied once to the pixels,
    // and a call without a colour does nothing.
    if (!given) return;
    uint32_t rgb = colour & 0xFFFFFF;
    uint32_t* p = pixels32(im);
    for (size_t i = 0, n = pixel_count(im); i < n; ++i) {
      uint32_t v = image_load(p[i]);
      // Only alpha is cleared and RGB is kept. For example, colour 0x00FF00 turns a pixel
      // 0xFF00FF00 into 0x0000FF00; pixels already at alpha 0 are skipped.
      if ((v & 0xFFFFFF) == rgb && (v >> 24) != 0) image_store(p[i], v & 0xFFFFFF);
    }
    return;
  }
  // On a palette image, leaving the colour out turns transparency off (-1).
  if (!given) {
    im->transparent_color = -1;
    return;
  }
  // Only the 0..255 range is checked here, not color_mask.
  if (colour > 255) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  im->transparent_color = int32_t(colour);
}

int32_t clear_color(int32_t image, int32_t passed) {
  RtImage* im = image_arg(image, passed);
  if (!im) return 0;
  if (im->is_text) return -1;
  // Returns 0 for a 32-bit image, and for a palette image the stored index, which is -1 when none
  // is set.
  return is_32bit(im) ? 0 : im->transparent_color;
}

void set_alpha(int32_t alpha, uint32_t colour1, uint32_t colour2, int32_t image, int32_t flags) {
  RtImage* im = image_arg(image, flags & ALPHA_IMAGE);
  if (!im) return;
  // Alpha is allowed only on 32-bit images and only in the range 0..255; anything else is error 5.
  if (!is_32bit(im) || alpha < 0 || alpha > 255) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  uint32_t a = uint32_t(alpha) << 24;
  uint32_t* p = pixels32(im);
  size_t n = pixel_count(im);
  bool one = flags & ALPHA_COLOUR1, two = flags & ALPHA_COLOUR2;
  // Two different colours define a box in each of the four bytes, alpha included (k = 3). For
  // example, 0xFF100000 and 0xFF300000 match pixels with red from 0x10 to 0x30, zero green and
  // blue, and alpha 255. Two equal colours fall through to the single-colour case.
  if (one && two && colour1 != colour2) {
    uint32_t lo[4], hi[4];
    for (int k = 0; k < 4; ++k) {
      uint32_t x = (colour1 >> (8 * k)) & 255, y = (colour2 >> (8 * k)) & 255;
      lo[k] = std::min(x, y);
      hi[k] = std::max(x, y);
    }
    for (size_t i = 0; i < n; ++i) {
      uint32_t v = image_load(p[i]);
      bool in = true;
      for (int k = 0; k < 4 && in; ++k) {
        uint32_t c = (v >> (8 * k)) & 255;
        in = c >= lo[k] && c <= hi[k];
      }
      // Matching pixels keep their RGB, and only the alpha byte is replaced.
      if (in) image_store(p[i], (v & 0xFFFFFF) | a);
    }
    return;
  }
  if (one || two) {
    // With one colour only exact 32-bit matches change, so a pixel whose alpha differs from the
    // colour's alpha is left alone.
    uint32_t match = one ? colour1 : colour2;
    for (size_t i = 0; i < n; ++i)
      if (image_load(p[i]) == match) image_store(p[i], (match & 0xFFFFFF) | a);
    return;
  }
  // With no colour given, every pixel gets the new alpha.
  for (size_t i = 0; i < n; ++i) image_store(p[i], (image_load(p[i]) & 0xFFFFFF) | a);
}

uint32_t default_color(int32_t image, int32_t passed) {
  RtImage* im = image_arg(image, passed);
  return im ? im->fore_color : 0;
}

uint32_t background_color(int32_t image, int32_t passed) {
  RtImage* im = image_arg(image, passed);
  return im ? im->back_color : 0;
}

uint32_t palette_color(int32_t index, int32_t image, int32_t passed) {
  RtImage* im = image_arg(image, passed);
  if (!im) return 0;
  // The index is checked against 255, not against color_mask, so entries beyond the image's
  // colours can still be read.
  if (!im->palette || index < 0 || index > 255) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  // Palette entries are returned with alpha forced to 255.
  return image_load(im->palette[index]) | 0xFF000000u;
}

void set_palette_color(int32_t index, uint32_t value, int32_t image, int32_t passed) {
  RtImage* im = image_arg(image, passed);
  if (!im) return;
  if (!im->palette || index < 0 || index > 255) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  image_store(im->palette[index], value);
}

void copy_palette(int32_t source, int32_t destination, int32_t flags) {
  if (error_pending()) return;
  // Without an explicit source the read page is used; a slot of 0 means there is no image and the
  // call ends quietly.
  int32_t from = (flags & COPY_PALETTE_SOURCE) ? page_or_handle_slot(source) : read_page_slot;
  if (error_pending() || !from) return;
  int32_t to =
      (flags & COPY_PALETTE_DESTINATION) ? page_or_handle_slot(destination) : write_page_slot;
  if (error_pending() || !to) return;
  RtImage* src = image_slot(from);
  RtImage* dst = image_slot(to);
  if (!src->palette || !dst->palette) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  // If both images share one palette, copying would change nothing.
  if (src->palette == dst->palette) return;
  uint32_t entries[256];
  // All 256 entries are copied through a local buffer, whatever the color_mask of either image.
  surface_read(entries, src->palette, sizeof entries);
  surface_write(dst->palette, entries, sizeof entries);
}

void set_print_mode(int32_t kind, int32_t image, int32_t passed) {
  RtImage* im = image_arg(image, passed);
  if (!im) return;
  if (kind < 1 || kind > 3 || (im->is_text && kind != 1))
    return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  // Kinds 1, 2 and 3 are stored as modes 3, 1 and 2; index 0 is never used because kind 0 was
  // already refused.
  static constexpr uint8_t mode_of_kind[4] = {0, 3, 1, 2};
  im->print_mode = mode_of_kind[kind];
}

int32_t print_mode_of(int32_t image, int32_t passed) {
  RtImage* im = image_arg(image, passed);
  return im ? im->print_mode : 0;
}

// ---- Fonts -------------------------------------------------------------------------------------

void set_font(int32_t font, int32_t image, int32_t passed) {
  RtImage* im = image_arg(image, passed);
  if (!im) return;
  // For setting a font, the built-in fonts are 8, 9, 14, 15, 16 and 17; any other number must name
  // a loaded font, or error "invalid handle" is raised.
  if (!builtin_or_loaded(font, {8, 9, 14, 15, 16, 17})) return raise_error(ERR_INVALID_HANDLE);
  // A text page can only take a fixed-width font.
  if (im->is_text && !(font_metrics[font].flags & FONT_FIXED_WIDTH))
    return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  if (im->is_text && (im->flags & IMAGE_SCREEN_PAGE)) {
    // Every page of the screen changes font at once; the builder must not compose a frame
    // from a page half changed.
    display_handshake_begin();
    surfaces_changed.store(1, std::memory_order_release);
    // Each page table slot that is in use gets the font. The image itself is stored afterwards in
    // case it is not in the table. All of this happens between the begin and end of the handshake,
    // after the changed flag is published.
    for (int32_t p = 0; p < page_count(); ++p) {
      int32_t s = page_table_slot(p);
      if (s) image_store(image_slot(s)->font, uint32_t(font));
    }
    image_store(im->font, uint32_t(font));
    display_handshake_end();
    return;
  }
  // Every other image is handled by image_set_font.
  image_set_font(font, im);
}

int32_t font_width(int32_t font, int32_t passed) {
  if (error_pending()) return 0;
  // With no font argument, the write page's font is used, with its index capped at 48; without a
  // write page the result is 0.
  if (!passed) return write_page ? font_metrics[std::min<uint32_t>(write_page->font, 48)].width : 0;
  // Only 8, 14 and 16 count as built-in here, unlike set_font, which also accepts 9, 15 and 17.
  if (!builtin_or_loaded(font, {8, 14, 16})) {
    raise_error(ERR_INVALID_HANDLE);
    return 0;
  }
  return font_metrics[font].width;
}

int32_t font_height(int32_t font, int32_t passed) {
  if (error_pending()) return 0;
  if (!passed) return write_page ? font_metrics[std::min<uint32_t>(write_page->font, 48)].height : 0;
  if (!builtin_or_loaded(font, {8, 14, 16})) {
    raise_error(ERR_INVALID_HANDLE);
    return 0;
  }
  return font_metrics[font].height;
}
