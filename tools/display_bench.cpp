// Frame-builder benchmark: composing a fully changed 640 x 480 16-colour page against a
// plain loop expanding 307,200 palette indices, and deciding that an unchanged page needs
// no frame against a memcmp of the page. Both ratios come from one run on one machine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_util.h"
#include "display/display.h"
#include "display/frame_ring.h"
#include "screen/screen.h"

namespace {

const char USAGE[] =
    "usage: display_bench\n"
    "Composes a fully changed 640 x 480 16-colour frame against a plain palette loop, and decides\n"
    "that an unchanged page needs no frame against a memcmp of the page (ratios of one run).\n";

constexpr int W = 640, H = 480, N = W * H;

struct Page {
  RtImage image{};
  std::vector<uint8_t> pixels = std::vector<uint8_t>(N);
  std::vector<uint32_t> palette = std::vector<uint32_t>(256);
};

void make_page(Page& p, int seed) {
  for (int i = 0; i < N; i++) p.pixels[i] = uint8_t((i * 7 + i / W + seed) % 15 + seed) & 15;
  for (int i = 0; i < 16; i++) p.palette[i] = 0xFF000000u | uint32_t(i * 0x111111);
  RtImage& im = p.image;
  im.valid = 1;
  im.width = W;
  im.height = H;
  im.bytes_per_pixel = 1;
  im.bits_per_pixel = 4;
  im.color_mask = 15;
  im.mode = 12;
  im.font = 16;
  im.pixels = p.pixels.data();
  im.palette = p.palette.data();
}

// The window layer's part: every frame but the newest may be reused.
void release_superseded() {
  int newest = ring_newest.load();
  for (int s = 1; s <= 64; s++)
    if (s != newest) frame_ring[s].released.store(1, std::memory_order_release);
}

template <typename F>
double best_of(int rounds, int reps, F body) {
  double best = 1e30;
  for (int r = 0; r < rounds; r++) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; i++) body(i);
    auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::micro>(t1 - t0).count() / reps);
  }
  return best;
}

volatile uint32_t sink;

}  // namespace

int main(int argc, char** argv) {
  if (asks_for_help(argc, argv, USAGE)) return 0;
  display_init();
  Page a, b;
  make_page(a, 0);
  make_page(b, 1);  // differs from a in every pixel
  for (int i = 0; i < N; i++)
    if (a.pixels[i] == b.pixels[i]) b.pixels[i] ^= 1;
  const int rounds = 15, reps = 40;

  // Composing a fully changed page: the display page alternates between a and b.
  int before = 0;
  uint32_t published_before = frames_published.load();
  double build = best_of(rounds, reps, [&](int i) {
    display_page_atomic.store(i & 1 ? &b.image : &a.image);
    release_superseded();
    build_frame();
    before += ring_newest.load();
  });
  if (frames_published.load() - published_before != uint32_t(rounds * reps))
    std::printf("error: not every fully changed page gave a frame\n");
  std::vector<uint32_t> out(N);
  double expand = best_of(rounds, reps, [&](int i) {
    const Page& p = i & 1 ? b : a;
    const uint8_t* src = p.pixels.data();
    const uint32_t* pal = p.palette.data();
    uint32_t* dst = out.data();
    for (int k = 0; k < N; k++) dst[k] = pal[src[k]];
    sink = dst[i % N];
  });

  // Deciding that nothing changed: the same page again.
  display_page_atomic.store(&a.image);
  release_superseded();
  build_frame();
  int published = ring_newest.load();
  double unchanged = best_of(rounds, reps * 10, [&](int) { build_frame(); });
  if (ring_newest.load() != published) std::printf("error: unchanged page published a frame\n");
  std::vector<uint8_t> copy(a.pixels);
  double compare = best_of(rounds, reps * 10, [&](int i) {
    copy[0] = uint8_t(i);  // keeps the compiler from hoisting the comparison
    copy[0] = a.pixels[0];
    sink = uint32_t(std::memcmp(a.pixels.data(), copy.data(), N));
  });

  std::printf("fully changed 640x480 16-colour frame: %.1f us, plain expand loop %.1f us, "
              "ratio %.2f (target <= 0.6)\n", build, expand, build / expand);
  std::printf("unchanged page decision: %.1f us, memcmp of the page %.1f us, "
              "ratio %.2f (target <= 1.1)\n", unchanged, compare, unchanged / compare);
  sink = uint32_t(before);
  return 0;
}
