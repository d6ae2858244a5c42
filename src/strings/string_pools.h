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
  if (n >= 8 && n <= 16)
    return load_word(a, 8) == load_word(b, 8) && load_word(a + n - 8, 8) == load_word(b + n - 8, 8);
  if (n >= 4 && n < 8) {
    uint32_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 4);
    std::memcpy(&a1, a + n - 4, 4);
    std::memcpy(&b0, b, 4);
    std::memcpy(&b1, b + n - 4, 4);
    return a0 == b0 && a1 == b1;
  }
  if (n < 4) {
    for (size_t i = 0; i < n; i++)
      if (a[i] != b[i]) return false;
    return true;
  }
  return std::memcmp(a, b, n) == 0;
}

// ---- fast paths shared by the engine's modules (slow paths out of line) ----

[[gnu::cold]] void descriptor_block_new();
[[gnu::cold]] void free_stack_grow();
[[gnu::cold]] void temp_list_grow();
[[gnu::cold]] void list_compact(StringList& list, int error);

// A descriptor from the free stack or carved from the current block; its fields are not
// yet cleared (callers write every field).
inline RtString* pop_descriptor() {
  StringEngine& e = strings;
  if (e.free_count > 0) return e.free_stack[--e.free_count];
  if (e.carve_next == DESCRIPTOR_BLOCK) descriptor_block_new();
  return &e.carve_block[e.carve_next++];
}

// A new descriptor with every field zero.
inline RtString* take_descriptor() {
  RtString* d = pop_descriptor();
  *d = RtString{};
  return d;
}

inline void release_descriptor(RtString* d) {
  StringEngine& e = strings;
  if (e.free_count == e.free_capacity) free_stack_grow();
  e.free_stack[e.free_count++] = d;
}

inline void list_append(StringList& list, RtString* s, int error) {
  if (list.count > list.capacity) list_compact(list, error);
  s->list_index = list.count;
  list.entries[list.count++] = s;
}

inline void temp_push(RtString* s) {
  StringEngine& e = strings;
  if (e.temp_next > e.temp_capacity) temp_list_grow();
  s->temp_index = e.temp_next;
  e.temps[e.temp_next++] = s;
  s->is_temp = 1;
}

// True when making a main-pool string of length bytes needs a slow step first (pool room,
// a new descriptor block, list compaction, temp list growth).
inline bool main_string_needs_slow(uint32_t length) {
  const StringEngine& e = strings;
  return (uint64_t(e.used) + length + STRING_SLACK > e.size) |
         ((e.free_count == 0) & (e.carve_next == DESCRIPTOR_BLOCK)) |
         (e.main_list.count > e.main_list.capacity) | (e.temp_next > e.temp_capacity);
}
[[gnu::cold]] void main_string_prepare(uint32_t length);

// string_new: a main-pool string of length bytes followed by 32 bytes of slack. The slow
// steps come first, so the rest makes no call; the descriptor is written once, whole
// (every field not set here is zero).
inline RtString* new_main_string(uint32_t length, uint8_t temp) {
  if (main_string_needs_slow(length)) main_string_prepare(length);
  StringEngine& e = strings;
  RtString* d = e.free_count > 0 ? e.free_stack[--e.free_count] : &e.carve_block[e.carve_next++];
  uint8_t* text = e.base + e.used;
  e.used += uint64_t(length) + STRING_SLACK;
  uint32_t index = e.main_list.count++;
  e.main_list.entries[index] = d;
  uint32_t temp_index = 0;
  if (temp) {
    temp_index = e.temp_next++;
    e.temps[temp_index] = d;
  }
  RtString made{};
  made.text = text;
  made.len = int32_t(length);
  made.list_index = index;
  made.temp_index = temp_index;
  made.is_temp = uint8_t(temp ? 1 : 0);
  *d = made;
  return d;
}

// Writes s's 4-byte low descriptor (length, offset) into the segment.
void string_write_low_descriptor(RtString* s);
