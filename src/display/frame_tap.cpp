// The frame tap: copies of the newest published frame for tests and screenshots.
#include <cstdio>

#include "display/display.h"
#include "display/frame_ring.h"

// The acquire load pairs with ring_publish's release store, so the newest slot is complete when
// copied. False before the first publish (slot 0) or when that slot holds no pixels.
bool display_tap_frame(TappedFrame& out) {
  int slot = ring_newest.load(std::memory_order_acquire);
  if (slot == 0 || !frame_ring[slot].pixels) return false;
  const RtFrame& f = frame_ring[slot];
  out.width = f.width;
  out.height = f.height;
  out.slot = slot;
  out.pixels.assign(f.pixels, f.pixels + size_t(f.width) * size_t(f.height));
  return true;
}

bool display_tap_write_ppm(const char* path) {
  TappedFrame f;
  if (!display_tap_frame(f)) return false;
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  // A binary PPM: the header, then three bytes per pixel in red, green, blue order with alpha
  // dropped; 0xFF112233 is written as 0x11 0x22 0x33.
  std::fprintf(file, "P6\n%d %d\n255\n", f.width, f.height);
  std::vector<uint8_t> rgb(f.pixels.size() * 3);
  for (size_t i = 0; i < f.pixels.size(); i++) {
    rgb[3 * i] = uint8_t(f.pixels[i] >> 16);
    rgb[3 * i + 1] = uint8_t(f.pixels[i] >> 8);
    rgb[3 * i + 2] = uint8_t(f.pixels[i]);
  }
  bool ok = std::fwrite(rgb.data(), 1, rgb.size(), file) == rgb.size();
  // The file is closed even after a short write, and a failing close also counts as failure.
  return std::fclose(file) == 0 && ok;
}
