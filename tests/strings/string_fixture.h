// Shared helpers of the string tests: a fresh engine per test, string makers and the pool
// invariant check.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "frame/errors.h"
#include "frame/lowmem.h"
#include "run/program.h"
#include "strings/string_pools.h"
#include "strings/strings.h"

inline std::string str(const RtString* s) {
  return std::string(reinterpret_cast<const char*>(s->text), size_t(s->len));
}

// A permanent main-pool string holding text (as a program variable would).
inline RtString* var(const std::string& text) {
  RtString* v = string_new(0, 0);
  return string_assign(v, string_literal_len(text.data(), int32_t(text.size())));
}

inline RtString* lit(const char* text) { return string_literal(text); }

// A temp in the main pool holding text (a computed result).
inline RtString* temp(const std::string& text) {
  return string_from_bytes(text.data(), int32_t(text.size()));
}

inline void clear_errors() {
  pending_error.store(0);
  event_pending.store(0);
}

// Checks the lists against the pools: address order without overlap, list indices, low
// descriptors as written into low memory, temp list back-references.
inline void expect_pool_invariants() {
  const StringEngine& e = strings;
  const uint8_t* prev_end = e.base;
  for (uint32_t i = 0; i < e.main_list.count; i++) {
    RtString* s = e.main_list.entries[i];
    if (s == STRING_HOLE) continue;
    ASSERT_EQ(s->list_index, i);
    ASSERT_EQ(s->in_low_memory, 0);
    ASSERT_GE(s->text, prev_end) << "main list entry " << i << " overlaps or is out of order";
    ASSERT_LE(s->text + s->len, e.base + e.used);
    prev_end = s->text + s->len;
  }
  ASSERT_LE(e.used, e.size);
  prev_end = e.segment + LOW_FIRST_BYTE;
  for (uint32_t i = 0; i < e.low_list.count; i++) {
    RtString* s = e.low_list.entries[i];
    if (s == STRING_HOLE) continue;
    ASSERT_EQ(s->list_index, i);
    ASSERT_EQ(s->in_low_memory, 1);
    ASSERT_GE(s->text, prev_end) << "low list entry " << i;
    ASSERT_LE(s->text + s->len, e.segment + e.low_used);
    prev_end = s->text + s->len;
    if (s->low_descriptor) {
      size_t at = LOW_SEGMENT_ADDRESS + s->low_descriptor_offset;
      ASSERT_EQ(s->low_descriptor, low_memory + at);
      ASSERT_GE(s->low_descriptor_offset, e.low_top);
      ASSERT_EQ(low_peek16(at), uint16_t(s->len));
      ASSERT_EQ(low_peek16(at + 2), uint16_t(s->text - e.segment));
    }
  }
  ASSERT_LE(e.low_used, e.low_top);
  ASSERT_EQ(e.temps[0], nullptr);
  for (uint32_t i = 1; i < e.temp_next; i++) {
    RtString* s = e.temps[i];
    if (s == STRING_HOLE) continue;
    ASSERT_EQ(s->temp_index, i);
    ASSERT_EQ(s->is_temp, 1);
  }
}

struct StringTest : ::testing::Test {
  uint32_t mark = 0;
  void SetUp() override {
    runtime_reset();
    mark = string_mark();
  }
  void TearDown() override { clear_errors(); }
};
