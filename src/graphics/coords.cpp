// The coordinate model of the graphics statements: the user-to-pixel mapping, VIEW and
// WINDOW, PSET, PRESET and POINT, and the box fills.
#include <cmath>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "graphics/graphics.h"
#include "graphics/graphics_internal.h"

// Returns null with no error when there is no write page, but raises error 5 on a text page;
// callers return on null in either case.
RtImage* pixel_write_page() {
  RtImage* im = write_page;
  if (!im) return nullptr;
  if (im->is_text) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return nullptr;
  }
  return im;
}

// The window transform is done in single precision, rounded in the current rounding mode, and then
// shifted by the viewport offset. For example, scale 2, offset 10 and x = 3.3 give 16.6, which
// rounds to 17, and a view offset of 5 makes it 22. The result is false only for a non-finite
// transformed value.
bool map_user_point(const RtImage* im, float x, float y, double* px, double* py) {
  float tx = x, ty = y;
  if (im->view_state == 2) {
    tx = x * im->scale_x + im->scale_offset_x;
    ty = y * im->scale_y + im->scale_offset_y;
  }
  if (!std::isfinite(tx) || !std::isfinite(ty)) return false;
  double rx = std::nearbyint(double(tx)), ry = std::nearbyint(double(ty));
  if (im->view_state != 0) {
    rx += im->view_offset_x;
    ry += im->view_offset_y;
  }
  *px = rx;
  *py = ry;
  return true;
}

// Does the same transform in double precision without rounding or a finiteness check, so callers
// have to test the results themselves.
void map_user_exact(const RtImage* im, double x, double y, double* px, double* py) {
  if (im->view_state == 2) {
    x = x * im->scale_x + im->scale_offset_x;
    y = y * im->scale_y + im->scale_offset_y;
  }
  if (im->view_state != 0) {
    x += im->view_offset_x;
    y += im->view_offset_y;
  }
  *px = x;
  *py = y;
}

// Takes 64-bit coordinates, so points far off the page are rejected before the narrowing to 32
// bits.
void pixel_write_clipped(int64_t x, int64_t y, uint32_t colour) {
  RtImage* im = write_page;
  if (!im || im->is_text) return;
  ClipRect b = drawing_box(im);
  if (x < b.x1 || x > b.x2 || y < b.y1 || y > b.y2) return;
  put_pixel(im, int32_t(x), int32_t(y), colour);
}

namespace {

void point_statement(float x, float y, uint32_t colour, int32_t flags, bool preset) {
  if (error_pending()) return;
  RtImage* im = pixel_write_page();
  if (!im) return;
  // The pen moves before any check, so it updates even when the point falls outside the drawing
  // box.
  move_pen(im, x, y, flags & PSET_STEP);
  // If no colour is given, PSET uses the foreground colour and PRESET uses the background colour.
  if (!(flags & PSET_COLOUR)) colour = preset ? im->back_color : im->fore_color;
  im->draw_color = colour;
  double px, py;
  if (!map_user_point(im, im->gfx_x, im->gfx_y, &px, &py)) return;
  if (in_box(drawing_box(im), px, py)) put_pixel(im, int32_t(px), int32_t(py), colour);
}

// The window mapping for the current viewport from window fields already in stored order
// (x1 < x2; y1 > y2 for the upward form, y1 < y2 for the SCREEN form).
struct WindowMapping {
  float scale_x, scale_y, offset_x, offset_y;
  bool finite() const {
    return std::isfinite(scale_x) && std::isfinite(scale_y) && std::isfinite(offset_x) &&
           std::isfinite(offset_y);
  }
};
// Viewport 0..319 with window x 0..100 gives scale_x 3.19. In the upward form with a viewport 200
// high and y going from 100 down to 0, scale_y is 199 / -100 = -1.99 and offset_y is 199, so y = 0
// maps to row 199 and y = 100 maps to row 0.
WindowMapping window_mapping(const RtImage* im, float x1, float y1, float x2, float y2) {
  WindowMapping m;
  m.scale_x = float(im->view_x2 - im->view_x1) / (x2 - x1);
  m.scale_y = float(im->view_y2 - im->view_y1) / (y2 - y1);
  m.offset_x = -x1 * m.scale_x;
  m.offset_y = y1 > y2 ? float(im->view_y2 - im->view_y1) - y2 * m.scale_y : -y1 * m.scale_y;
  return m;
}
// The corners are kept with the mapping so that VIEW can rebuild it for a new viewport.
void set_window(RtImage* im, const WindowMapping& m, float x1, float y1, float x2, float y2) {
  im->view_state = 2;
  im->scale_x = m.scale_x;
  im->scale_y = m.scale_y;
  im->scale_offset_x = m.offset_x;
  im->scale_offset_y = m.offset_y;
  im->window_x1 = x1;
  im->window_y1 = y1;
  im->window_x2 = x2;
  im->window_y2 = y2;
}

// Resets to unit scale and a window covering the whole page; view_state is set by the caller.
void reset_window_fields(RtImage* im) {
  im->scale_x = im->scale_y = 1;
  im->scale_offset_x = im->scale_offset_y = 0;
  im->window_x1 = im->window_y1 = 0;
  im->window_x2 = float(im->width - 1);
  im->window_y2 = float(im->height - 1);
}

// A viewport-unit coordinate back in user units (any user value maps there when the scale
// is zero, as on a viewport one pixel wide).
float to_user(float u, float offset, float scale, float low) {
  // For example, u = 50, offset 10 and scale 2 give 20.
  return scale != 0 ? (u - offset) / scale : low;
}

}  // namespace

