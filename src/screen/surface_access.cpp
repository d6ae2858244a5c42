// Race-free byte access to shared surface memory (page pixels, palettes, the text pages in
// low memory): the display thread reads it while the program thread writes. Every access
// is a relaxed atomic one, eight bytes at a time where both sides are aligned.
//
// Bulk moves (scrolling, PCOPY) on x86-64 go 128 bytes a step through SSE registers in
// inline assembly: each byte is stored exactly once and never torn, which is what relaxed
// atomic byte stores promise, and the compiler can neither split, merge nor drop such a
// store. Eight-byte atomics alone would make a scroll several times slower than memmove.
//
// Comparing the whole display page every frame step is the frame builder's main cost, so on
// x86-64 surface_equal reads the shared side with vector loads issued from inline assembly:
// every byte of such a load is single-copy atomic, which is what the relaxed byte loads of
// the portable path guarantee. The thread-sanitizer build keeps the portable path so that
// the checker sees every read.
#include <atomic>
#include <algorithm>
#include <cstring>

#include "screen/screen.h"

#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#include <immintrin.h>
#define HOWL_VECTOR_PAGE_READS 1
#endif

namespace {

inline uint8_t load8(const uint8_t* p) {
  return std::atomic_ref<uint8_t>(*const_cast<uint8_t*>(p)).load(std::memory_order_relaxed);
}
inline void store8(uint8_t* p, uint8_t v) {
  std::atomic_ref<uint8_t>(*p).store(v, std::memory_order_relaxed);
}
inline uint64_t load64(const uint8_t* p) {
  return std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(const_cast<uint8_t*>(p)))
      .load(std::memory_order_relaxed);
}
inline void store64(uint8_t* p, uint64_t v) {
  std::atomic_ref<uint64_t>(*reinterpret_cast<uint64_t*>(p)).store(v, std::memory_order_relaxed);
}
// Word copies, four words a step: all loads of a step come before its stores, so the
// processor overlaps them (these loops dominate the cost of scrolling).
void copy4(uint8_t* d, const uint8_t* s) {
  uint64_t a = load64(s), b = load64(s + 8), c = load64(s + 16), e = load64(s + 24);
  store64(d, a);
  store64(d + 8, b);
  store64(d + 16, c);
  store64(d + 24, e);
}
#if defined(__x86_64__)
// 128 bytes from s to d: all loads before all stores, so overlapping moves stay exact when
// the steps run from the end the destination lies on.
inline void move128(uint8_t* d, const uint8_t* s) {
  asm volatile(
      "movdqu (%1), %%xmm0\n\tmovdqu 16(%1), %%xmm1\n\tmovdqu 32(%1), %%xmm2\n\t"
      "movdqu 48(%1), %%xmm3\n\tmovdqu 64(%1), %%xmm4\n\tmovdqu 80(%1), %%xmm5\n\t"
      "movdqu 96(%1), %%xmm6\n\tmovdqu 112(%1), %%xmm7\n\t"
      "movdqu %%xmm0, (%0)\n\tmovdqu %%xmm1, 16(%0)\n\tmovdqu %%xmm2, 32(%0)\n\t"
      "movdqu %%xmm3, 48(%0)\n\tmovdqu %%xmm4, 64(%0)\n\tmovdqu %%xmm5, 80(%0)\n\t"
      "movdqu %%xmm6, 96(%0)\n\tmovdqu %%xmm7, 112(%0)"
      :
      : "r"(d), "r"(s)
      : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "memory");
}
#endif

void words_forward(uint8_t* d, const uint8_t* s, size_t words) {
  size_t i = 0;
#if defined(__x86_64__)
  for (; i + 16 <= words; i += 16) move128(d + 8 * i, s + 8 * i);
#endif
  for (; i + 4 <= words; i += 4) copy4(d + 8 * i, s + 8 * i);
  for (; i < words; ++i) store64(d + 8 * i, load64(s + 8 * i));
}
void words_backward(uint8_t* d, const uint8_t* s, size_t words) {
  size_t i = words;
#if defined(__x86_64__)
  for (; i >= 16; i -= 16) move128(d + 8 * (i - 16), s + 8 * (i - 16));
#endif
  for (; i >= 4; i -= 4) copy4(d + 8 * (i - 4), s + 8 * (i - 4));
  while (i > 0) {
    --i;
    store64(d + 8 * i, load64(s + 8 * i));
  }
}

inline bool aligned8(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 7) == 0; }

// Bytes until p is 8-byte aligned.
inline size_t head_bytes(const void* p) { return (8 - (reinterpret_cast<uintptr_t>(p) & 7)) & 7; }

#ifdef HOWL_VECTOR_PAGE_READS
// 32 shared bytes compared with 32 private ones; true when equal.
__attribute__((target("avx2"))) inline bool equal32_avx2(const uint8_t* shared,
                                                          const uint8_t* mine) {
  __m256i v;
  asm volatile("vmovdqu %1, %0" : "=x"(v) : "m"(*reinterpret_cast<const char(*)[32]>(shared)));
  __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mine));
  return _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, m)) == -1;
}

