// The frame ring: composed frames handed from the frame builder to the window layer.
// Slot 0 is never used; slots 1-64 are used in cyclic order. The builder fills a slot
// completely, then publishes it by storing ring_newest (release); the window layer only
// reads ring_oldest, ring_newest and the newest slot, and only ever sets released/shown to 1.
#pragma once
#include <atomic>
#include <cstdint>

constexpr int FRAME_RING_SLOTS = 65;

struct RtFrame {
  uint32_t* pixels;              // height rows of width pixels, 0xAARRGGBB; null when empty
  int32_t width;
  int32_t height;
  int32_t bytes;                 // width * height * 4
  std::atomic<uint8_t> released; // 1 once the window layer no longer needs it
  std::atomic<uint8_t> shown;    // 1 once the display callback has drawn it
  // The frame it was built over (the newest when it was built; 0 none) and the rows in
  // which it may differ from that one, [changed_first, changed_end): a hint that lets the
  // window layer compare and upload less.
  int32_t base;
  int32_t changed_first;
  int32_t changed_end;
};

extern RtFrame frame_ring[FRAME_RING_SLOTS];
extern std::atomic<int32_t> ring_oldest;  // oldest slot holding a frame; 0 before the first
extern std::atomic<int32_t> ring_newest;  // slot of the newest complete frame

inline int ring_next(int slot) { return slot == 64 ? 1 : slot + 1; }
void frame_ring_reset();  // zero all 65 slots (start-up)
