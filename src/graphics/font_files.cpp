// Fonts loaded from TrueType and OpenType files through FreeType, as font numbers 32 and up:
// loading at a pixel height, the glyph coverage of each character (cached), the width of a
// text, drawing a text as a coverage map on pixel surfaces, and freeing.
//
// Text bytes are characters of code page 437 (the built-in fonts' set) and are looked up in
// the font through their Unicode values. A font is scaled so that its ascender and descender
// together span the pixel height; glyphs are placed on the baseline at the ascender and cut
// to the font's rows. Font files are outside input: every size and offset that FreeType
// hands back is checked before it is used, so a damaged file fails to load (error 5) or
// draws within the page.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "graphics/graphics.h"
#include "graphics/graphics_internal.h"
#include "platform/platform_files.h"
#include "strings/strings.h"

namespace {

// Unicode of each code page 437 byte (0 shows as a blank).
const uint16_t cp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A,
    0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035,
    0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A,
    0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055,
    0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A,
    0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075,
    0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC,
    0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569,
    0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552,
    0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9,
    0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321,
    0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

constexpr int32_t FIRST_LOADED_FONT = 32;
constexpr size_t MAX_FONT_FILE = size_t(64) << 20;

struct Glyph {
  bool ready = false;
  int32_t advance = 0;          // pixels to the next character
  int32_t left = 0, top = 0;    // bitmap's left edge from the pen, top row from the font's top
  int32_t width = 0, rows = 0;  // bitmap size (0 when empty)
  std::vector<uint8_t> coverage;
};

struct LoadedFont {
  FT_Face face = nullptr;
  std::vector<uint8_t> file;  // the face reads from it
  int32_t height = 0;
  int32_t ascent = 0;          // baseline row
  int32_t cell = 0;            // fixed-width cell, 0 = variable width
  bool mono = false;           // rendered without grey levels
  Glyph glyphs[256];
};

FT_Library library = nullptr;
std::unique_ptr<LoadedFont> fonts[FONT_COUNT];

LoadedFont* loaded(uint32_t font) {
  return font >= uint32_t(FIRST_LOADED_FONT) && font < uint32_t(FONT_COUNT) ? fonts[font].get()
                                                                             : nullptr;
}

const Glyph& glyph_of(LoadedFont& f, uint8_t code) {
  Glyph& g = f.glyphs[code];
  if (g.ready) return g;
  g.ready = true;
  FT_Face face = f.face;
  FT_UInt index = FT_Get_Char_Index(face, cp437[code]);
  if (!index && code >= 32) index = FT_Get_Char_Index(face, code);
  int32_t limit = 4 * f.height + 64;  // no sane glyph is larger; a damaged one is cut
  FT_Int32 load = FT_LOAD_DEFAULT | (f.mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
  if (FT_Load_Glyph(face, index, load) != 0) return g;
  FT_GlyphSlot slot = face->glyph;
  int64_t adv = (int64_t(slot->advance.x) + 32) >> 6;
  g.advance = int32_t(std::clamp<int64_t>(adv, 0, limit));
  if (FT_Render_Glyph(slot, f.mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
    return g;
  const FT_Bitmap& b = slot->bitmap;
  if (!b.buffer || b.width == 0 || b.rows == 0 || b.width > unsigned(limit) ||
      b.rows > unsigned(limit) || std::abs(slot->bitmap_left) > limit ||
      std::abs(slot->bitmap_top) > limit)
    return g;
  if (b.pixel_mode != FT_PIXEL_MODE_GRAY && b.pixel_mode != FT_PIXEL_MODE_MONO) return g;
  int32_t w = int32_t(b.width), h = int32_t(b.rows);
  g.coverage.assign(size_t(w) * h, 0);
  for (int32_t r = 0; r < h; ++r) {
    const uint8_t* src = b.buffer + int64_t(r) * b.pitch;
    if (b.pitch < 0) src = b.buffer + int64_t(h - 1 - r) * -int64_t(b.pitch);
    for (int32_t c = 0; c < w; ++c) {
      uint8_t v = b.pixel_mode == FT_PIXEL_MODE_GRAY
                      ? uint8_t(b.num_grays == 256 || b.num_grays < 2
                                    ? src[c]
                                    : src[c] * 255 / (b.num_grays - 1))
                      : ((src[c / 8] >> (7 - c % 8)) & 1) ? 255 : 0;
      g.coverage[size_t(r) * w + c] = v;
    }
  }
  g.width = w;
  g.rows = h;
  g.left = slot->bitmap_left;
  g.top = f.ascent - slot->bitmap_top;
  return g;
}

int32_t advance_of(LoadedFont& f, uint8_t code) {
  return f.cell ? f.cell : glyph_of(f, code).advance;
}

// Text bytes laid out from pen position 0: the pixel width.
int64_t layout_width(LoadedFont& f, const uint8_t* text, int64_t n) {
  int64_t w = 0;
  for (int64_t i = 0; i < n; ++i) w += advance_of(f, text[i]);
  return w;
}

// Writes one pixel of a coverage map by the rules of its print mode.
inline void cover_pixel(RtImage* im, int32_t x, int32_t y, uint8_t c, const GlyphPen& pen,
                        bool binary) {
  if (binary) {
    bool set = c != 0;
    if (pen.print_mode == 1 && !set) return;
    if (pen.print_mode == 2 && set) return;
    surface_pixel_write(im, x, y, set ? pen.fore : pen.back);
    return;
  }
  uint32_t colour;
  if (pen.print_mode == 1) {
    if (!c) return;
    colour = (pen.fore & 0xFFFFFF) | (((pen.fore >> 24) * c + 127) / 255) << 24;
  } else if (pen.print_mode == 2) {
    if (c == 255) return;
    colour = (pen.back & 0xFFFFFF) | (((pen.back >> 24) * (255u - c) + 127) / 255) << 24;
  } else {
    colour = 0;
    for (int s = 0; s < 32; s += 8) {
      uint32_t f = (pen.fore >> s) & 255, b = (pen.back >> s) & 255;
      colour |= ((f * c + b * (255u - c) + 127) / 255) << s;
    }
  }
  uint32_t* p = reinterpret_cast<uint32_t*>(im->pixels) + size_t(y) * im->width + size_t(x);
  image_store(*p, blend_pixel(colour, image_load(*p)));
}

std::vector<uint8_t> map_buffer;

// Draws text bytes with the first character's top-left corner at (x, y): the coverage of the
// whole text over its width and the font's height, cut to the surface and `clip`.
void draw_text(RtImage* im, LoadedFont& f, const uint8_t* text, int64_t n, int64_t x, int64_t y,
               const GlyphPen& pen, const ClipRect& clip) {
  if (!im || im->is_text || !im->pixels || n <= 0) return;
  int64_t width = layout_width(f, text, n);
  int64_t x1 = std::max<int64_t>({x, clip.x1, 0}), x2 = std::min<int64_t>({x + width - 1, clip.x2, im->width - 1});
  int64_t y1 = std::max<int64_t>({y, clip.y1, 0}), y2 = std::min<int64_t>({y + f.height - 1, clip.y2, im->height - 1});
  if (x1 > x2 || y1 > y2) return;
  size_t mw = size_t(x2 - x1 + 1), mh = size_t(y2 - y1 + 1);
  map_buffer.assign(mw * mh, 0);
  int64_t pen_x = x;
  for (int64_t i = 0; i < n && pen_x <= x2; ++i) {
    const Glyph& g = glyph_of(f, text[i]);
    int32_t adv = f.cell ? f.cell : g.advance;
    if (g.width > 0 && pen_x + adv + g.width + std::abs(g.left) >= x1) {
      for (int32_t r = 0; r < g.rows; ++r) {
        int64_t py = y + g.top + r;
        if (py < y1 || py > y2) continue;
        uint8_t* row = map_buffer.data() + size_t(py - y1) * mw;
        for (int32_t c = 0; c < g.width; ++c) {
          int64_t px = pen_x + g.left + c;
          if (px < x1 || px > x2) continue;
          uint8_t v = g.coverage[size_t(r) * g.width + c];
          uint8_t& m = row[px - x1];
          if (v > m) m = v;
        }
      }
    }
    pen_x += adv;
  }
  bool binary = im->bytes_per_pixel == 1 || im->blend_off || f.mono;
  for (size_t r = 0; r < mh; ++r)
    for (size_t c = 0; c < mw; ++c)
      cover_pixel(im, int32_t(x1 + int64_t(c)), int32_t(y1 + int64_t(r)),
                  map_buffer[r * mw + c], pen, binary);
}

int32_t hook_advance(uint32_t font, uint32_t code) {
  LoadedFont* f = loaded(font);
  return f ? advance_of(*f, uint8_t(code)) : 0;
}

void hook_draw(RtImage* im, uint32_t font, uint32_t code, int32_t x, int32_t y,
               const GlyphPen& pen, const ClipRect& clip) {
  LoadedFont* f = loaded(font);
  uint8_t c = uint8_t(code);
  if (f) draw_text(im, *f, &c, 1, x, y, pen, clip);
}

// "FIXED" and "SHARP", in any case, separated by blanks or commas.
bool parse_options(const RtString* options, bool* fixed, bool* sharp) {
  std::string s = options ? std::string(reinterpret_cast<const char*>(options->text), size_t(options->len)) : "";
  for (char& ch : s) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ' || s[i] == ',') {
      ++i;
      continue;
    }
    size_t j = s.find_first_of(" ,", i);
    std::string word = s.substr(i, j == std::string::npos ? std::string::npos : j - i);
    if (word == "FIXED") *fixed = true;
    else if (word == "SHARP") *sharp = true;
    else return false;
    i = j == std::string::npos ? s.size() : j;
  }
  return true;
}

// The whole file into memory; an error number (0 when read).
int read_font_file(const RtString* name, std::vector<uint8_t>* out) {
  if (!name || name->len <= 0) return ERR_BAD_FILE_NAME;
  std::string path(reinterpret_cast<const char*>(name->text), size_t(name->len));
  if (path.find('\0') != std::string::npos) return ERR_BAD_FILE_NAME;
  std::replace(path.begin(), path.end(), '\\', '/');
  int fd = -1;
  int st = pf_open(path.c_str(), true, false, 0, &fd);
  if (st == -6) return ERR_PATH_NOT_FOUND;
  if (st == -7) return ERR_PERMISSION_DENIED;
  if (st != 0) return ERR_FILE_NOT_FOUND;
  uint64_t size = 0;
  int err = 0;
  if (pf_size(fd, &size) != 0) err = ERR_DEVICE_IO;
  else if (size == 0 || size > MAX_FONT_FILE) err = ERR_ILLEGAL_FUNCTION_CALL;
  if (!err) {
    out->resize(size_t(size));
    size_t done = 0;
    if (pf_pread(fd, out->data(), out->size(), 0, &done) != 0 || done != out->size())
      err = ERR_DEVICE_IO;
  }
  pf_close(fd);
  return err;
}

void release(int32_t n) {
  if (!fonts[n]) return;
  FT_Done_Face(fonts[n]->face);
  fonts[n].reset();
  font_metrics[n] = FontMetrics{};
}

}  // namespace

int32_t font_file_open(RtString* file, int32_t pixel_height, RtString* options, int32_t passed) {
  if (error_pending()) return 0;
  bool fixed = false, sharp = false;
  if (pixel_height < FONT_FILE_MIN_HEIGHT || pixel_height > FONT_FILE_MAX_HEIGHT ||
      ((passed & 1) && !parse_options(options, &fixed, &sharp))) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  int32_t n = FIRST_LOADED_FONT;
  while (n < FONT_COUNT && fonts[n]) ++n;
  if (n == FONT_COUNT) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  auto f = std::make_unique<LoadedFont>();
  if (int err = read_font_file(file, &f->file)) {
    raise_error(err);
    return 0;
  }
  if (!library && FT_Init_FreeType(&library) != 0) {
    library = nullptr;
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, f->file.data(), FT_Long(f->file.size()), 0, &face) != 0) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  f->face = face;
  FT_Size_RequestRec req{FT_SIZE_REQUEST_TYPE_REAL_DIM, 0, FT_Long(pixel_height) << 6, 0, 0};
  bool ok = FT_IS_SCALABLE(face) && face->units_per_EM > 0 && FT_Request_Size(face, &req) == 0;
  if (ok) {
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);  // keeps the face's own map when it has none
    int64_t ascent = (int64_t(face->size->metrics.ascender) + 32) >> 6;
    f->ascent = int32_t(std::clamp<int64_t>(ascent, 0, pixel_height));
    f->height = pixel_height;
    f->mono = sharp;
    if (fixed || FT_IS_FIXED_WIDTH(face)) {
      int32_t cell = 1;
      for (int c = 32; c < 127; ++c) cell = std::max(cell, glyph_of(*f, uint8_t(c)).advance);
      f->cell = cell;
    }
  }
  if (!ok) {
    FT_Done_Face(face);
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  fonts[n] = std::move(f);
  font_metrics[n] = FontMetrics{fonts[n]->cell, pixel_height, sharp ? FONT_SHARP : 0u, n};
  loaded_font_hooks = LoadedFontHooks{hook_advance, hook_draw};
  return n;
}

