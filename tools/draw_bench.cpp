// Benchmark: a DRAW string of 10,000 moves against the same lines drawn directly with
// line_pixels, on the SCREEN 12 page. Prints both times and their ratio; the interpreter
// should stay within 1.5x.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_util.h"
#include "frame/errors.h"
#include "frame/vars.h"
#include "graphics/graphics.h"
#include "screen/screen.h"
#include "strings/strings.h"

namespace {

const char USAGE[] =
    "usage: draw_bench\n"
    "A DRAW string of 10,000 moves against the same lines drawn with line_pixels on SCREEN 12\n"
    "(both times and their ratio).\n";

constexpr int MOVES = 10000;

// A line's two end points in page pixels, the same line that one DRAW move traces.
struct Segment {
  int x1, y1, x2, y2;
};

// A random walk of moves in the eight directions that stays on the page.
void make_walk(std::string* commands, std::vector<Segment>* segments) {
  // Letter and unit step of each DRAW direction; E, F, G and H are the diagonals.
  static const struct { char letter; int dx, dy; } dirs[8] = {
      {'U', 0, -1}, {'D', 0, 1}, {'L', -1, 0}, {'R', 1, 0},
      {'E', 1, -1}, {'F', 1, 1}, {'G', -1, 1}, {'H', -1, -1}};
  // A fixed seed gives the same walk, and the same command string, on every run.
  std::mt19937 rng(42);
  int x = 320, y = 240;
  while (int(segments->size()) < MOVES) {
    const auto& d = dirs[rng() % 8];
    // Move lengths from 1 to 24 pixels.
    int n = 1 + int(rng() % 24);
    int tx = x + d.dx * n, ty = y + d.dy * n;
    // A move that would leave the 640 x 480 page is dropped and drawn again, so every segment
    // stays on the page and the loop ends only after MOVES kept moves.
    if (tx < 0 || tx > 639 || ty < 0 || ty > 479) continue;
    *commands += d.letter + std::to_string(n);
    segments->push_back({x, y, tx, ty});
    x = tx;
    y = ty;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (asks_for_help(argc, argv, USAGE)) return 0;
  strings_startup();
  vars_startup();
  screen_startup();
  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  std::string commands;
  std::vector<Segment> segments;
  make_walk(&commands, &segments);
  RtString* program = string_assign(string_new(0, 0), string_from_bytes(commands.data(), int32_t(commands.size())));
  double best_draw = 1e9, best_direct = 1e9;
  for (int round = 0; round < 15; round++) {
    // DRAW starts from the current graphics position, so it is put back at the walk's start before
    // each round.
    write_page->gfx_x = 320;
    write_page->gfx_y = 240;
    // Thread CPU time, so other load on the machine does not count.
    double t0 = cpu_seconds();
    DRAW(program);
    double t = cpu_seconds() - t0;
    if (t < best_draw) best_draw = t;
    t0 = cpu_seconds();
    for (const Segment& g : segments) line_pixels(g.x1, g.y1, g.x2, g.y2, 15);
    t = cpu_seconds() - t0;
    if (t < best_direct) best_direct = t;
  }
  // After the last round, the pen must stand at the x of the walk's last end point, otherwise DRAW
  // did not carry out all the moves.
  if (pending_error.load() != 0 || write_page->gfx_x != float(segments.back().x2)) {
    std::printf("DRAW did not finish where the walk ends (error %d)\n", pending_error.load());
    return 1;
  }
  std::printf("%d moves (%zu bytes): DRAW %.3f ms, line_pixels %.3f ms, ratio %.2f (target <= 1.50)\n",
              MOVES, commands.size(), best_draw * 1e3, best_direct * 1e3, best_draw / best_direct);
  return 0;
}
