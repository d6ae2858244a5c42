// Race-free expansion of the display page, which the program thread writes while the
// builder reads it: relaxed atomic loads, eight bytes at a time where the page memory is
// aligned. Comparisons and copies of shared bytes are surface_equal and surface_read
// (screen/screen.h).
#include <atomic>
#include <cstring>

#include "display/builder.h"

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
