// String descriptors and pools: descriptor carving and reuse, the main pool with its
// 32-byte slack and compaction, the low-memory string segment with its 4-byte descriptors,
// the pool lists in address order, the temp list and the assignment statement.
#include "strings/string_pools.h"

#include <cstdlib>
#include <cstring>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/lowmem.h"
#include "frame/tables.h"

StringEngine strings;
RtString* empty_string;
RtString* one_space_string;
RtString* emulator_string;
void (*string_field_unbind)(RtString* s);
void (*string_field_update)(RtString* s);

// ---- slow paths of the inline fast paths in string_pools.h ----

void descriptor_block_new() {
  StringEngine& e = strings;
  if (e.block_count == e.block_capacity) {
    e.block_capacity *= 2;
    e.blocks = table_resize(e.blocks, e.block_capacity, CRITICAL_FREE_DESCRIPTORS);
  }
  e.carve_block = static_cast<RtString*>(std::calloc(DESCRIPTOR_BLOCK, sizeof(RtString)));
  if (!e.carve_block) critical_error(ERR_CRITICAL_OUT_OF_MEMORY);
  e.blocks[e.block_count++] = e.carve_block;
  e.carve_next = 0;
}

void free_stack_grow() {
  StringEngine& e = strings;
  e.free_capacity *= 2;
  e.free_stack = table_resize(e.free_stack, e.free_capacity, CRITICAL_FREE_DESCRIPTORS);
}

void temp_list_grow() {
  StringEngine& e = strings;
  uint32_t old = e.temp_capacity;
  e.temp_capacity *= 2;
  e.temps = table_resize(e.temps, size_t(e.temp_capacity) + 1, CRITICAL_TEMP_LIST);
  std::memset(e.temps + old + 1, 0, sizeof(RtString*) * (e.temp_capacity - old));
}

void main_string_prepare(uint32_t length) {
  StringEngine& e = strings;
  if (uint64_t(e.used) + length + STRING_SLACK > e.size) main_pool_make_room(length + STRING_SLACK);
  if (e.free_count == 0 && e.carve_next == DESCRIPTOR_BLOCK) descriptor_block_new();
  if (e.main_list.count > e.main_list.capacity) list_compact(e.main_list, CRITICAL_MAIN_LIST);
  if (e.temp_next > e.temp_capacity) temp_list_grow();
}

// Squeezes out the holes keeping order; doubles the capacity when at least half is live.
void list_compact(StringList& list, int error) {
  uint32_t live = 0;
  for (uint32_t i = 0; i < list.count; i++) {
    RtString* s = list.entries[i];
    if (s == STRING_HOLE) continue;
    s->list_index = live;
    list.entries[live++] = s;
  }
  list.count = live;
  if (live >= list.capacity / 2) {
    list.capacity *= 2;
    list.entries = table_resize(list.entries, size_t(list.capacity) + 1, error);
  }
}

namespace {

void list_init(StringList& list, uint32_t capacity) {
  list.entries = static_cast<RtString**>(std::calloc(size_t(capacity) + 1, sizeof(RtString*)));
  list.count = 0;
  list.capacity = capacity;
}

// A low descriptor at the new top of the segment (error when it would meet the bytes).
void add_low_descriptor(RtString* s, int error) {
  StringEngine& e = strings;
  if (e.low_top < e.low_used + 4) critical_error(error);
  e.low_top -= 4;
  s->low_descriptor = e.segment + e.low_top;
  s->low_descriptor_offset = uint16_t(e.low_top);
  string_write_low_descriptor(s);
}

bool inside_segment(const void* p) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  return b > strings.segment && b < strings.segment + LOW_SEGMENT_SIZE;
}

// The end of the pool a string lives in, and its used offset as an address.
uint8_t* pool_end(const RtString* s) {
  return s->in_low_memory ? strings.segment + strings.low_top : strings.base + strings.size;
}
uint8_t* pool_used(const RtString* s) {
  return s->in_low_memory ? strings.segment + strings.low_used : strings.base + strings.used;
}
void set_pool_used(const RtString* s, uint8_t* at) {
  if (s->in_low_memory)
    strings.low_used = uint32_t(at - strings.segment);
  else
    strings.used = size_t(at - strings.base);
}
StringList& pool_list(const RtString* s) {
  return s->in_low_memory ? strings.low_list : strings.main_list;
}

