// Race-free reads of the display page, which the program thread writes while the builder
// reads it: relaxed atomic loads, eight bytes at a time where the page memory is aligned.
//
// Comparing the whole page every frame step is the builder's main cost, so on x86-64 the
// comparison reads the shared page with vector loads issued from inline assembly. On x86
// every byte of such a load is single-copy atomic, which is exactly what the relaxed byte
// loads of the portable path guarantee, and the compiler cannot tear, merge or re-read an
// assembly load. The thread-sanitizer build keeps the portable path so that the checker
// sees every read.
#include <atomic>
#include <cstring>

#include "display/builder.h"

#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#include <immintrin.h>
#define HOWL_VECTOR_PAGE_READS 1
#endif

namespace {

inline uint8_t load8(const uint8_t* p) {
  return std::atomic_ref<uint8_t>(*const_cast<uint8_t*>(p)).load(std::memory_order_relaxed);
}
inline uint64_t load64(const uint8_t* p) {
  return std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(const_cast<uint8_t*>(p)))
      .load(std::memory_order_relaxed);
}
// Bytes before the first 8-byte boundary of the shared memory (at most n).
inline size_t head_bytes(const uint8_t* shared, size_t n) {
  size_t h = (8 - (reinterpret_cast<uintptr_t>(shared) & 7)) & 7;
  return h < n ? h : n;
}

#ifdef HOWL_VECTOR_PAGE_READS
// 32 shared bytes compared with 32 private ones; true when equal.
__attribute__((target("avx2"))) inline bool equal32_avx2(const uint8_t* shared,
                                                          const uint8_t* mine) {
  __m256i v;
  asm volatile("vmovdqu %1, %0" : "=x"(v) : "m"(*reinterpret_cast<const char(*)[32]>(shared)));
  __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mine));
  return _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, m)) == -1;
}

__attribute__((target("avx2"))) size_t equal_prefix_avx2(const uint8_t* shared,
                                                         const uint8_t* mine, size_t n,
                                                         bool& differs) {
  size_t i = 0;
  for (; i + 128 <= n; i += 128) {
    __m256i a, b, c, d;
    asm volatile("vmovdqu %4, %0\n\tvmovdqu %5, %1\n\tvmovdqu %6, %2\n\tvmovdqu %7, %3"
                 : "=&x"(a), "=&x"(b), "=&x"(c), "=&x"(d)
                 : "m"(*reinterpret_cast<const char(*)[32]>(shared + i)),
                   "m"(*reinterpret_cast<const char(*)[32]>(shared + i + 32)),
                   "m"(*reinterpret_cast<const char(*)[32]>(shared + i + 64)),
                   "m"(*reinterpret_cast<const char(*)[32]>(shared + i + 96)));
    const __m256i* p = reinterpret_cast<const __m256i*>(mine + i);
    __m256i x = _mm256_or_si256(
        _mm256_or_si256(_mm256_xor_si256(a, _mm256_loadu_si256(p)),
                        _mm256_xor_si256(b, _mm256_loadu_si256(p + 1))),
        _mm256_or_si256(_mm256_xor_si256(c, _mm256_loadu_si256(p + 2)),
                        _mm256_xor_si256(d, _mm256_loadu_si256(p + 3))));
    if (!_mm256_testz_si256(x, x)) {
      differs = true;
      return i;
    }
  }
  for (; i + 32 <= n; i += 32) {
    if (!equal32_avx2(shared + i, mine + i)) {
      differs = true;
      return i;
    }
  }
  return i;
}

bool have_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#endif

}  // namespace

bool shared_bytes_equal(const uint8_t* shared, const uint8_t* mine, size_t n) {
#ifdef HOWL_VECTOR_PAGE_READS
  if (have_avx2()) {
    bool differs = false;
    size_t done = equal_prefix_avx2(shared, mine, n, differs);
    if (differs) return false;
    shared += done, mine += done, n -= done;
  }
#endif
  size_t i = head_bytes(shared, n);
  for (size_t j = 0; j < i; j++) {
    if (load8(shared + j) != mine[j]) return false;
  }
  // Blocks of 64 bytes: four independent accumulators keep the loads flowing.
  for (; i + 64 <= n; i += 64) {
    uint64_t acc = 0;
    for (size_t j = 0; j < 64; j += 8) {
      uint64_t m;
      std::memcpy(&m, mine + i + j, 8);
      acc |= load64(shared + i + j) ^ m;
    }
    if (acc) return false;
  }
  for (; i + 8 <= n; i += 8) {
    uint64_t m;
    std::memcpy(&m, mine + i, 8);
    if (load64(shared + i) != m) return false;
  }
  for (; i < n; i++) {
    if (load8(shared + i) != mine[i]) return false;
  }
  return true;
}

void shared_bytes_read(uint8_t* mine, const uint8_t* shared, size_t n) {
  size_t i = head_bytes(shared, n);
  for (size_t j = 0; j < i; j++) mine[j] = load8(shared + j);
  for (; i + 8 <= n; i += 8) {
    uint64_t v = load64(shared + i);
    std::memcpy(mine + i, &v, 8);
  }
  for (; i < n; i++) mine[i] = load8(shared + i);
}

void shared_expand(const uint8_t* shared, uint8_t* cache, uint32_t* out,
                   const uint32_t* palette, size_t n) {
  size_t i = head_bytes(shared, n);
  for (size_t j = 0; j < i; j++) out[j] = palette[cache[j] = load8(shared + j)];
  for (; i + 8 <= n; i += 8) {
    uint64_t v = load64(shared + i);
    std::memcpy(cache + i, &v, 8);
    for (int b = 0; b < 8; b++) out[i + b] = palette[uint8_t(v >> (8 * b))];
  }
  for (; i < n; i++) out[i] = palette[cache[i] = load8(shared + i)];
}
