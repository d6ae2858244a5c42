// A program module for the real-window tests: it publishes one 640 x 480 frame with a known
// pattern straight into the frame ring (automatic display switched off), writes that frame
// as a PPM file, and then, as its command line asks:
//   frame DIR            idle at statement checks
//   band DIR             once DIR/go exists, publish two more frames that differ from the
//                        one before in parts (the last written as expected2.ppm); idle
//   sleep DIR            sleep in one-second waits (benchmarks)
//   error N DIR          raise error N on line 120, print "continued" after the report
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/display.h"
#include "display/frame_ring.h"
#include "frame/errors.h"
#include "frame/flags.h"
#include "platform/platform_threads.h"
#include "run/program.h"

namespace {

uint32_t pattern(int x, int y) {
  return 0xFF000000u | uint32_t(x * 255 / 639) << 16 | uint32_t(y * 255 / 479) << 8 | uint32_t((x ^ y) & 0xFF);
}

const int w = 640, h = 480;

void write_ppm(const std::string& path, const uint32_t* pixels) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return;
  std::fprintf(out, "P6\n%d %d\n255\n", w, h);
  for (int i = 0; i < w * h; i++) {
    unsigned char rgb[3] = {uint8_t(pixels[i] >> 16), uint8_t(pixels[i] >> 8), uint8_t(pixels[i])};
    std::fwrite(rgb, 1, 3, out);
  }
  std::fclose(out);
}

void publish_frame(const std::string& dir) {
  uint32_t* pixels = new uint32_t[w * h];
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) pixels[y * w + x] = pattern(x, y);
  RtFrame& f = frame_ring[1];
  f.pixels = pixels;
  f.width = w;
  f.height = h;
  f.bytes = w * h * 4;
  f.released.store(0);
  f.shown.store(0);
  ring_oldest.store(1, std::memory_order_release);
  ring_newest.store(1, std::memory_order_release);
  write_ppm(dir + "/expected.ppm", pixels);
}

// A frame built over the one in `base` with the bw x bh block at (x0, y0) inverted, and the
// last row's last pixel too when `corner`.
void publish_over(int slot, int base, int x0, int y0, int bw, int bh, bool corner) {
  uint32_t* pixels = new uint32_t[w * h];
  for (int i = 0; i < w * h; i++) pixels[i] = frame_ring[base].pixels[i];
  for (int y = y0; y < y0 + bh; y++)
    for (int x = x0; x < x0 + bw; x++) pixels[y * w + x] ^= 0x00FFFFFFu;
  if (corner) pixels[w * h - 1] ^= 0x00FFFFFFu;
  RtFrame& f = frame_ring[slot];
  f.pixels = pixels;
  f.width = w;
  f.height = h;
  f.bytes = w * h * 4;
  f.base = base;
  f.changed_first = y0;
  f.changed_end = corner ? h : y0 + bh;
  f.released.store(0);
  f.shown.store(0);
  ring_newest.store(slot, std::memory_order_release);
}

// Two more frames, each built over the one before: a band of rows and columns inverted,
// shown as the window's whole picture, then a small block and the last row's last pixel,
// which only change parts of the window (the last frame is written as expected2.ppm).
void publish_band(const std::string& dir) {
  // The test creates DIR/go once the window is placed and shows the first frame.
  for (;;) {
    if (FILE* go = std::fopen((dir + "/go").c_str(), "rb")) {
      std::fclose(go);
      break;
    }
    platform_sleep_ms(10);
    statement_end(110);
  }
  publish_over(2, 1, 100, 200, 200, 32, false);
  while (frame_ring[2].shown.load(std::memory_order_acquire) == 0) platform_sleep_ms(10);
  platform_sleep_ms(100);
  publish_over(3, 2, 400, 300, 10, 16, true);
  write_ppm(dir + "/expected2.ppm", frame_ring[3].pixels);
}

void idle(int line) {
  for (;;) {
    platform_sleep_ms(10);
    statement_end(line);
  }
}

void probe_main() {
  display_mode.store(0);
  std::string args = command_line();
  std::string mode = args.substr(0, args.find(' '));
  std::string dir = args.substr(args.rfind(' ') + 1);
  publish_frame(dir);
  statement_end(100);
  if (mode == "error") {
    raise_error(std::atoi(args.c_str() + 6));
    statement_end(120);
    std::printf("continued\n");
    std::fflush(stdout);
  }
  if (mode == "band") publish_band(dir);
  if (mode == "sleep")
    for (;;) platform_sleep_ms(1000);
  idle(130);
}

}  // namespace

int main(int argc, char** argv) { return runtime_main(argc, argv, probe_main); }
