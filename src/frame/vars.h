// Variable and array storage: the stack-like variable block, array descriptors with bound
// checks, lock records that identify live scopes, arrays and memory blocks, the scope
// protocol of the program module's functions, and the rounding of floats to integers.
// Program thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include "frame/error_codes.h"
#include "frame/errors.h"

struct RtString;  // strings/strings.h

// ---- Variable block ---------------------------------------------------------------------
// Never moved: when it runs out a larger block replaces it for new allocations and the old
// one stays allocated, so every variable carved from it stays valid.
extern uint8_t* var_start;
extern uint8_t* var_free;
extern uint8_t* var_end;
extern size_t var_size;

// Allocates the first block of 1,048,576 bytes (start-up). Calling it again starts afresh.
void vars_startup(size_t size = 1048576);

// n bytes from the variable block: not cleared, not aligned beyond what the sizes give.
// Critical error 504 when a new block cannot be allocated.
void* var_alloc(size_t n);

// var_alloc after padding the free pointer to a multiple of align (a power of two), so that
// typed access to the slot is aligned.
void* var_alloc_aligned(size_t n, size_t align);

// Numeric variables carved (aligned to their type) and set to 0.
float* var_single();
int32_t* var_long();
double* var_double();
int64_t* var_int64();
long double* var_extended();  // a 32-byte slot; its first 12 bytes are zeroed

// ---- Lock records -----------------------------------------------------------------------
enum : int32_t { LOCK_OWNS_MEMORY = 1, LOCK_SCOPE = 3, LOCK_ARRAY = 4 };

struct MemLock {
  uint64_t lock_id;    // identity while the owner exists; 0 once released
  int32_t lock_type;   // LOCK_OWNS_MEMORY, LOCK_SCOPE, LOCK_ARRAY, ...
  void* owned_memory;  // freed (std::free) at release when lock_type is LOCK_OWNS_MEMORY
};

constexpr uint64_t FIRST_LOCK_ID = 0x40000000;

// A record with a fresh id (never handed out before); the caller sets lock_type.
MemLock* lock_new();
void lock_release(MemLock* lock);

// ---- Arrays -----------------------------------------------------------------------------
struct RtArray {
  void* data;           // first element; elements follow without gaps
  int32_t flags;        // 3 once the elements exist
  int32_t lower_bound;
  int32_t count;        // upper bound + 1 - lower bound
  int32_t stride;       // 1 for the last (only) dimension
  MemLock* mem_lock;    // type LOCK_ARRAY
};

// offset = index - lower_bound; returns it when below count (unsigned comparison),
// otherwise raises error 9 and returns 0 (the caller tests error_pending and skips).
inline int32_t check_index(int32_t offset, int32_t count) {
  if (uint32_t(offset) < uint32_t(count)) return offset;
  raise_error(ERR_SUBSCRIPT_OUT_OF_RANGE);
  return 0;
}

// One-dimensional array lower TO upper of element_size-byte elements, zeroed.
RtArray* array_new(int32_t lower, int32_t upper, int32_t element_size);
// Address of element a(index), or null (error 9 raised, or an error already pending).
void* array_element(RtArray* a, int32_t index, int32_t element_size);
// ---- Scopes -----------------------------------------------------------------------------
struct RtScope {
  uint8_t* var_free_at_entry;  // f0
  uint32_t temp_mark;          // the temp list's next at entry
  uint32_t low_top;            // the low-memory segment's descriptor top at entry
  MemLock* lock;               // type LOCK_SCOPE
};

// The scope protocol (scope_enter, scope_leave, string locals) is in strings/string_vars.h.

// ---- Rounding ---------------------------------------------------------------------------
// Round to nearest, ties to even (2.5 -> 2, 3.5 -> 4). Values outside the target range
// (and NaN) give the integer-indefinite value (the type's minimum), as the FPU does.
int32_t round_to_int32(float value);
int32_t round_to_int32(double value);
int64_t round_to_int64(long double value);