void free_blocks() {
  StringEngine& e = strings;
  for (uint32_t i = 0; i < e.block_count; i++) std::free(e.blocks[i]);
  std::free(e.blocks);
  std::free(e.free_stack);
  std::free(e.base);
  std::free(e.main_list.entries);
  std::free(e.low_list.entries);
  std::free(e.temps);
}

// Moves D to the end of its pool and copies the source bytes there.
void relocate(RtString* d, const RtString* s) {
  StringEngine& e = strings;
  StringList& list = pool_list(d);
  list.entries[d->list_index] = STRING_HOLE;
  uint32_t n = uint32_t(s->len);
  if (d->in_low_memory) {
    if (uint64_t(e.low_used) + n > e.low_top) low_pool_compact(n);
  } else if (uint64_t(e.used) + n > e.size) {
    main_pool_make_room(n);
  }
  list_append(list, d, d->in_low_memory ? CRITICAL_LOW_LIST : CRITICAL_MAIN_LIST);
  d->text = pool_used(d);
  d->len = s->len;
  set_pool_used(d, d->text + n);
  move_bytes(d->text, s->text, n);
}

// The assignment of a longer value: grows D in place when nothing live follows within the
// new length, otherwise relocates it.
void assign_growing(RtString* d, RtString* s) {
  StringList& list = pool_list(d);
  uint8_t* new_end = d->text + s->len;
  bool last = d->list_index + 1 == list.count;
  if (!last) {
    for (uint32_t i = d->list_index + 1; i < list.count; i++) {
      RtString* next = list.entries[i];
      if (next == STRING_HOLE || (next == s && s->is_temp)) continue;
      if (next->text < new_end) return relocate(d, s);
      move_bytes(d->text, s->text, size_t(s->len));
      d->len = s->len;
      return;
    }
    list.count = d->list_index + 1;  // nothing live follows: cut the list back to D
  }
  if (new_end > pool_end(d)) return relocate(d, s);
  move_bytes(d->text, s->text, size_t(s->len));
  d->len = s->len;
  set_pool_used(d, new_end);
}

}  // namespace

void string_write_low_descriptor(RtString* s) {
  if (!s->low_descriptor) return;
  uint32_t offset = uint32_t(s->text - strings.segment);
  uint16_t len = uint16_t(s->len);
  s->low_descriptor[0] = uint8_t(len);
  s->low_descriptor[1] = uint8_t(len >> 8);
  s->low_descriptor[2] = uint8_t(offset);
  s->low_descriptor[3] = uint8_t(offset >> 8);
}

// ---- start-up ----

void strings_startup(uint32_t main_pool_size) {
  StringEngine& e = strings;
  if (e.blocks) free_blocks();
  e = StringEngine{};
  e.block_capacity = 16;
  e.blocks = static_cast<RtString**>(std::calloc(e.block_capacity, sizeof(RtString*)));
  e.carve_block = static_cast<RtString*>(std::calloc(DESCRIPTOR_BLOCK, sizeof(RtString)));
  e.blocks[e.block_count++] = e.carve_block;
  e.free_capacity = 65536;
  e.free_stack = static_cast<RtString**>(std::malloc(sizeof(RtString*) * e.free_capacity));
  e.size = main_pool_size;
  e.base = static_cast<uint8_t*>(std::malloc(main_pool_size ? main_pool_size : 1));
  list_init(e.main_list, 65535);
  list_init(e.low_list, 65535);
  e.temp_capacity = 65535;
  e.temps = static_cast<RtString**>(std::calloc(size_t(e.temp_capacity) + 1, sizeof(RtString*)));
  e.temp_next = 1;
  if (!e.blocks || !e.carve_block || !e.free_stack || !e.base || !e.main_list.entries ||
      !e.low_list.entries || !e.temps)
    critical_error(ERR_CRITICAL_OUT_OF_MEMORY);

  e.segment = low_memory + LOW_SEGMENT_ADDRESS;
  std::memset(e.segment, 0, LOW_SEGMENT_SIZE);
  e.low_used = LOW_FIRST_BYTE;
  e.low_top = LOW_SEGMENT_SIZE - 8;

  empty_string = string_new_low(0, 0);
  one_space_string = string_new_low(1, 0);
  one_space_string->text[0] = ' ';
  static const char opcode[20] = "Unknown Opcode (  )";
  emulator_string = string_new(20, 0);
  std::memcpy(emulator_string->text, opcode, 20);
}

// ---- creation ----

RtString* string_new(uint32_t length, uint8_t temp) { return new_main_string(length, temp); }

