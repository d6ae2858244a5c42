// Frame ring storage.
#include "display/frame_ring.h"

// Slot 0 is never filled, so 0 in ring_oldest, ring_newest or a frame's base means "no frame".
RtFrame frame_ring[FRAME_RING_SLOTS];
std::atomic<int32_t> ring_oldest{0};
std::atomic<int32_t> ring_newest{0};

// Only clears the pointers and does not free them; display_reset frees each slot's pixels before
// calling this.
void frame_ring_reset() {
  for (auto& f : frame_ring) {
    f.pixels = nullptr;
    f.width = f.height = f.bytes = 0;
    f.base = f.changed_first = f.changed_end = 0;
    f.released.store(0, std::memory_order_relaxed);
    f.shown.store(0, std::memory_order_relaxed);
  }
  ring_oldest.store(0, std::memory_order_relaxed);
  ring_newest.store(0, std::memory_order_relaxed);
}
