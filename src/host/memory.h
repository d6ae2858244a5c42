// Memory blocks: checked references to a range of bytes (memory the program asked for, the
// pixels of an image, one of its variables or arrays, or an address range it names).
//
// Every reference carries the identity of a lock record (frame/vars.h). Each access first
// proves that the lock still holds the same id and that the bytes lie inside the block;
// otherwise it raises one of the errors 300-313, which the error report treats as critical.
// An access that fails its check is pointed at a zeroed scratch area, so no read or write
// through a reference ever reaches memory outside a valid block.
//
// Addresses are full machine addresses (uintptr_t) and sizes 64-bit, so a reference can
// hold any pointer of this process and any image's pixel memory.
//
// Program thread only. Every operation except mem_check returns at once while an error is
// pending (the creating operations then give the unusable references described below).
#pragma once
#include <cstdint>

#include "frame/vars.h"

// Lock types used by memory blocks beside those of frame/vars.h (LOCK_OWNS_MEMORY 1,
// LOCK_SCOPE 3, LOCK_ARRAY 4).
constexpr int32_t LOCK_GUARDS_RANGE = 0;  // guards memory it does not own (mem_range)
constexpr int32_t LOCK_IMAGE = 2;         // lives as long as the image it belongs to

// The id that a freed reference receives; it never matches a live lock (ids start at
// FIRST_LOCK_ID and are never reused).
constexpr uint64_t MEM_FREED_ID = 0x3FFFFFFD;

// Type words of references beside the program's variable type words (frame/type_words.h).
constexpr int32_t MEM_TYPE_BLOCK = 16384;        // mem_new and mem_range
constexpr int32_t MEM_TYPE_IMAGE_BASE = 3200;    // + bytes per pixel for image pixels

struct RtMem {
  uintptr_t offset;      // first byte of the block
  int64_t size;          // length of the block in bytes
  uint64_t lock_id;      // the id that lock had when the reference was made
  MemLock* lock;         // null in a reference that was never set
  int32_t type;          // MEM_TYPE_BLOCK, MEM_TYPE_IMAGE_BASE + bpp, a variable's type word; 0 failed
  int32_t element_size;  // 1 for a plain block, bytes per pixel for an image
  int32_t image;         // the image handle (negated slot) for image pixels; -1 otherwise
};

// ---- Making references ---------------------------------------------------------------------

// A new block of its own, size bytes, not cleared. Size 0 gives a valid reference that no
// access can use; a negative size is error 5. A failed allocation gives a valid reference of
// size 0 (no error): later accesses fail their range checks.
RtMem mem_new(int64_t size);
// A reference over an address range the program names (the program answers for the range).
// A negative size is error 301 and gives offset, size and type 0.
RtMem mem_range(uintptr_t address, int64_t size);
// A reference over a variable or array, guarded by its scope's or array's lock; no new lock.
RtMem mem_of_variable(uintptr_t address, int64_t size, int32_t type, int32_t element_size,
                      MemLock* lock);
// A reference over an image's pixels: page number or negative handle (passed IMAGE_GIVEN,
// screen/screen.h), or the write page when passed is 0. Every reference to one image shares
// the image's lock; freeing the image (or replacing its pixel memory) releases it and so
// invalidates them all.
RtMem mem_image(int32_t page_or_handle, int32_t passed);

// ---- Ending and testing references -----------------------------------------------------------

// Ends a reference and frees the memory a block owns. A never-set reference is error 309, a
// freed one (or one whose block has gone) error 307. Image, scope and array locks stay with
// their owners.
void mem_free(RtMem& m);
// -1 while the reference is valid, else 0.
int32_t mem_exists(const RtMem& m);

// ---- Access -----------------------------------------------------------------------------------

// The check before every read or write of n bytes at address through m: returns address when
// the bytes lie inside the block and the reference is valid. Otherwise raises 309 (never
// set), 308 (freed) or 300 (out of range; also a negative n) and returns a zero-filled
// scratch area of n bytes that the access may use harmlessly (critical error 518 when it
// cannot be allocated). Works while an error is pending, so the access always has a target.
[[gnu::cold]] void* mem_check_failed(const RtMem& m, uintptr_t address, int64_t n);
inline void* mem_check(const RtMem& m, uintptr_t address, int64_t n) {
  if (m.lock && m.lock->lock_id == m.lock_id && address >= m.offset && n >= 0 &&
      uint64_t(n) <= uint64_t(m.size) && address - m.offset <= uint64_t(m.size) - uint64_t(n))
    return reinterpret_cast<void*>(address);
  return mem_check_failed(m, address, n);
}

