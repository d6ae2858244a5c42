// PUT and tiled PAINT benchmark: a 32 x 32 block PUT 100,000 times at random places of a
// SCREEN 13 and a SCREEN 12 page (with PSET and with XOR, the default) against a plain loop
// copying the same pixel bytes (32 rows of 32) to the same places; a tiled PAINT of an empty
// 640 x 480 SCREEN 12 page against the colour form of PAINT. Ratios come from one run; each
// figure is the best of several rounds, the two sides run alternately.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_util.h"
#include "frame/vars.h"
#include "graphics/graphics.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "strings/strings.h"

namespace {

const char USAGE[] =
    "usage: put_tile_bench\n"
    "PUT of a 32 x 32 block 100,000 times on SCREEN 13 and SCREEN 12 (PSET, XOR) against a plain\n"
    "copy loop; a tiled PAINT of an empty SCREEN 12 page against the colour form (ratios).\n";

template <typename F>
double best_ms(F body) {
  double t0 = cpu_seconds();
  body();
  return (cpu_seconds() - t0) * 1e3;
}

template <typename A, typename B>
std::pair<double, double> best_pair(int rounds, A a, B b) {
  double ta = 1e30, tb = 1e30;
  for (int r = 0; r < rounds; r++) {
    ta = std::min(ta, best_ms(a));
    tb = std::min(tb, best_ms(b));
  }
  return {ta, tb};
}

constexpr int SPRITES = 100000, SIDE = 32;

void put_figures(int mode) {
  SCREEN(mode, 0, 0, 0, 0, SCREEN_MODE);
  RtImage* im = write_page;
  int32_t w = im->width, h = im->height;
  std::mt19937 rng(3);
  // The sprite: random pixels, taken with GET from the page's corner.
  for (int32_t y = 0; y < SIDE; ++y)
    for (int32_t x = 0; x < SIDE; ++x) pixel_write(x, y, uint32_t(rng()));
  RtArray* block = array_new(0, 1023, 4);
  GET_GRAPHICS(0, 0, SIDE - 1, SIDE - 1, block, 0, 4, 0);
  std::vector<uint8_t> sprite(SIDE * SIDE);
  for (int32_t y = 0; y < SIDE; ++y) std::memcpy(&sprite[size_t(y) * SIDE], im->pixels + size_t(y) * w, SIDE);
  std::vector<std::pair<int32_t, int32_t>> at(SPRITES);
  for (auto& p : at) p = {int32_t(rng() % uint32_t(w - SIDE + 1)), int32_t(rng() % uint32_t(h - SIDE + 1))};
  auto plain = [&] {
    uint8_t* page = im->pixels;
    for (const auto& [x, y] : at)
      for (int32_t r = 0; r < SIDE; ++r)
        std::memcpy(page + size_t(y + r) * w + x, &sprite[size_t(r) * SIDE], SIDE);
  };
  for (int32_t action : {PUT_PSET, PUT_XOR}) {
    auto [t_put, t_plain] = best_pair(7, [&] {
      for (const auto& [x, y] : at) PUT_GRAPHICS(float(x), float(y), block, 0, 4, action, 0);
    }, plain);
    std::printf("put     SCREEN %-2d 100000 x 32x32 %-4s: PUT %.1f ms, plain copy %.1f ms, ratio %.2f\n",
                mode, action == PUT_PSET ? "PSET" : "XOR", t_put, t_plain, t_put / t_plain);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (asks_for_help(argc, argv, USAGE)) return 0;
  vars_startup();
  strings_startup();
  screen_startup();
  put_figures(13);
  put_figures(12);

  // Tiled PAINT of an empty page against the colour form.
  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  std::string bytes;
  for (int r = 0; r < 8; ++r) bytes += std::string{char(0x81 << (r & 1)), char(0x3C), char(0xF0 >> r), char(r * 31)};
  RtString* tile = string_from_bytes(bytes.data(), int32_t(bytes.size()));
  const int fills = 20;
  double t_tile = 1e30, t_colour = 1e30;
  for (int r = 0; r < 9; ++r) {
    double a = 0, b = 0;
    for (int k = 0; k < fills; ++k) {
      CLS(0, 0, CLS_METHOD | CLS_FILL);
      a += best_ms([&] { PAINT_TILE(320, 240, tile, 15, nullptr, TILE_BORDER_GIVEN); });
      CLS(0, 0, CLS_METHOD | CLS_FILL);
      b += best_ms([&] { PAINT(320, 240, uint32_t(1 + (k & 7)), 15, PAINT_FILL | PAINT_BORDER); });
    }
    t_tile = std::min(t_tile, a / fills);
    t_colour = std::min(t_colour, b / fills);
  }
  std::printf("tile    empty 640x480 SCREEN 12 page: tiled PAINT %.3f ms, colour PAINT %.3f ms, ratio %.2f\n",
              t_tile, t_colour, t_tile / t_colour);
  return 0;
}