void PSET(float x, float y, uint32_t colour, int32_t flags) {
  point_statement(x, y, colour, flags, false);
}

void PRESET(float x, float y, uint32_t colour, int32_t flags) {
  point_statement(x, y, colour, flags, true);
}

double POINT(float x, float y) {
  if (error_pending()) return 0;
  RtImage* im = read_page;
  if (!im) return 0;
  if (im->is_text) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  double px, py;
  // A point outside the drawing box, or one that cannot be mapped, reads as -1.
  if (!map_user_point(im, x, y, &px, &py) || !in_box(drawing_box(im), px, py)) return -1;
  // The in_box test above makes both coordinates non-negative, so the size_t conversions are
  // exact.
  size_t i = size_t(py) * im->width + size_t(px);
  // One-byte pages are masked to the image's colour range; 32-bit pages return the whole ARGB
  // word.
  if (im->bytes_per_pixel == 1) return double(image_load(im->pixels[i]) & im->color_mask);
  return double(image_load(reinterpret_cast<const uint32_t*>(im->pixels)[i]));
}

double POINT(double n) {
  if (error_pending()) return 0;
  RtImage* im = pixel_write_page();
  if (!im) return 0;
  double k = std::nearbyint(n);
  bool window = im->view_state == 2;
  // Arguments 0 and 1 give the pen in viewport units, rounded; 2 and 3 give it in user units; any
  // other rounded value is error 5.
  if (k == 0)
    return std::nearbyint(window ? double(im->gfx_x * im->scale_x + im->scale_offset_x)
                                 : double(im->gfx_x));
  if (k == 1)
    return std::nearbyint(window ? double(im->gfx_y * im->scale_y + im->scale_offset_y)
                                 : double(im->gfx_y));
  if (k == 2) return im->gfx_x;
  if (k == 3) return im->gfx_y;
  raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  return 0;
}

void WINDOW(float x1, float y1, float x2, float y2, int32_t flags) {
  if (error_pending()) return;
  RtImage* im = pixel_write_page();
  if (!im) return;
  bool coords = flags & WINDOW_COORDS, screen = flags & WINDOW_SCREEN;
  // The SCREEN form needs coordinates, and corners that collapse to a line or are not finite are
  // refused.
  if (screen && !coords) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  if (coords && (x1 == x2 || y1 == y2 || !std::isfinite(x1) || !std::isfinite(y1) ||
                 !std::isfinite(x2) || !std::isfinite(y2))) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  // The pen is captured in viewport units first, so after the change it can be mapped back to the
  // same pixel.
  float kx = im->gfx_x, ky = im->gfx_y;
  if (im->view_state == 2) {
    kx = im->gfx_x * im->scale_x + im->scale_offset_x;
    ky = im->gfx_y * im->scale_y + im->scale_offset_y;
  }
  if (coords) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // After sorting, the upward form swaps y, so y1 > y2 is stored, which window_mapping needs to
    // choose the flipped offset.
    if (!screen) std::swap(y1, y2);
    WindowMapping m = window_mapping(im, x1, y1, x2, y2);
    if (!m.finite()) {  // a window too wide or too narrow for single precision
      raise_error(ERR_ILLEGAL_FUNCTION_CALL);
      return;
    }
    set_window(im, m, x1, y1, x2, y2);
    bool identity = x1 == 0 && y1 == 0 && x2 == float(im->width - 1) &&
                    y2 == float(im->height - 1) && im->scale_x == 1 && im->scale_y == 1 &&
                    im->scale_offset_x == 0 && im->scale_offset_y == 0;
    // A window equal to the page at unit scale falls through to the reset path, so view_state
    // becomes 0 or 1 as if WINDOW had not been used.
    if (!identity) {
      im->gfx_x = to_user(kx, im->scale_offset_x, im->scale_x, x1);
      im->gfx_y = to_user(ky, im->scale_offset_y, im->scale_y, y1);
      return;
    }
  }
  // State 0 means the viewport is the whole page with no offset; any other viewport is state 1.
  bool whole = im->view_x1 == 0 && im->view_y1 == 0 && im->view_x2 == im->width - 1 &&
               im->view_y2 == im->height - 1 && im->view_offset_x == 0 &&
               im->view_offset_y == 0;
  im->view_state = whole ? 0 : 1;
  reset_window_fields(im);
  im->gfx_x = kx;
  im->gfx_y = ky;
}

