// Variable and array storage: the variable block (a pointer bump, replaced by a larger
// block when exhausted but never moved), lock records with ids never handed out twice,
// one-dimensional arrays with bound checks, the function-call scope protocol, and the
// rounding of floats to integers.
#include "frame/vars.h"

#include <functional>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "frame/error_codes.h"
#include "frame/tables.h"

uint8_t* var_start;
uint8_t* var_free;
uint8_t* var_end;
size_t var_size;

namespace {

constexpr uint32_t LOCK_BLOCK = 10000;

// Every variable block ever allocated, so a fresh start can give them back.
struct VarBlocks {
  uint8_t** list;
  size_t count;
  size_t capacity;
};
VarBlocks var_blocks;

struct LockTable {
  MemLock** blocks;    // every block of LOCK_BLOCK records, the last one current
  size_t block_count;
  size_t block_capacity;
  MemLock* block;      // the current block
  uint32_t block_next; // next never-used record in it
  MemLock** released;
  uint32_t released_count;
  uint32_t released_capacity;
  uint64_t last_id;
};
LockTable locks;

uint8_t* new_var_block(size_t size) {
  uint8_t* block = static_cast<uint8_t*>(std::malloc(size ? size : 1));
  if (!block) critical_error(CRITICAL_VARIABLE_BLOCK);
  VarBlocks& b = var_blocks;
  table_grow_doubling(b.list, b.capacity, b.count, CRITICAL_VARIABLE_BLOCK, size_t(16));
  b.list[b.count++] = block;
  return block;
}

MemLock* new_lock_block() {
  MemLock* block = static_cast<MemLock*>(std::calloc(LOCK_BLOCK, sizeof(MemLock)));
  if (!block) critical_error(ERR_CRITICAL_OUT_OF_MEMORY);
  LockTable& t = locks;
  table_grow_doubling(t.blocks, t.block_capacity, t.block_count, ERR_CRITICAL_OUT_OF_MEMORY,
                      size_t(16));
  t.blocks[t.block_count++] = block;
  return block;
}

template <typename T>
T* zeroed_var() {
  T* p = static_cast<T*>(var_alloc_aligned(sizeof(T), alignof(T)));
  std::memset(static_cast<void*>(p), 0, sizeof(T));
  return p;
}

}  // namespace

void vars_startup(size_t size) {
  for (size_t i = 0; i < var_blocks.count; i++) std::free(var_blocks.list[i]);
  var_blocks.count = 0;
  var_size = size;
  var_start = new_var_block(size);
  var_free = var_start;
  var_end = var_start + size;

  // Lock records: blocks live for the whole run; only a fresh start gives them back.
  for (size_t i = 0; i < locks.block_count; i++) std::free(locks.blocks[i]);
  std::free(locks.blocks);
  std::free(locks.released);
  locks = LockTable{};
  locks.block = new_lock_block();
  locks.released_capacity = 1000;
  locks.released = static_cast<MemLock**>(std::malloc(sizeof(MemLock*) * 1000));
  if (!locks.released) critical_error(ERR_CRITICAL_OUT_OF_MEMORY);
  locks.last_id = FIRST_LOCK_ID - 1;
}

void* var_alloc(size_t n) {
  if (n < size_t(var_end - var_free)) {
    uint8_t* result = var_free;
    var_free += n;
    return result;
  }
  var_size = 2 * var_size + n;
  var_start = new_var_block(var_size);
  var_free = var_start + n;
  var_end = var_start + var_size;
  return var_start;
}

void* var_alloc_aligned(size_t n, size_t align) {
  size_t pad = (align - reinterpret_cast<uintptr_t>(var_free) % align) % align;
  if (pad < size_t(var_end - var_free)) var_free += pad;
  return var_alloc(n);
}

float* var_single() { return zeroed_var<float>(); }
int32_t* var_long() { return zeroed_var<int32_t>(); }
double* var_double() { return zeroed_var<double>(); }
int64_t* var_int64() { return zeroed_var<int64_t>(); }

long double* var_extended() {
  long double* p = static_cast<long double*>(var_alloc_aligned(32, alignof(long double)));
  std::memset(static_cast<void*>(p), 0, 12);
  return p;
}

// ---- lock records ----

MemLock* lock_new() {
  LockTable& t = locks;
  MemLock* lock;
  if (t.released_count > 0) {
    lock = t.released[--t.released_count];
  } else {
    if (t.block_next == LOCK_BLOCK) {
      t.block = new_lock_block();
      t.block_next = 0;
    }
    lock = &t.block[t.block_next++];
  }
  lock->lock_id = ++t.last_id;
  lock->lock_type = 0;
  lock->owned_memory = nullptr;
  return lock;
}

void lock_release(MemLock* lock) {
  LockTable& t = locks;
  lock->lock_id = 0;
  if (lock->lock_type == LOCK_OWNS_MEMORY) {
    std::free(lock->owned_memory);
    lock->owned_memory = nullptr;
  }
  table_grow_doubling(t.released, t.released_capacity, t.released_count,
                      ERR_CRITICAL_OUT_OF_MEMORY, 16u);
  t.released[t.released_count++] = lock;
}

// ---- arrays ----

RtArray* array_new(int32_t lower, int32_t upper, int32_t element_size) {
  RtArray* a = static_cast<RtArray*>(var_alloc_aligned(sizeof(RtArray), alignof(RtArray)));
  a->mem_lock = lock_new();
  a->mem_lock->lock_type = LOCK_ARRAY;
  a->lower_bound = lower;
  int64_t count = int64_t(upper) + 1 - lower;
  a->count = count > 0 ? int32_t(count) : 0;
  a->stride = 1;
  size_t bytes = size_t(a->count) * size_t(element_size);
  a->data = var_alloc_aligned(bytes, element_size >= 16 ? 16 : element_size >= 8 ? 8 : 4);
  std::memset(a->data, 0, bytes);
  a->flags = 3;
  return a;
}

void* array_element(RtArray* a, int32_t index, int32_t element_size) {
  if (error_pending()) return nullptr;
  int32_t offset = check_index(int32_t(uint32_t(index) - uint32_t(a->lower_bound)), a->count);
  if (error_pending()) return nullptr;
  return static_cast<uint8_t*>(a->data) + size_t(offset) * size_t(element_size);
}

// ---- rounding ----
// nearbyint rounds in the current mode (to nearest, ties to even) without raising the
// inexact flag; values outside the target give the integer-indefinite value.

int32_t round_to_int32(double value) {
  double r = std::nearbyint(value);
  if (r >= -2147483648.0 && r <= 2147483647.0) return int32_t(r);
  return INT32_MIN;
}

int32_t round_to_int32(float value) { return round_to_int32(double(value)); }

int64_t round_to_int64(long double value) {
  long double r = std::nearbyintl(value);
  if (r >= -9223372036854775808.0L && r < 9223372036854775808.0L) return int64_t(r);
  return INT64_MIN;
}