void font_file_close(int32_t font) {
  if (error_pending()) return;
  if (!loaded(uint32_t(font))) return raise_error(ERR_INVALID_HANDLE);
  for (int32_t s = 1; s < image_slots_used(); ++s) {
    const RtImage* im = image_slot(s);
    if (im && im->valid && im->font == uint32_t(font)) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  }
  release(font);
}

int32_t text_pixel_width(RtString* text, int32_t font, int32_t passed) {
  if (error_pending()) return 0;
  if (!passed) {
    if (!write_page) return 0;
    font = int32_t(write_page->font);
  }
  if (font < 0 || font >= FONT_COUNT || font_metrics[font].height <= 0) {
    raise_error(ERR_INVALID_HANDLE);
    return 0;
  }
  int64_t n = text ? text->len : 0;
  LoadedFont* f = loaded(uint32_t(font));
  int64_t w = f ? layout_width(*f, text ? text->text : nullptr, n) : n * font_metrics[font].width;
  return int32_t(std::min<int64_t>(w, INT32_MAX));
}

bool loaded_font_text(RtImage* im, uint32_t font, const uint8_t* text, int64_t n, int64_t x,
                      int64_t y, const GlyphPen& pen, const ClipRect& clip) {
  LoadedFont* f = loaded(font);
  if (!f) return false;
  draw_text(im, *f, text, n, x, y, pen, clip);
  return true;
}

void font_files_release() {
  for (int32_t n = FIRST_LOADED_FONT; n < FONT_COUNT; ++n) release(n);
  std::vector<uint8_t>().swap(map_buffer);
}
