// The mouse queue: 65,536 entries of position, buttons and relative movement. The window
// thread appends (entry first, then the write index with release); the program thread
// moves the read index. A full queue makes the producer drop the oldest entry.
#include "input/mouse.h"

#include <atomic>

#include "frame/errors.h"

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
MouseEntry current() { return load(mouse_read.load(std::memory_order_acquire)); }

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
  uint32_t r = mouse_read.load(std::memory_order_acquire);
  if (r == mouse_write.load(std::memory_order_acquire)) return 0;
  mouse_read.compare_exchange_strong(r, (r + 1) % QUEUE_SIZE, std::memory_order_acq_rel);
  return -1;
}

int32_t mouse_button(int32_t n) {
  if (error_pending()) return 0;
  if (n < 1) {
    raise_error(5);
    return 0;
  }
  static constexpr int bits[4] = {0, 1, 4, 2};
  if (n >= 4) return 0;
  return (current().buttons & bits[n]) ? -1 : 0;
}

int32_t mouse_wheel() {
  int32_t b = current().buttons & 0x18;
  if (b == 0x08) return -1;
  if (b == 0x10) return 1;
  return 0;
}

int32_t mouse_movement_x() { return current().move_x; }
int32_t mouse_movement_y() { return current().move_y; }
int32_t mouse_raw_x() { return current().x; }
int32_t mouse_raw_y() { return current().y; }

void mouse_reset() {
  for (SharedEntry& e : queue) {
    e.x.store(0, std::memory_order_relaxed);
    e.y.store(0, std::memory_order_relaxed);
    e.buttons.store(0, std::memory_order_relaxed);
    e.move_x.store(0, std::memory_order_relaxed);
    e.move_y.store(0, std::memory_order_relaxed);
  }
  mouse_read.store(0, std::memory_order_relaxed);
  mouse_write.store(0, std::memory_order_release);
}
