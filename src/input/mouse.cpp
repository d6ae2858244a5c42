// The mouse queue: 65,536 entries of position, buttons and relative movement. The window
// thread appends (entry first, then the write index with release); the program thread
// moves the read index. A full queue makes the producer drop the oldest entry.
#include "input/mouse.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "display/window.h"
#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/events.h"
#include "platform/platform_window.h"
#include "screen/screen.h"

namespace {

struct MouseEntry {
  int16_t x, y;
  int32_t buttons;  // bit 0 left, 1 middle, 2 right, 3 wheel-up pulse, 4 wheel-down pulse
  int16_t move_x, move_y;
};

constexpr uint32_t QUEUE_SIZE = 65536;
// Entries are written whole on the window thread and read on the program thread; each
// field is a relaxed atomic so that a reader racing a wrap-around never sees a torn value.
struct SharedEntry {
  std::atomic<int16_t> x, y;
  std::atomic<int32_t> buttons;
  std::atomic<int16_t> move_x, move_y;
};
SharedEntry queue[QUEUE_SIZE];
std::atomic<uint32_t> mouse_write{0};
std::atomic<uint32_t> mouse_read{0};

MouseEntry load(uint32_t i) {
  const SharedEntry& e = queue[i];
  return {e.x.load(std::memory_order_relaxed), e.y.load(std::memory_order_relaxed),
          e.buttons.load(std::memory_order_relaxed), e.move_x.load(std::memory_order_relaxed),
          e.move_y.load(std::memory_order_relaxed)};
}

MouseEntry newest() { return load(mouse_write.load(std::memory_order_relaxed)); }
MouseEntry current() {
  note_outside_read();
  return load(mouse_read.load(std::memory_order_acquire));
}

void append(const MouseEntry& m) {
  uint32_t next = (mouse_write.load(std::memory_order_relaxed) + 1) % QUEUE_SIZE;
  uint32_t r = mouse_read.load(std::memory_order_acquire);
  if (next == r) mouse_read.compare_exchange_strong(r, (r + 1) % QUEUE_SIZE, std::memory_order_acq_rel);
  SharedEntry& e = queue[next];
  e.x.store(m.x, std::memory_order_relaxed);
  e.y.store(m.y, std::memory_order_relaxed);
  e.buttons.store(m.buttons, std::memory_order_relaxed);
  e.move_x.store(m.move_x, std::memory_order_relaxed);
  e.move_y.store(m.move_y, std::memory_order_relaxed);
  mouse_write.store(next, std::memory_order_release);
}

int button_bit(int button) {
  switch (button) {
    case 1: return 1 << 1;
    case 2: return 1 << 2;
    case 4: return 1 << 3;
    case 5: return 1 << 4;
  }
  return 1;
}

}  // namespace

void mouse_button_down(int button, int x, int y) {
  append({int16_t(x), int16_t(y), newest().buttons | button_bit(button), 0, 0});
}

void mouse_button_up(int button, int x, int y) {
  append({int16_t(x), int16_t(y), newest().buttons & ~button_bit(button), 0, 0});
}

void mouse_wheel_step(int direction, int x, int y) {
  if (direction == 0) return;
  int button = direction > 0 ? 4 : 5;
  mouse_button_down(button, x, y);
  mouse_button_up(button, x, y);
}

void mouse_motion(int x, int y) {
  MouseEntry m{int16_t(x), int16_t(y), newest().buttons, 0, 0};
  append(m);
  append(m);
}

void mouse_raw_move(int dx, int dy) {
  MouseEntry m = newest();
  m.move_x = int16_t(dx);
  m.move_y = int16_t(dy);
  append(m);
  m.move_x = m.move_y = 0;
  append(m);
}

int32_t mouse_input() {
  if (error_pending()) return 0;
  note_outside_read();
  uint32_t r = mouse_read.load(std::memory_order_acquire);
  if (r == mouse_write.load(std::memory_order_acquire)) return 0;
  mouse_read.compare_exchange_strong(r, (r + 1) % QUEUE_SIZE, std::memory_order_acq_rel);
  return -1;
}

int32_t mouse_button(int32_t n) {
  if (error_pending()) return 0;
  if (n < 1) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  static constexpr int bits[4] = {0, 1, 4, 2};
  if (n >= 4) return 0;
  return (current().buttons & bits[n]) ? -1 : 0;
}

int32_t mouse_wheel() {
  if (error_pending()) return 0;
  int32_t b = current().buttons & 0x18;
  if (b == 0x08) return -1;
  if (b == 0x10) return 1;
  return 0;
}

int32_t mouse_movement_x() { return error_pending() ? 0 : current().move_x; }
int32_t mouse_movement_y() { return error_pending() ? 0 : current().move_y; }
int32_t mouse_raw_x() { return error_pending() ? 0 : current().x; }
int32_t mouse_raw_y() { return error_pending() ? 0 : current().y; }