// The differences of 128 shared bytes from 128 private ones, folded into one vector.
__attribute__((target("avx2"))) inline __m256i diff128_avx2(const uint8_t* shared,
                                                           const uint8_t* mine) {
  __m256i a, b, c, d;
  asm volatile("vmovdqu %4, %0\n\tvmovdqu %5, %1\n\tvmovdqu %6, %2\n\tvmovdqu %7, %3"
               : "=&x"(a), "=&x"(b), "=&x"(c), "=&x"(d)
               : "m"(*reinterpret_cast<const char(*)[32]>(shared)),
                 "m"(*reinterpret_cast<const char(*)[32]>(shared + 32)),
                 "m"(*reinterpret_cast<const char(*)[32]>(shared + 64)),
                 "m"(*reinterpret_cast<const char(*)[32]>(shared + 96)));
  const __m256i* p = reinterpret_cast<const __m256i*>(mine);
  return _mm256_or_si256(_mm256_or_si256(_mm256_xor_si256(a, _mm256_loadu_si256(p)),
                                         _mm256_xor_si256(b, _mm256_loadu_si256(p + 1))),
                         _mm256_or_si256(_mm256_xor_si256(c, _mm256_loadu_si256(p + 2)),
                                         _mm256_xor_si256(d, _mm256_loadu_si256(p + 3))));
}

__attribute__((target("avx2"))) size_t equal_prefix_avx2(const uint8_t* shared,
                                                         const uint8_t* mine, size_t n,
                                                         bool& differs) {
  size_t i = 0;
  // Loads of the shared side that stay inside cache lines: the first 32 bytes on their own,
  // then from the next 32-byte boundary on.
  size_t misaligned = reinterpret_cast<uintptr_t>(shared) & 31;
  if (misaligned != 0 && n >= 256) {
    if (!equal32_avx2(shared, mine)) {
      differs = true;
      return 0;
    }
    i = 32 - misaligned;
  }
  // 256 bytes a step while they are equal; the step that differs is looked at again in
  // halves, so the prefix returned is exact to 128 bytes.
  for (; i + 256 <= n; i += 256) {
    __m256i x = _mm256_or_si256(diff128_avx2(shared + i, mine + i),
                                diff128_avx2(shared + i + 128, mine + i + 128));
    if (!_mm256_testz_si256(x, x)) break;
  }
  for (; i + 128 <= n; i += 128) {
    __m256i x = diff128_avx2(shared + i, mine + i);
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

void surface_read(void* dst, const void* shared_src, size_t n) {
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(shared_src);
  size_t i = 0;
  for (size_t h = std::min(n, head_bytes(s)); i < h; ++i) d[i] = load8(s + i);
  for (; i + 8 <= n; i += 8) {
    uint64_t v = load64(s + i);
    std::memcpy(d + i, &v, 8);
  }
  for (; i < n; ++i) d[i] = load8(s + i);
}

void surface_write(void* shared_dst, const void* src, size_t n) {
  uint8_t* d = static_cast<uint8_t*>(shared_dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  size_t i = 0;
  for (size_t h = std::min(n, head_bytes(d)); i < h; ++i) store8(d + i, s[i]);
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, s + i, 8);
    store64(d + i, v);
  }
  for (; i < n; ++i) store8(d + i, s[i]);
  display_note_write();
}

void surface_move(void* shared_dst, const void* shared_src, size_t n) {
  uint8_t* d = static_cast<uint8_t*>(shared_dst);
  const uint8_t* s = static_cast<const uint8_t*>(shared_src);
  if (d == s || n == 0) return;
  bool words = aligned8(d) == aligned8(s) && head_bytes(d) == head_bytes(s);
  if (d < s || d >= s + n) {  // forward copy is safe
    size_t i = 0;
    if (words) {
      for (size_t h = std::min(n, head_bytes(d)); i < h; ++i) store8(d + i, load8(s + i));
      size_t words = (n - i) / 8;
      words_forward(d + i, s + i, words);
      i += 8 * words;
    }
    for (; i < n; ++i) store8(d + i, load8(s + i));
  } else {  // overlapping with the destination above: copy backwards
    size_t i = n;
    if (words) {
      size_t tail = reinterpret_cast<uintptr_t>(d + n) & 7;
      for (size_t k = 0; k < tail && i > 0; ++k) { --i; store8(d + i, load8(s + i)); }
      size_t words = i / 8;
      words_backward(d + i - 8 * words, s + i - 8 * words, words);
      i -= 8 * words;
    }
    while (i > 0) { --i; store8(d + i, load8(s + i)); }
  }
  display_note_write();
}

void surface_fill(void* shared_dst, uint8_t value, size_t n) {
  uint8_t* d = static_cast<uint8_t*>(shared_dst);
  uint64_t v = 0x0101010101010101ull * value;
  size_t i = 0;
  for (size_t h = std::min(n, head_bytes(d)); i < h; ++i) store8(d + i, value);
  for (; i + 8 <= n; i += 8) store64(d + i, v);
  for (; i < n; ++i) store8(d + i, value);
  display_note_write();
}

void surface_fill16(void* shared_dst, uint16_t value, size_t count) {
  uint8_t* d = static_cast<uint8_t*>(shared_dst);
  for (size_t i = 0; i < count; ++i) {
    store8(d + 2 * i, uint8_t(value));
    store8(d + 2 * i + 1, uint8_t(value >> 8));
  }
  display_note_write();
}

void surface_fill32(void* shared_dst, uint32_t value, size_t count) {
  uint32_t* d = static_cast<uint32_t*>(shared_dst);
  for (size_t i = 0; i < count; ++i)
    std::atomic_ref<uint32_t>(d[i]).store(value, std::memory_order_relaxed);
  display_note_write();
}

bool surface_equal(const void* shared_a, const void* private_b, size_t n) {
  const uint8_t* shared = static_cast<const uint8_t*>(shared_a);
  const uint8_t* mine = static_cast<const uint8_t*>(private_b);
#ifdef HOWL_VECTOR_PAGE_READS
  if (have_avx2()) {
    bool differs = false;
    size_t done = equal_prefix_avx2(shared, mine, n, differs);
    if (differs) return false;
    shared += done, mine += done, n -= done;
  }
#endif
  size_t i = std::min(n, head_bytes(shared));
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
