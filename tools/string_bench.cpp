// Benchmark: statement-like cycles through the string engine against the same work on
// std::string (assign a concatenation of two short strings, take a MID$, compare, clean
// up). Prints both times and their ratio; the engine should stay within 1.5x.
#include <cstdio>
#include <string>
#include <time.h>

#include "bench_util.h"
#include "frame/errors.h"
#include "strings/strings.h"

namespace {

const char USAGE[] =
    "usage: string_bench\n"
    "Statement-like cycles through the string engine against the same work on std::string\n"
    "(both times and their ratio).\n";

constexpr int CYCLES = 1000000;
// Indexed with i & 7 and (i >> 3) & 3, so all 32 pairs come round every 32 cycles, and 1000000
// cycles cover each pair 31250 times.
const char* const firsts[8] = {"NORTH", "SOUTH", "EAST", "WEST", "GO", "USE", "RUN", "HELP"};
const char* const seconds[4] = {" BAT", " AWAY", " PATH", " NOW"};

long engine_run(double* elapsed) {
  RtString* a[8];
  RtString* b[4];
  for (int i = 0; i < 8; i++) a[i] = string_assign(string_new(0, 0), string_literal(firsts[i]));
  for (int i = 0; i < 4; i++) b[i] = string_assign(string_new(0, 0), string_literal(seconds[i]));
  RtString* key = string_assign(string_new(0, 0), string_literal("TH B"));
  RtString* v = string_new(0, 0);
  // Taken once the lasting strings a, b, key and v exist; each cycle ends with string_cleanup at
  // this mark.
  uint32_t mark = string_mark();
  long hits = 0;
  double t0 = cpu_seconds();
  for (int i = 0; i < CYCLES; i++) {
    string_assign(v, string_concat(a[i & 7], b[(i >> 3) & 3]));
    // Start 4 with length 4 takes the same characters as substr(3, 4) below: NORTH BAT and SOUTH
    // BAT both give TH B, the key, and no other pair does.
    RtString* middle = string_mid(v, 4, 4, 1);
    hits += string_equal(middle, key);
    string_cleanup(mark, 0);
  }
  *elapsed = cpu_seconds() - t0;
  return -hits;
}

long std_run(double* elapsed) {
  std::string a[8], b[4];
  for (int i = 0; i < 8; i++) a[i] = firsts[i];
  for (int i = 0; i < 4; i++) b[i] = seconds[i];
  std::string key = "TH B", v;
  long hits = 0;
  double t0 = cpu_seconds();
  for (int i = 0; i < CYCLES; i++) {
    v = a[i & 7] + b[(i >> 3) & 3];
    std::string middle = v.substr(3, 4);
    hits += middle == key;
  }
  *elapsed = cpu_seconds() - t0;
  return hits;
}

}  // namespace

int main(int argc, char** argv) {
  if (asks_for_help(argc, argv, USAGE)) return 0;
  strings_startup();
  // Each side keeps its fastest of the seven rounds; any real time beats the 1e9 starting value.
  double best_engine = 1e9, best_std = 1e9;
  long engine_hits = 0, std_hits = 0;
  for (int round = 0; round < 7; round++) {
    double t;
    engine_hits = engine_run(&t);
    if (t < best_engine) best_engine = t;
    std_hits = std_run(&t);
    if (t < best_std) best_std = t;
  }
  // std_run counts 62500 hits, two matches in every 32 cycles; the benchmark fails without
  // printing times when the engine's result differs.
  if (engine_hits != std_hits) {
    std::printf("results differ: engine %ld, std::string %ld\n", engine_hits, std_hits);
    return 1;
  }
  // A ratio below 1 means the engine took less time than std::string.
  std::printf("%d cycles: engine %.1f ms, std::string %.1f ms, ratio %.2f (aim: at most 1.00)\n",
              CYCLES, best_engine * 1e3, best_std * 1e3, best_engine / best_std);
  return 0;
}