// Fills length bytes at address with the pattern of pattern_length bytes repeated (a final
// partial pattern is cut off). Errors: 309 never set, 308 freed, 301 length < 0 or an empty
// pattern, 300 the range outside the block.
void mem_fill(const RtMem& m, uintptr_t address, int64_t length, const void* pattern,
              int64_t pattern_length);
// Typed forms: the value's bytes are the pattern (unsigned values pass the same bytes).
// The extended float's pattern is its 32-byte slot: the 10-byte value, then zeros.
void mem_fill_i8(const RtMem& m, uintptr_t address, int64_t length, int8_t value);
void mem_fill_i16(const RtMem& m, uintptr_t address, int64_t length, int16_t value);
void mem_fill_i32(const RtMem& m, uintptr_t address, int64_t length, int32_t value);
void mem_fill_i64(const RtMem& m, uintptr_t address, int64_t length, int64_t value);
void mem_fill_single(const RtMem& m, uintptr_t address, int64_t length, float value);
void mem_fill_double(const RtMem& m, uintptr_t address, int64_t length, double value);
void mem_fill_extended(const RtMem& m, uintptr_t address, int64_t length, long double value);
// Unchecked twins: fill raw memory with the same pattern rules, without a reference (the
// caller answers for the range). A negative length fills nothing.
void mem_fill_raw(uintptr_t address, int64_t length, const void* pattern, int64_t pattern_length);
void mem_fill_raw_i8(uintptr_t address, int64_t length, int8_t value);
void mem_fill_raw_i16(uintptr_t address, int64_t length, int16_t value);
void mem_fill_raw_i32(uintptr_t address, int64_t length, int32_t value);
void mem_fill_raw_i64(uintptr_t address, int64_t length, int64_t value);
void mem_fill_raw_single(uintptr_t address, int64_t length, float value);
void mem_fill_raw_double(uintptr_t address, int64_t length, double value);
void mem_fill_raw_extended(uintptr_t address, int64_t length, long double value);

// Moves length bytes from sa in s to da in d (overlap allowed). Errors, the first that
// applies: 312/310/311 a reference never set (both/source/destination), 313/305/306 freed
// (both/source/destination), 301 length < 0, 304/302/303 range outside its block
// (both/source/destination).
void mem_copy(const RtMem& s, uintptr_t sa, int64_t length, const RtMem& d, uintptr_t da);

// ---- Blocks by number ------------------------------------------------------------------------
// A program that has no record variables for references holds blocks by number: each
// operation below takes the number its creating operation returned (numbers are 1 and up;
// 0 comes back after an error). A number never returned counts as a reference never set
// (309, 310-312), a freed one as a freed reference (307 to free it again, 308 and 305, 306,
// 313 to use it); a number is not handed out again until its slot has been reused 32,768
// times. Offsets count from the block's first byte and go through the checks of mem_check.
// At most 65,535 blocks live at once (then Out of memory, 7).
int32_t mem_block_new(int64_t size);
int32_t mem_block_image(int32_t page_or_handle, int32_t passed);  // as mem_image
void mem_block_free(int32_t block);
int32_t mem_block_exists(int32_t block);  // -1 or 0, never an error
double mem_block_size(int32_t block);     // bytes
// Reads and writes of one value at offset `at` (a byte is 0-255; a written byte takes the
// value's low 8 bits).
int32_t mem_block_byte(int32_t block, int64_t at);
int16_t mem_block_integer(int32_t block, int64_t at);
int32_t mem_block_long(int32_t block, int64_t at);
float mem_block_single(int32_t block, int64_t at);
double mem_block_double(int32_t block, int64_t at);
void mem_block_set_byte(int32_t block, int64_t at, int32_t value);
void mem_block_set_integer(int32_t block, int64_t at, int16_t value);
void mem_block_set_long(int32_t block, int64_t at, int32_t value);
void mem_block_set_single(int32_t block, int64_t at, float value);
void mem_block_set_double(int32_t block, int64_t at, double value);
// length bytes from `at` set to the byte; length bytes moved between blocks (mem_copy).
void mem_block_fill(int32_t block, int64_t at, int64_t length, int32_t byte);
void mem_block_copy(int32_t from, int64_t from_at, int64_t length, int32_t to, int64_t to_at);

// Back to the start-up state: gives back the scratch areas and forgets the numbered blocks
// (their memory is not freed) (tests).
void memory_reset();