float mouse_page_coordinate(int32_t frame_pixel, int32_t page_pixels, int32_t cell_pixels,
                            bool text) {
  int32_t p = frame_pixel;
  if (p >= page_pixels) p = page_pixels - 1;
  if (p < 0) p = 0;
  if (!text || cell_pixels < 1) return float(p);
  int32_t cell = p / cell_pixels + 1;
  float r = float(p) / float(cell_pixels) + 0.5f;
  float n = std::nearbyint(r);  // ties to even in the default rounding mode
  if (float(cell) < n) r -= 0.001f;
  if (n < float(cell)) r += 0.001f;
  return r;
}

int32_t mouse_window_coordinate(int32_t pixel, int32_t offset, float scale) {
  if (!(scale > 0.0f)) return -offset;
  // About the middle of the pixel's span of window coordinates, then the nearest coordinate
  // that maps onto the pixel exactly as the readers will map it (none when the window is
  // smaller than the page and skips it).
  double middle = std::floor((double(pixel) + 0.5) / double(scale)) - double(offset);
  int32_t w = int32_t(std::clamp(middle, -1e9, 1e9));
  auto maps_to = [&](int32_t window) { return int32_t(float(window + offset) * scale); };
  for (int32_t step : {0, 1, -1, 2, -2})
    if (maps_to(w + step) == pixel) return w + step;
  return w;
}

namespace {

// The visible page in pixels and its cell size; false when there is none.
struct PageGeometry {
  int32_t width, height, cell_width, cell_height;
  bool text;
};

bool visible_page(PageGeometry& g) {
  const RtImage* page = display_page();
  if (!page || !page->valid) return false;
  g.text = page->is_text != 0;
  g.cell_width = g.cell_height = 1;
  if (g.text) {
    if (page->font >= uint32_t(FONT_COUNT)) return false;
    const FontMetrics& m = font_metrics[page->font];
    g.cell_width = m.width;
    g.cell_height = m.height;
  }
  g.width = int32_t(page->width) * g.cell_width;
  g.height = int32_t(page->height) * g.cell_height;
  return true;
}

// The pointer's position in frame pixels and the geometry of the visible page; false when
// an error is pending or no page is shown.
bool pointer_on_page(int32_t* x, int32_t* y, PageGeometry& g) {
  if (error_pending()) return false;
  if (!visible_page(g)) return false;
  MouseEntry e = current();
  pointer_to_frame(e.x, e.y, x, y);
  return true;
}

}  // namespace

float mouse_x() {
  PageGeometry g;
  int32_t x, y;
  if (!pointer_on_page(&x, &y, g)) return 0;
  return mouse_page_coordinate(x, g.width, g.cell_width, g.text);
}

float mouse_y() {
  PageGeometry g;
  int32_t x, y;
  if (!pointer_on_page(&x, &y, g)) return 0;
  return mouse_page_coordinate(y, g.height, g.cell_height, g.text);
}

void mouse_move(int32_t x, int32_t y) {
  if (error_pending()) return;
  PageGeometry g;
  if (!visible_page(g)) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  // Text pages take the cell, and the pointer goes to its middle.
  int32_t px = x, py = y;
  if (g.text) {
    int32_t columns = g.width / g.cell_width, rows = g.height / g.cell_height;
    if (x < 1 || x > columns || y < 1 || y > rows) {
      raise_error(ERR_ILLEGAL_FUNCTION_CALL);
      return;
    }
    px = (x - 1) * g.cell_width + g.cell_width / 2;
    py = (y - 1) * g.cell_height + g.cell_height / 2;
  } else if (x < 0 || x >= g.width || y < 0 || y >= g.height) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  const PointerMapping& m = pointer_mapping;
  platform_warp_pointer(
      mouse_window_coordinate(px, m.offset_x.load(std::memory_order_relaxed),
                              m.scale_x.load(std::memory_order_relaxed)),
      mouse_window_coordinate(py, m.offset_y.load(std::memory_order_relaxed),
                              m.scale_y.load(std::memory_order_relaxed)));
}

void mouse_reset() {
  // Only entry 0 is read before it is written (both indices point at it); the others are
  // written whole before the write index reaches them. Zeroing all 1.3 MB would touch every
  // page of the queue at start-up.
  SharedEntry& e = queue[0];
  e.x.store(0, std::memory_order_relaxed);
  e.y.store(0, std::memory_order_relaxed);
  e.buttons.store(0, std::memory_order_relaxed);
  e.move_x.store(0, std::memory_order_relaxed);
  e.move_y.store(0, std::memory_order_relaxed);
  mouse_read.store(0, std::memory_order_relaxed);
  mouse_write.store(0, std::memory_order_release);
}