RtString* string_new_low(uint32_t length, uint8_t temp) {
  StringEngine& e = strings;
  if (uint64_t(e.low_used) + length > e.low_top) low_pool_compact(length);
  RtString* d = take_descriptor();
  d->len = int32_t(length);
  if (uint64_t(e.low_used) + length > e.low_top) low_pool_compact(length);
  d->text = e.segment + e.low_used;
  e.low_used += length;
  d->in_low_memory = 1;
  list_append(e.low_list, d, CRITICAL_LOW_LIST);
  if (temp)
    temp_push(d);
  else
    add_low_descriptor(d, CRITICAL_LOW_DESCRIPTOR);
  return d;
}

RtString* string_literal_len(const void* text, int32_t length) {
  static uint8_t nothing[1];
  RtString* d = take_descriptor();
  d->text = text ? static_cast<uint8_t*>(const_cast<void*>(text)) : nothing;
  d->len = text && length > 0 ? length : 0;
  d->is_readonly = 1;
  temp_push(d);
  return d;
}

RtString* string_literal(const char* text) {
  return string_literal_len(text, text ? int32_t(std::strlen(text)) : 0);
}

RtString* string_new_fixed(void* address, int32_t length, uint8_t temp) {
  RtString* d = take_descriptor();
  d->text = static_cast<uint8_t*>(address);
  d->len = length > 0 ? length : 0;
  d->is_fixed = 1;
  if (temp)
    temp_push(d);
  else if (inside_segment(address))
    add_low_descriptor(d, CRITICAL_FIXED_LOW_DESCRIPTOR);
  return d;
}

RtString* string_from_bytes(const void* bytes, int32_t length) {
  if (length < 0) length = 0;
  RtString* d = string_new(uint32_t(length), 1);
  move_bytes(d->text, static_cast<const uint8_t*>(bytes), size_t(length));
  return d;
}

void string_make_temp(RtString* s) {
  if (!s->is_temp) temp_push(s);
}

// ---- release ----

namespace {

// The pool side of a release: the pool-list entry goes (in the main pool with the trailing
// holes and a fresh used offset), then the descriptor goes back on the free stack.
inline __attribute__((always_inline)) void release_string_bytes(RtString* s) {
  StringEngine& e = strings;
  uint32_t list_index = s->list_index;
  if (!s->is_fixed && !s->is_readonly) {
    if (s->in_low_memory) {
      StringList& list = e.low_list;
      list.entries[list_index] = STRING_HOLE;
      if (list_index + 1 == list.count) list.count--;
    } else {
      RtString** entries = e.main_list.entries;
      uint32_t count = e.main_list.count;
      entries[list_index] = STRING_HOLE;
      if (list_index + 1 == count) count = list_index;
      while (count > 0 && entries[count - 1] == STRING_HOLE) count--;
      e.main_list.count = count;
      if (count > 0) {
        const RtString* last = entries[count - 1];
        size_t end = size_t(last->text - e.base) + size_t(last->len) + STRING_SLACK;
        e.used = end < e.size ? end : e.size;
      } else {
        e.used = 0;
      }
    }
  }
  release_descriptor(s);
}

// The body of string_free.
inline __attribute__((always_inline)) void free_string(RtString* s) {
  StringEngine& e = strings;
  if (s->field_binding && string_field_unbind) string_field_unbind(s);
  uint32_t temp_index = s->temp_index;
  if (temp_index != 0) {
    // Pop the holes at the top; the entry just vacated is known to be one.
    RtString** temps = e.temps;
    uint32_t next = e.temp_next;
    temps[temp_index] = STRING_HOLE;
    if (temp_index + 1 == next) next = temp_index;
    while (temps[next - 1] == STRING_HOLE) next--;
    e.temp_next = next;
  }
  release_string_bytes(s);
}

}  // namespace

void string_free(RtString* s) { free_string(s); }

uint32_t string_mark() { return strings.temp_next; }

int32_t string_cleanup(uint32_t mark, int32_t value) {
  StringEngine& e = strings;
  RtString** temps = e.temps;
  uint32_t next = e.temp_next;
  while (mark < next) {
    RtString* s = temps[--next];
    if (s == STRING_HOLE) continue;
    if (s->field_binding) {
      // The file layer may make or free strings while unbinding: the general path.
      e.temp_next = next;
      free_string(s);
      temps = e.temps;
      next = e.temp_next;
      continue;
    }
    // The top temp goes, then the holes right below it.
    temps[next] = STRING_HOLE;
    while (temps[next - 1] == STRING_HOLE) next--;
    release_string_bytes(s);
  }
  e.temp_next = next;
  return value;
}

