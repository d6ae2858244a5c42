// PMAP: the window mapping of the write page, forwards and backwards.
#include <cmath>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "graphics/graphics.h"
#include "graphics/graphics_internal.h"

namespace {

enum PmapFunction : int32_t { USER_TO_PIXEL_X = 0, USER_TO_PIXEL_Y, PIXEL_TO_USER_X, PIXEL_TO_USER_Y };

}  // namespace

float PMAP(float coordinate, int32_t function) {
  if (error_pending()) return 0;
  if (function < USER_TO_PIXEL_X || function > PIXEL_TO_USER_Y) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  RtImage* im = pixel_write_page();
  if (!im) return 0;
  // Only view_state 2 applies the window's scale and offset; in any other state each function
  // returns the coordinate unchanged.
  bool window = im->view_state == 2;
  switch (function) {
    case USER_TO_PIXEL_X:
      // The forward mapping is rounded with the current rounding mode (nearest by default); with
      // scale_x 2 and offset 10, user x 3 gives pixel 16.
      return std::nearbyint(window ? coordinate * im->scale_x + im->scale_offset_x : coordinate);
    case USER_TO_PIXEL_Y:
      return std::nearbyint(window ? coordinate * im->scale_y + im->scale_offset_y : coordinate);
    case PIXEL_TO_USER_X:
      // The inverse is not rounded: with the same scale and offset, pixel 16 gives user 3 and
      // pixel 17 gives 3.5.
      return window ? (coordinate - im->scale_offset_x) / im->scale_x : coordinate;
    default:
      return window ? (coordinate - im->scale_offset_y) / im->scale_y : coordinate;
  }
}
