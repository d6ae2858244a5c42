// Benchmark: mem_check on a valid reference, the check made before every read or write
// through a memory block. Prints the cost of one checked 4-byte read, and of the same read
// without the check, in nanoseconds (target: the check under 5 ns).
#include <cstdio>
#include <cstring>

#include "bench_util.h"
#include "frame/errors.h"
#include "frame/vars.h"
#include "host/memory.h"
#include "strings/strings.h"

namespace {

const char USAGE[] =
    "usage: memory_bench\n"
    "The cost of mem_check before a 4-byte read through a memory block, against the same read\n"
    "unchecked (ns).\n";

constexpr long READS = 100000000;

// Kept out of line with the reference passed in memory, as a program module's statement
// would make the call.
[[gnu::noinline]] long checked_sum(const RtMem& m, long reads) {
  long sum = 0;
  for (long i = 0; i < reads; ++i) {
    int32_t v;
    std::memcpy(&v, mem_check(m, m.offset + uintptr_t((i * 4) & 1023), 4), 4);
    sum += v;
  }
  return sum;
}

[[gnu::noinline]] long plain_sum(const uint8_t* base, long reads) {
  long sum = 0;
  for (long i = 0; i < reads; ++i) {
    int32_t v;
    std::memcpy(&v, base + ((i * 4) & 1023), 4);
    sum += v;
  }
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  if (asks_for_help(argc, argv, USAGE)) return 0;
  strings_startup();
  vars_startup();
  RtMem m = mem_new(1024);
  std::memset(reinterpret_cast<void*>(m.offset), 1, 1024);
  double best_checked = 1e9, best_plain = 1e9;
  long a = 0, b = 0;
  for (int round = 0; round < 5; round++) {
    double t0 = cpu_seconds();
    a = checked_sum(m, READS);
    double t = cpu_seconds() - t0;
    if (t < best_checked) best_checked = t;
    t0 = cpu_seconds();
    b = plain_sum(reinterpret_cast<const uint8_t*>(m.offset), READS);
    t = cpu_seconds() - t0;
    if (t < best_plain) best_plain = t;
  }
  if (a != b || pending_error.load() != 0) {
    std::printf("results differ: checked %ld, plain %ld\n", a, b);
    return 1;
  }
  double checked_ns = best_checked * 1e9 / READS, plain_ns = best_plain * 1e9 / READS;
  std::printf("checked read %.2f ns, plain read %.2f ns: mem_check costs %.2f ns (target < 5)\n",
              checked_ns, plain_ns, checked_ns - plain_ns);
  mem_free(m);
  return 0;
}