uint32_t string_low_top() { return strings.low_top; }
void string_restore_low_top(uint32_t low_top) { strings.low_top = low_top; }

// ---- assignment ----

namespace {

// Every assignment but a take-over: bytes are copied into D (or D moves to a new place).
[[gnu::noinline]] RtString* assign_copy(RtString* d, RtString* s) {
  if (d->is_fixed) {
    size_t n = size_t(s->len < d->len ? s->len : d->len);
    move_bytes(d->text, s->text, n);
    std::memset(d->text + n, ' ', size_t(d->len) - n);
  } else if (d->is_readonly) {
    // program text is never written
  } else if (s->len <= d->len) {
    move_bytes(d->text, s->text, size_t(s->len));
    d->len = s->len;
  } else {
    assign_growing(d, s);
  }
  if (s->is_temp) string_free(s);
  string_write_low_descriptor(d);
  // A string bound to a file's record buffer (FIELD) passes its new value on.
  if (d->field_binding && string_field_update) string_field_update(d);
  return d;
}

}  // namespace

// The take-over, the usual case, runs first on its own short path; every other case goes to
// assign_copy, whose register saves it then does not pay for.
RtString* string_assign(RtString* d, RtString* s) {
  if (error_pending() || d == s) return d;
  if (d->is_fixed | d->is_readonly | !s->is_temp | s->is_fixed | s->is_readonly |
      (s->in_low_memory != d->in_low_memory))
    return assign_copy(d, s);
  // Take-over: D gets S's bytes and list entry, S's descriptor goes away.
  StringEngine& e = strings;
  StringList& list = d->in_low_memory ? e.low_list : e.main_list;
  list.entries[d->list_index] = STRING_HOLE;
  list.entries[s->list_index] = d;
  d->list_index = s->list_index;
  d->text = s->text;
  d->len = s->len;
  e.temps[s->temp_index] = STRING_HOLE;
  if (s->temp_index + 1 == e.temp_next) e.temp_next--;
  release_descriptor(s);
  if (d->low_descriptor) string_write_low_descriptor(d);
  if (d->field_binding && string_field_update) string_field_update(d);
  return d;
}

// ---- pool maintenance ----

void main_pool_make_room(uint32_t extra) {
  StringEngine& e = strings;
  StringList& list = e.main_list;
  if (list.count > 0) {
    uint8_t* cursor = e.base;
    for (uint32_t i = 0; i < list.count; i++) {
      RtString* s = list.entries[i];
      if (s == STRING_HOLE) continue;
      if (s->text > cursor + STRING_SLACK) {
        if (s->len > 0) std::memmove(cursor, s->text, size_t(s->len));
        s->text = cursor;
      }
      cursor = s->text + s->len;
    }
    e.used = size_t(cursor - e.base);
  }
  if (uint64_t(extra) + 2 * uint64_t(e.used) + STRING_SLACK < e.size) return;
  // Grow: every live string keeps its offset in the new block.
  size_t new_size = size_t(extra) + 2 * e.size;
  uintptr_t old_base = reinterpret_cast<uintptr_t>(e.base);
  uint8_t* grown = table_resize(e.base, new_size, CRITICAL_MAIN_POOL);
  e.base = grown;
  e.size = new_size;
  for (uint32_t i = 0; i < list.count; i++) {
    RtString* s = list.entries[i];
    if (s != STRING_HOLE) s->text = grown + (reinterpret_cast<uintptr_t>(s->text) - old_base);
  }
}

void low_pool_compact(uint32_t extra) {
  StringEngine& e = strings;
  StringList& list = e.low_list;
  uint32_t cursor = LOW_FIRST_BYTE;
  e.low_used = LOW_FIRST_BYTE;
  for (uint32_t i = 0; i < list.count; i++) {
    RtString* s = list.entries[i];
    if (s == STRING_HOLE) continue;
    uint8_t* at = e.segment + cursor;
    if (s->text != at) {
      if (s->len > 0) std::memmove(at, s->text, size_t(s->len));
      s->text = at;
      string_write_low_descriptor(s);
    }
    cursor += uint32_t(s->len);
    e.low_used = cursor;
  }
  if (e.low_top < uint64_t(extra) + e.low_used) critical_error(CRITICAL_LOW_SEGMENT);
}