void VIEW(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill, uint32_t border,
          int32_t flags) {
  if (error_pending()) return;
  RtImage* im = pixel_write_page();
  if (!im) return;
  bool coords = flags & VIEW_COORDS, screen = flags & VIEW_SCREEN, has_fill = flags & VIEW_FILL,
       has_border = flags & VIEW_BORDER;
  auto on_page = [&](int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < im->width && y < im->height;
  };
  // Both corners must lie on the page; without coordinates, the SCREEN form, fill and border are
  // all errors.
  if (coords ? !on_page(x1, y1) || !on_page(x2, y2) : screen || has_fill || has_border) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  im->draw_angle = 0;
  im->draw_scale = 1;
  if (coords) {
    im->view_x1 = std::min(x1, x2);
    im->view_y1 = std::min(y1, y2);
    im->view_x2 = std::max(x1, x2);
    im->view_y2 = std::max(y1, y2);
    // In the SCREEN form the viewport clips but adds no offset, so coordinates stay absolute on
    // the page.
    im->view_offset_x = screen ? 0 : im->view_x1;
    im->view_offset_y = screen ? 0 : im->view_y1;
    if (im->view_state == 0) im->view_state = 1;
  } else {
    im->view_x1 = im->view_y1 = 0;
    im->view_x2 = im->width - 1;
    im->view_y2 = im->height - 1;
    im->view_offset_x = im->view_offset_y = 0;
    if (im->view_state == 1) im->view_state = 0;
  }
  // An active window is rebuilt so that its user corners span the new viewport.
  if (im->view_state == 2) {
    float wx1 = im->window_x1, wy1 = im->window_y1, wx2 = im->window_x2, wy2 = im->window_y2;
    set_window(im, window_mapping(im, wx1, wy1, wx2, wy2), wx1, wy1, wx2, wy2);
  }
  // The fill covers the window corners in user units, which after reset_window_fields are the
  // whole page, so it ends up clipped to the drawing box.
  if (has_fill) box_fill_user(im->window_x1, im->window_y1, im->window_x2, im->window_y2, fill);
  if (has_border) {
    // The border is drawn one pixel outside the viewport on each side, and the side loops skip the
    // corner rows already drawn.
    int32_t l = im->view_x1 - 1, t = im->view_y1 - 1, r = im->view_x2 + 1, b = im->view_y2 + 1;
    for (int32_t x = l; x <= r; ++x) {
      pixel_write(x, t, border);
      pixel_write(x, b, border);
    }
    for (int32_t y = t + 1; y < b; ++y) {
      pixel_write(l, y, border);
      pixel_write(r, y, border);
    }
  }
}

void box_fill_user(float x1, float y1, float x2, float y2, uint32_t colour) {
  if (error_pending()) return;
  RtImage* im = write_page;
  if (!im || im->is_text) return;
  double ax, ay, bx, by;
  if (!map_user_point(im, x1, y1, &ax, &ay) || !map_user_point(im, x2, y2, &bx, &by)) return;
  if (ax > bx) std::swap(ax, bx);
  if (ay > by) std::swap(ay, by);
  ClipRect c = drawing_box(im);
  // A box wholly outside the drawing box is skipped; otherwise it is clamped to the drawing box
  // before filling.
  if (bx < c.x1 || ax > c.x2 || by < c.y1 || ay > c.y2) return;
  surface_box_fill(im, int32_t(std::max<double>(ax, c.x1)), int32_t(std::max<double>(ay, c.y1)),
                   int32_t(std::min<double>(bx, c.x2)), int32_t(std::min<double>(by, c.y2)),
                   colour, !im->blend_off);
}

void box_fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  if (error_pending()) return;
  RtImage* im = write_page;
  if (!im || im->is_text) return;
  // The corners are pixel coordinates used as given apart from ordering; there is no user mapping
  // or clipping here.
  surface_box_fill(im, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2),
                   colour, !im->blend_off);
}

void graphics_reset() { paint_storage_release(); }
