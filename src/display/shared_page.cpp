// Race-free expansion of the display page, which the program thread writes while the
// builder reads it: relaxed atomic loads, eight bytes at a time where the page memory is
// aligned. Comparisons and copies of shared bytes are surface_equal and surface_read
// (screen/screen.h).
//
// Pages of up to 16 colours are expanded 32 pixels at a time where the processor has AVX2:
// the four bytes of the 16 palette colours are four 16-byte tables, and a byte shuffle
// looks up 32 indices in each at once. The shared bytes are read with vector loads issued
// from inline assembly (each byte of such a load is single-copy atomic, as the relaxed
// byte loads of the plain path are); the thread-sanitizer build keeps the plain path.
#include <atomic>
#include <cstring>

#include "display/builder.h"

#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#include <immintrin.h>
#define HOWL_VECTOR_EXPAND 1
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

#ifdef HOWL_VECTOR_EXPAND
bool have_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

// Expands whole blocks of 32 pixels; returns how many pixels it did. A block with an index
// above 15 is looked up one pixel at a time.
__attribute__((target("avx2"))) size_t expand16_avx2(const uint8_t* shared, uint8_t* cache,
                                                     uint32_t* out, const uint32_t* palette,
                                                     size_t n) {
  alignas(16) uint8_t planes[4][16];
  for (int c = 0; c < 16; c++)
    for (int b = 0; b < 4; b++) planes[b][c] = uint8_t(palette[c] >> (8 * b));
  const __m128i* tables = reinterpret_cast<const __m128i*>(planes);
  const __m256i t0 = _mm256_broadcastsi128_si256(_mm_load_si128(tables));
  const __m256i t1 = _mm256_broadcastsi128_si256(_mm_load_si128(tables + 1));
  const __m256i t2 = _mm256_broadcastsi128_si256(_mm_load_si128(tables + 2));
  const __m256i t3 = _mm256_broadcastsi128_si256(_mm_load_si128(tables + 3));
  const __m256i high = _mm256_set1_epi8(char(0xF0));
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    __m256i v;
    asm volatile("vmovdqu %1, %0" : "=x"(v) : "m"(*reinterpret_cast<const char(*)[32]>(shared + i)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(cache + i), v);
    if (!_mm256_testz_si256(v, high)) {
      for (size_t j = i; j < i + 32; j++) out[j] = palette[cache[j]];
      continue;
    }
    // Per 128-bit lane: the four colour bytes of its 16 pixels, then interleaved into
    // colours (lane 0 holds pixels 0-15, lane 1 pixels 16-31).
    __m256i b0 = _mm256_shuffle_epi8(t0, v), b1 = _mm256_shuffle_epi8(t1, v);
    __m256i b2 = _mm256_shuffle_epi8(t2, v), b3 = _mm256_shuffle_epi8(t3, v);
    __m256i lo01 = _mm256_unpacklo_epi8(b0, b1), hi01 = _mm256_unpackhi_epi8(b0, b1);
    __m256i lo23 = _mm256_unpacklo_epi8(b2, b3), hi23 = _mm256_unpackhi_epi8(b2, b3);
    __m256i q0 = _mm256_unpacklo_epi16(lo01, lo23);  // pixels 0-3 | 16-19
    __m256i q1 = _mm256_unpackhi_epi16(lo01, lo23);  // 4-7 | 20-23
    __m256i q2 = _mm256_unpacklo_epi16(hi01, hi23);  // 8-11 | 24-27
    __m256i q3 = _mm256_unpackhi_epi16(hi01, hi23);  // 12-15 | 28-31
    __m256i* o = reinterpret_cast<__m256i*>(out + i);
    _mm256_storeu_si256(o, _mm256_permute2x128_si256(q0, q1, 0x20));
    _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(q2, q3, 0x20));
    _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(q0, q1, 0x31));
    _mm256_storeu_si256(o + 3, _mm256_permute2x128_si256(q2, q3, 0x31));
  }
  return i;
}
#endif

}  // namespace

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

void shared_expand16(const uint8_t* shared, uint8_t* cache, uint32_t* out,
                     const uint32_t* palette, size_t n) {
  size_t done = 0;
#ifdef HOWL_VECTOR_EXPAND
  if (have_avx2()) done = expand16_avx2(shared, cache, out, palette, n);
#endif
  shared_expand(shared + done, cache + done, out + done, palette, n - done);
}
