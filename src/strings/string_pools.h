// The string engine's tables: descriptor blocks, the free-descriptor stack, the main pool
// with its list, the low-memory string segment with its list, and the temp list.
// Used by the engine's own modules and by tests that check the pool invariants.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "strings/strings.h"

// The marker of a vacated list entry.
inline RtString* const STRING_HOLE = reinterpret_cast<RtString*>(~uintptr_t(0));

constexpr uint32_t DESCRIPTOR_BLOCK = 65536;
constexpr uint32_t STRING_SLACK = 32;
constexpr size_t LOW_SEGMENT_ADDRESS = 0x500;
constexpr uint32_t LOW_SEGMENT_SIZE = 65536;
constexpr uint32_t LOW_FIRST_BYTE = 256;

// Descriptor references in address order; entries holds capacity + 1 slots.
struct StringList {
  RtString** entries;
  uint32_t count;
  uint32_t capacity;
};

struct StringEngine {
  // descriptors
  RtString** blocks;       // every descriptor block ever allocated
  uint32_t block_count;
  uint32_t block_capacity;
  RtString* carve_block;   // the current block
  uint32_t carve_next;     // next never-used descriptor in it
  RtString** free_stack;
  uint32_t free_count;
  uint32_t free_capacity;
  // main pool
  uint8_t* base;
  size_t size;
  size_t used;
  StringList main_list;
  // low-memory segment
  uint8_t* segment;        // low_memory + LOW_SEGMENT_ADDRESS
  uint32_t low_used;
  uint32_t low_top;
  StringList low_list;
  // temp list: entries holds capacity + 1 slots; entry 0 is never used
  RtString** temps;
  uint32_t temp_next;
  uint32_t temp_capacity;
};

extern StringEngine strings;

// Byte move (overlap-safe) and compare tuned for the short strings that dominate a program:
// lengths up to 16 load everything before storing, with no library call.
inline uint64_t load_word(const uint8_t* p, size_t n) {
  uint64_t v = 0;
  std::memcpy(&v, p, n);
  return v;
}

inline void move_bytes(uint8_t* to, const uint8_t* from, size_t n) {
  if (n >= 8 && n <= 16) {
    uint64_t a = load_word(from, 8), b = load_word(from + n - 8, 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + n - 8, &b, 8);
  } else if (n >= 4 && n < 8) {
    uint32_t a, b;
    std::memcpy(&a, from, 4);
    std::memcpy(&b, from + n - 4, 4);
    std::memcpy(to, &a, 4);
    std::memcpy(to + n - 4, &b, 4);
  } else if (n < 4) {
    if (n == 0) return;
    uint8_t first = from[0], middle = from[n / 2], last = from[n - 1];
    to[0] = first;
    to[n / 2] = middle;
    to[n - 1] = last;
  } else {
    std::memmove(to, from, n);
  }
}

// True when the n bytes at a and b are equal.
inline bool same_bytes(const uint8_t* a, const uint8_t* b, size_t n) {
  if (n <= 8) {
    for (size_t i = 0; i < n; i++)
      if (a[i] != b[i]) return false;
    return true;
  }
  return std::memcmp(a, b, n) == 0;
}

// Writes s's 4-byte low descriptor (length, offset) into the segment.
void string_write_low_descriptor(RtString* s);
