// Text drawn at a graphics point: the glyphs of the image's font in its print mode, clipped
// to its viewport, through the glyph routine that text output uses.
#include <cmath>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "graphics/graphics.h"
#include "graphics/graphics_internal.h"
#include "strings/strings.h"

void print_at_point(float x, float y, RtString* text, int32_t image, int32_t flags) {
  if (error_pending()) return;
  int32_t slot = (flags & AT_POINT_IMAGE) ? page_or_handle_slot(image) : write_page_slot;
  if (error_pending() || !slot) return;
  RtImage* im = image_slot(slot);
  if (!im || !im->valid) return;
  if (im->is_text) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  if (!text || text->len <= 0) return;
  if (flags & AT_POINT_STEP) {
    x += im->gfx_x;
    y += im->gfx_y;
    im->gfx_x = x;
    im->gfx_y = y;
  }
  double px, py;
  if (!map_user_point(im, x, y, &px, &py)) return;
  ClipRect clip = drawing_box(im);
  uint32_t font = im->font;
  if (font >= uint32_t(FONT_COUNT) || !font_glyph(font, 0)) return;  // loaded fonts: none yet
  int32_t fw = font_metrics[font].width, fh = font_metrics[font].height;
  // Rows and columns that miss the viewport are skipped before any glyph is drawn.
  if (py + fh <= clip.y1 || py > clip.y2) return;
  int64_t first = 0;
  if (px < clip.x1) {
    double skip = std::floor((clip.x1 - px) / fw);
    if (skip >= double(text->len)) return;
    first = int64_t(skip);
  }
  GlyphPen pen{im->fore_color, im->back_color, im->print_mode};
  for (int64_t i = first; i < text->len; ++i) {
    double gx = px + double(i) * fw;
    if (gx > clip.x2) break;
    glyph_draw(im, font, text->text[i], int32_t(gx), int32_t(py), pen, clip);
  }
}
