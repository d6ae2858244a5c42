// DRAW strings from the fuzz bytes, run on a 640 x 480 page from the same pen each time
// (variable references, the X form and P fills included).
#include "fuzz_common.h"
#include "graphics/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_runtime_once();
  static const bool screen = [] {
    SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
    return true;
  }();
  (void)screen;
  uint32_t mark = string_mark();
  write_page->gfx_x = 320;
  write_page->gfx_y = 240;
  write_page->draw_angle = 0;
  write_page->draw_scale = 1;
  write_page->draw_color = 15;
  DRAW(fuzz_string(data, size));
  fuzz_input_end(mark);
  return 0;
}
