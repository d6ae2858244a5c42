// The frame builder's side of the frame ring: freeing frames the window layer released,
// taking the next slot (reusing released memory of the same size) and publishing.
#include <cstdlib>
#include <cstring>

#include "display/builder.h"
#include "display/display.h"
#include "display/frame_ring.h"
#include "frame/flags.h"
#include "platform/platform_window.h"

namespace {

int ring_prev(int slot) { return slot == 1 ? 64 : slot - 1; }

// True when the slot is one of the four newest frames (N0-N3).
bool among_newest(int slot, int count) {
  int n = ring_newest.load(std::memory_order_relaxed);
  for (int i = 0; i < count; i++, n = ring_prev(n)) {
    if (slot == n) return true;
  }
  return false;
}

bool released(const RtFrame& f) { return f.released.load(std::memory_order_acquire) == 1; }

void drop_pixels(RtFrame& f) {
  std::free(f.pixels);
  f.pixels = nullptr;
}

}  // namespace

void ring_housekeeping() {
  int oldest = ring_oldest.load(std::memory_order_relaxed);
  if (oldest == 0) return;
  while (!among_newest(oldest, 4) && released(frame_ring[oldest])) {
    drop_pixels(frame_ring[oldest]);
    oldest = ring_next(oldest);
    ring_oldest.store(oldest, std::memory_order_release);
  }
}

bool ring_full() {
  int oldest = ring_oldest.load(std::memory_order_relaxed);
  if (oldest == 1) oldest = 65;
  return ring_newest.load(std::memory_order_relaxed) + 1 == oldest;
}

RtFrame* ring_take_slot(int32_t width, int32_t height, int* held) {
  if (held) *held = 0;
  int newest = ring_newest.load(std::memory_order_relaxed);
  RtFrame& s = frame_ring[ring_next(newest)];
  drop_pixels(s);  // empty already; never leak if it were not
  s.width = width;
  s.height = height;
  s.bytes = width * height * 4;
  s.base = 0;  // no hint: the frame may differ anywhere
  s.changed_first = 0;
  s.changed_end = height;
  s.released.store(0, std::memory_order_relaxed);
  s.shown.store(0, std::memory_order_relaxed);

  // Reuse the oldest frame's memory when the window layer is done with it, it has the same
  // size, and it will not be one of the four newest once this frame is published.
  int oldest = ring_oldest.load(std::memory_order_relaxed);
  if (oldest != 0 && !among_newest(oldest, 3)) {
    RtFrame& o = frame_ring[oldest];
    if (released(o) && o.bytes == s.bytes && o.pixels) {
      s.pixels = o.pixels;
      o.pixels = nullptr;
      if (held) *held = oldest;
      ring_oldest.store(ring_next(oldest), std::memory_order_release);
      return &s;
    }
  }
  s.pixels = static_cast<uint32_t*>(std::malloc(size_t(s.bytes)));
  return s.pixels ? &s : nullptr;  // no memory: no frame this time
}

void ring_publish(RtFrame* frame) {
  int slot = int(frame - frame_ring);
  cache_valid.store(1, std::memory_order_relaxed);
  ring_newest.store(slot, std::memory_order_release);
  if (ring_oldest.load(std::memory_order_relaxed) == 0)
    ring_oldest.store(slot, std::memory_order_release);
  frames_published.fetch_add(1, std::memory_order_release);
  platform_wake_window();  // the window layer sleeps until there is something to show
}
