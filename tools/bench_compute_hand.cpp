// The compute benchmark written by hand as a program module, statement by statement like
// the game: the same program as tools/bench_compute.bas, which the translator turns into a
// module of its own (bench_compute_basic). tools/bench_basic.sh times the two.
#include <cmath>
#include <cstdint>

#include "frame/vars.h"
#include "run/program.h"
#include "run/statements.h"
#include "screen/text.h"
#include "strings/number_text.h"
#include "strings/strings.h"

namespace {

RtString* number_item(int32_t v) { return string_concat(number_text_int(v), literal(" ")); }
RtString* number_item(float v) { return string_concat(number_text_single(v), literal(" ")); }
RtString* number_item(double v) { return string_concat(number_text_double(v), literal(" ")); }

void compute_main() {
  const uint32_t mark = string_mark();
  // The sieve holds 2-byte elements, which the loops read and write as int16_t through element.
  RtArray* sieve = array_new(0, 300000, 2);
  int32_t& pass = *var_long();
  int32_t& i = *var_long();
  int32_t& j = *var_long();
  int32_t& count = *var_long();
  int32_t& found = *var_long();
  float& s = *var_single();
  double& d = *var_double();
  RtString* const t = string_new(0, 0);
  // When array_element returns null for an index, reads and writes go to a static scratch value
  // instead, so the loop never dereferences null.
  auto element = [&](int32_t index) -> int16_t& {
    static int16_t scratch;
    void* p = array_element(sieve, index, 2);
    return p ? *static_cast<int16_t*>(p) : scratch;
  };

  // Sixty identical passes: each clears the sieve, then crosses out the multiples of every
  // unmarked i. Count is reset each pass, so the printed figure comes from the last pass only.
  for (pass = 1; pass <= 60; pass++) {
    // Each statement ends with a statement_end carrying its line number, as the game's modules do.
    statement_end(6);
    for (i = 2; i <= 300000; i++) {
      statement_end(7);
      element(i) = 0;
      statement_end(7);
    }
    count = 0;
    statement_end(8);
    for (i = 2; i <= 300000; i++) {
      statement_end(9);
      // if_line takes the BASIC truth values: -1 for true, 0 for false.
      if (if_line(10, element(i) == 0 ? -1 : 0)) {
        count = count + 1;
        statement_end(11);
        for (j = i + i; j <= 300000; j += i) {
          statement_end(12);
          element(j) = 1;
          statement_end(12);
        }
      }
    }
  }
  print_statement({literal("primes"), number_item(count)}, true);
  statement_end_temps(mark, 16);
  s = 0;
  d = 0;
  statement_end(17);
  // The inner body runs 10,000,000 times. The product is widened to int64_t before the float
  // conversion, s adds up in single precision, and d adds the float square root as a double.
  for (i = 1; i <= 10000; i++) {
    statement_end(18);
    for (j = 1; j <= 1000; j++) {
      statement_end(19);
      s = s + 1 / float(i + j);
      statement_end(20);
      d = d + double(std::sqrt(float(int64_t(i) * j)));
      statement_end(21);
    }
  }
  print_statement({literal("sums"), number_item(s), number_item(d)}, true);
  statement_end_temps(mark, 24);
  // Each pass appends one letter from A to Z (i = 1 gives 'B'). Once t is longer than 100 it is
  // cut with string_mid, and found counts the passes where "XYZ" is present.
  for (i = 1; i <= 1000000; i++) {
    statement_end(26);
    string_assign(t, string_concat(t, string_chr(65 + i % 26)));
    statement_end_temps(mark, 27);
    // string_cleanup frees the temporaries made since mark and passes the condition's value
    // through to if_line.
    if (if_line(28, string_cleanup(mark, string_len(t) > 100 ? -1 : 0)))
      string_assign(t, string_mid(t, 50, 0, 0));
    statement_end_temps(mark, 28);
    if (if_line(29, string_cleanup(mark, string_instr(1, t, literal("XYZ"), 0) > 0 ? -1 : 0)))
      found = found + 1;
    statement_end(29);
  }
  print_statement({literal("found"), number_item(found)}, true);
  statement_end_temps(mark, 31);
  program_end();
}

}  // namespace

int main(int argc, char** argv) { return runtime_main_console(argc, argv, compute_main); }
