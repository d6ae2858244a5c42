// Graphics benchmark: LINE, CIRCLE and PAINT on a 640 x 480 1-byte page against plain loops
// writing the same page (Bresenham lines, midpoint circles, a scanline span fill), and
// PAINT of a one-pixel-wide spiral corridor covering the whole page with its time and the
// growth of the process's peak memory. Ratios come from one run on one machine; each figure
// is the best of several rounds.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench_util.h"
#include "frame/flags.h"
#include "graphics/graphics.h"
#include "screen/screen.h"
#include "strings/strings.h"

namespace {

const char USAGE[] =
    "usage: graphics_bench\n"
    "LINE, CIRCLE and PAINT on a 640 x 480 page against plain loops (ratios), and PAINT of a\n"
    "whole-page spiral corridor (time, growth of the peak memory).\n";

constexpr int W = 640, H = 480;

// Milliseconds of this thread's processor time: on a shared, loaded machine wall time
// mostly measures the other processes.
double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

template <typename F>
double best_ms(int rounds, F body) {
  double best = 1e30;
  for (int r = 0; r < rounds; r++) {
    double t0 = cpu_ms();
    body();
    best = std::min(best, cpu_ms() - t0);
  }
  return best;
}

// Runs a and b alternately so that both meet the same load on a shared machine; the best
// round of each.
template <typename A, typename B>
std::pair<double, double> best_pair(int rounds, A a, B b) {
  double ta = 1e30, tb = 1e30;
  for (int r = 0; r < rounds; r++) {
    ta = std::min(ta, best_ms(1, a));
    tb = std::min(tb, best_ms(1, b));
  }
  return {ta, tb};
}

long peak_kib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

uint8_t* page() { return write_page->pixels; }
void clear_page() { box_fill(0, 0, W - 1, H - 1, 0); }

// A plain Bresenham line with every pixel on the page.
void bresenham(uint8_t* p, int x0, int y0, int x1, int y1, uint8_t c) {
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    p[y0 * W + x0] = c;
    if (x0 == x1 && y0 == y1) break;
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

// A plain midpoint circle, each pixel checked against the page.
void midpoint(uint8_t* p, int cx, int cy, int r, uint8_t c) {
  auto put = [&](int x, int y) {
    if (unsigned(x) < unsigned(W) && unsigned(y) < unsigned(H)) p[y * W + x] = c;
  };
  int x = r, y = 0, err = 1 - r;
  while (x >= y) {
    put(cx + x, cy + y), put(cx - x, cy + y), put(cx + x, cy - y), put(cx - x, cy - y);
    put(cx + y, cy + x), put(cx - y, cy + x), put(cx + y, cy - x), put(cx - y, cy - x);
    ++y;
    if (err < 0) {
      err += 2 * y + 1;
    } else {
      --x;
      err += 2 * (y - x) + 1;
    }
  }
}

// A plain stack-based scanline span fill of the region of colour `old` around (x, y).
void span_fill(uint8_t* p, int x, int y, uint8_t old, uint8_t c, std::vector<int>& stack) {
  stack.clear();
  stack.push_back(y * W + x);
  while (!stack.empty()) {
    int i = stack.back();
    stack.pop_back();
    int yy = i / W, l = i % W, r = l;
    if (p[i] != old) continue;
    while (l > 0 && p[yy * W + l - 1] == old) --l;
    while (r < W - 1 && p[yy * W + r + 1] == old) ++r;
    std::fill(p + yy * W + l, p + yy * W + r + 1, c);
    for (int ny : {yy - 1, yy + 1}) {
      if (ny < 0 || ny >= H) continue;
      bool in = false;
      for (int k = l; k <= r; ++k) {
        bool open = p[ny * W + k] == old;
        if (open && !in) stack.push_back(ny * W + k);
        in = open;
      }
    }
  }
}

// Walls everywhere and a one-pixel corridor winding inward from the top-left corner, with
// one-pixel walls between its turns; returns the corridor's length.
long spiral_maze() {
  box_fill(0, 0, W - 1, H - 1, 4);
  long length = 0;
  int x = 0, y = 0, left = 0, top = 0, right = W - 1, bottom = H - 1;
  auto carve = [&](int x2, int y2) {
    length += std::abs(x2 - x) + std::abs(y2 - y);
    box_fill(std::min(x, x2), std::min(y, y2), std::max(x, x2), std::max(y, y2), 0);
    x = x2, y = y2;
  };
  while (left <= right && top <= bottom) {
    carve(right, top);
    if (top + 2 > bottom) break;
    carve(right, bottom);
    if (right - 2 < left) break;
    carve(left, bottom);
    if (bottom - 2 < top + 2) break;
    carve(left, top + 2);
    left += 2, top += 2, right -= 2, bottom -= 2;
    if (left > right) break;
  }
  return length + 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (asks_for_help(argc, argv, USAGE)) return 0;
  strings_startup();
  screen_startup();
  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  // The spiral corridor.
  long before = peak_kib();
  long corridor = spiral_maze();
  double t_maze = best_ms(1, [&] { PAINT(0, 0, 2, 4, PAINT_FILL | PAINT_BORDER); });
  long after = peak_kib();
  long filled = 0;
  for (int i = 0; i < W * H; i++) filled += page()[i] == 2;

  std::mt19937 rng(7);
  const int rounds = 15;

  // Lines.
  const int lines = 100000;
  std::vector<int> ends(size_t(lines) * 4);
  for (int i = 0; i < lines; i++) {
    ends[4 * i] = int(rng() % W), ends[4 * i + 1] = int(rng() % H);
    ends[4 * i + 2] = int(rng() % W), ends[4 * i + 3] = int(rng() % H);
  }
  auto [t_line, t_bres] = best_pair(
      rounds,
      [&] {
        for (int i = 0; i < lines; i++)
          LINE(float(ends[4 * i]), float(ends[4 * i + 1]), float(ends[4 * i + 2]),
               float(ends[4 * i + 3]), uint32_t(i & 15), LINE_SEGMENT, 0,
               LINE_FIRST_POINT | LINE_COLOUR);
      },
      [&] {
        uint8_t* p = page();
        for (int i = 0; i < lines; i++)
          bresenham(p, ends[4 * i], ends[4 * i + 1], ends[4 * i + 2], ends[4 * i + 3],
                    uint8_t(i & 15));
      });

  // Circles.
  const int circles = 10000;
  std::vector<int> cs(size_t(circles) * 3);
  for (int i = 0; i < circles; i++)
    cs[3 * i] = int(rng() % W), cs[3 * i + 1] = int(rng() % H), cs[3 * i + 2] = int(rng() % 240);
  auto [t_circle, t_mid] = best_pair(
      rounds,
      [&] {
        for (int i = 0; i < circles; i++)
          CIRCLE(cs[3 * i], cs[3 * i + 1], cs[3 * i + 2], uint32_t(i & 15), 0, 0, 0, CIRCLE_COLOUR);
      },
      [&] {
        uint8_t* p = page();
        for (int i = 0; i < circles; i++)
          midpoint(p, cs[3 * i], cs[3 * i + 1], cs[3 * i + 2], uint8_t(i & 15));
      });

  // Filling an empty page.
  const int fills = 20;
  std::vector<int> stack;
  double t_paint = 1e30, t_span = 1e30;
  for (int r = 0; r < rounds; r++) {
    double a = 0, b = 0;
    for (int k = 0; k < fills; k++) {
      clear_page();
      a += best_ms(1, [&] { PAINT(320, 240, uint32_t(1 + (k & 7)), 0, PAINT_FILL); });
      clear_page();
      b += best_ms(1, [&] { span_fill(page(), 320, 240, 0, uint8_t(1 + (k & 7)), stack); });
    }
    t_paint = std::min(t_paint, a / fills);
    t_span = std::min(t_span, b / fills);
  }

  std::printf("lines   100000 random solid lines: LINE %.1f ms, plain Bresenham %.1f ms, ratio %.2f\n",
              t_line, t_bres, t_line / t_bres);
  std::printf("circles 10000 random circles:      CIRCLE %.1f ms, plain midpoint %.1f ms, ratio %.2f\n",
              t_circle, t_mid, t_circle / t_mid);
  std::printf("paint   empty 640x480 page:        PAINT %.3f ms, plain span fill %.3f ms, ratio %.2f\n",
              t_paint, t_span, t_paint / t_span);
  std::printf("maze    spiral corridor of %ld pixels: PAINT %.1f ms, %ld pixels filled, peak memory "
              "grew %ld KiB by the first fill (page 300 KiB; peak %ld KiB)\n",
              corridor, t_maze, filled, after - before, after);
  return filled == corridor ? 0 : 1;
}
