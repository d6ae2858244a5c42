// Memory blocks: references guarded by lock records, their checks, fills and copies.
#include "host/memory.h"

#include <cstdlib>
#include <cstring>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/tables.h"
#include "host/memory_blocks.h"
#include "screen/screen.h"

namespace {

// The scratch area handed to failed accesses. A larger one replaces it when needed; the
// replaced ones stay allocated until the next reset, so an address handed out earlier in
// the same statement never dangles.
struct Scratch {
  // The current area, handed out to every failed access.
  uint8_t* area;
  size_t size;
  // Areas replaced by larger ones, kept until memory_reset frees them.
  uint8_t** retired;
  size_t retired_count;
  size_t retired_capacity;
};
Scratch scratch;

// The lock record that unusable image references point at: it exists, and its id (0)
// never equals a reference's.
MemLock unusable_lock{0, LOCK_GUARDS_RANGE, nullptr};

void* scratch_area(size_t n) {
  // The area grows by doubling from its current size (64 the first time), so with size 64 a
  // request of 200 bytes gets 256.
  if (n > scratch.size || !scratch.area) {
    size_t want = scratch.size ? scratch.size : 64;
    while (want < n) {
      // When doubling would overflow, exactly n bytes are asked for instead.
      if (want > SIZE_MAX / 2) {
        want = n;
        break;
      }
      want *= 2;
    }
    auto* area = static_cast<uint8_t*>(std::malloc(want));
    if (!area) critical_error(CRITICAL_MEMORY_SCRATCH);
    if (scratch.area) {
      if (scratch.retired_count == scratch.retired_capacity) {
        size_t cap = scratch.retired_capacity ? scratch.retired_capacity * 2 : 8;
        uint8_t** list = table_resize(scratch.retired, cap, CRITICAL_MEMORY_SCRATCH);
        scratch.retired = list;
        scratch.retired_capacity = cap;
      }
      // The old area is retired rather than freed, because an access earlier in the same statement
      // may still be using its address.
      scratch.retired[scratch.retired_count++] = scratch.area;
    }
    scratch.area = area;
    scratch.size = want;
  }
  // Only the first n bytes are cleared on each call, so every failed access sees zeros even after
  // an earlier one wrote into the area.
  std::memset(scratch.area, 0, n);
  return scratch.area;
}

bool valid(const RtMem& m) { return m.lock && m.lock->lock_id == m.lock_id; }

// address .. address + n lies inside the block (n >= 0), without overflow.
bool inside(const RtMem& m, uintptr_t address, int64_t n) {
  // n is compared with size first so that size - n cannot underflow; with offset 1000 and size 16,
  // address 1010 admits n up to 6 and fails at 7.
  return n >= 0 && address >= m.offset && uint64_t(n) <= uint64_t(m.size) &&
         address - m.offset <= uint64_t(m.size) - uint64_t(n);
}

bool is_image(const RtMem& m) {
  // Image pixel references are the type words IMAGE_BASE + 1 through + 4 with an image other than
  // -1.
  return m.image != -1 && m.type > MEM_TYPE_IMAGE_BASE && m.type <= MEM_TYPE_IMAGE_BASE + 4;
}

RtMem unset_reference() {
  // Every field is zero and image is -1, so lock is null and the reference counts as never set.
  RtMem m{};
  m.image = -1;
  return m;
}

// Writes length bytes of the repeated pattern at dst; shared pixel memory is written with
// the surface helpers (the display thread may be reading it).
void fill_pattern(uint8_t* dst, int64_t length, const uint8_t* pattern, int64_t p, bool shared) {
  // A length or pattern of zero or less writes nothing.
  if (length <= 0 || p <= 0) return;
  if (p == 1) {
    if (shared) surface_fill(dst, pattern[0], size_t(length));
    else std::memset(dst, pattern[0], size_t(length));
    return;
  }
  // Whole patterns, then the cut-off rest.
  int64_t done = 0;
  while (done < length) {
    // With length 10 and a 4-byte pattern the writes are 4, 4 and 2 bytes.
    int64_t n = length - done < p ? length - done : p;
    if (shared) surface_write(dst + done, pattern, size_t(n));
    else std::memcpy(dst + done, pattern, size_t(n));
    done += n;
  }
}

// The extended float's 32-byte slot: the 10-byte value and zeros after it.
struct ExtendedSlot {
  uint8_t bytes[32];
};
ExtendedSlot extended_slot(long double value) {
  ExtendedSlot s{};
  // The first 10 bytes of the long double's storage are copied; the remaining 22 stay zero from
  // the value-initialised slot.
  std::memcpy(s.bytes, &value, 10);
  return s;
}

// A byte block reference with a new lock that guards its range and owns no memory.
RtMem guarded_block(MemLock*& lock) {
  RtMem m = unset_reference();
  // The new lock is passed out through the parameter so that the caller can turn it into an owning
  // lock.
  lock = lock_new();
  lock->lock_type = LOCK_GUARDS_RANGE;
  lock->owned_memory = nullptr;
  m.lock = lock;
  m.lock_id = lock->lock_id;
  m.type = MEM_TYPE_BLOCK;
  m.element_size = 1;
  return m;
}

}  // namespace

// ---- Making references ---------------------------------------------------------------------

RtMem mem_new(int64_t size) {
  MemLock* lock;
  RtMem m = guarded_block(lock);
  if (error_pending()) {
    // Type 0 marks the reference as failed while an error is pending.
    m.type = 0;
    return m;
  }
  if (size < 0) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return m;
  }
  if (size == 0) {
    m.offset = 1;  // not null, and no access of n > 0 bytes fits a block of size 0
    return m;
  }
  void* memory = std::malloc(size_t(size));
  // A failed allocation leaves offset and size at 0 under a live guarding lock, so every later
  // access fails its range check.
  if (!memory) return m;
  m.offset = reinterpret_cast<uintptr_t>(memory);
  m.size = size;
  // The lock now owns the memory, so mem_free's lock_release covers it.
  lock->lock_type = LOCK_OWNS_MEMORY;
  lock->owned_memory = memory;
  return m;
}

RtMem mem_range(uintptr_t address, int64_t size) {
  MemLock* lock;
  RtMem m = guarded_block(lock);
  m.offset = address;
  m.size = size;
  // A negative size or a pending error leaves offset, size and type zero, though the reference
  // keeps its new lock.
  if (size < 0 || error_pending()) {
    if (size < 0) raise_error(ERR_MEM_INVALID_SIZE);
    m.offset = 0;
    m.size = 0;
    m.type = 0;
  }
  return m;
}

RtMem mem_of_variable(uintptr_t address, int64_t size, int32_t type, int32_t element_size,
                      MemLock* lock) {
  RtMem m = unset_reference();
  m.offset = address;
  // A negative size is stored as 0; a null lock gives id 0 and a reference that counts as never
  // set.
  m.size = size < 0 ? 0 : size;
  m.type = type;
  m.element_size = element_size;
  m.lock = lock;
  m.lock_id = lock ? lock->lock_id : 0;
  return m;
}

RtMem mem_image(int32_t page_or_handle, int32_t passed) {
  RtMem unusable = unset_reference();
  // The unusable lock exists but its id 0 never equals MEM_FREED_ID, so accesses through this
  // reference report it freed, not never set.
  unusable.lock = &unusable_lock;
  unusable.lock_id = MEM_FREED_ID;
  if (error_pending()) return unusable;
  int32_t slot = passed ? page_or_handle_slot(page_or_handle) : write_page_slot;
  RtImage* im = slot ? image_slot(slot) : nullptr;
  if (error_pending() || !im || !im->valid) return unusable;
  // A lock is made only when the image has none or its lock's id has changed; otherwise every
  // reference to the image shares the existing one.
  if (im->mem_lock_id == 0 || !im->mem_lock || im->mem_lock->lock_id != im->mem_lock_id) {
    MemLock* lock = lock_new();
    lock->lock_type = LOCK_IMAGE;
    lock->owned_memory = nullptr;
    im->mem_lock = lock;
    im->mem_lock_id = lock->lock_id;
  }
  RtMem m = unset_reference();
  m.lock = im->mem_lock;
  m.lock_id = im->mem_lock_id;
  m.offset = reinterpret_cast<uintptr_t>(im->pixels);
  // The 64-bit first factor keeps the product from overflowing: 4 bytes per pixel at 640 by 480
  // gives 1,228,800.
  m.size = int64_t(im->bytes_per_pixel) * im->width * im->height;
  m.type = MEM_TYPE_IMAGE_BASE + im->bytes_per_pixel;
  m.element_size = im->bytes_per_pixel;
  m.image = -slot;
  return m;
}

// ---- Ending and testing references -----------------------------------------------------------

void mem_free(RtMem& m) {
  if (error_pending()) return;
  if (!m.lock) {
    raise_error(ERR_MEM_NOT_INITIALIZED);
    return;
  }
  if (m.lock->lock_id != m.lock_id) {
    raise_error(ERR_MEM_ALREADY_FREED);
    return;
  }
  // Only range and owning locks are released here; image, scope and array locks stay with their
  // owners.
  if (m.lock->lock_type == LOCK_GUARDS_RANGE || m.lock->lock_type == LOCK_OWNS_MEMORY)
    lock_release(m.lock);
  // Marking this reference freed makes a second mem_free on it report ERR_MEM_ALREADY_FREED.
  m.lock_id = MEM_FREED_ID;
}

int32_t mem_exists(const RtMem& m) {
  if (error_pending()) return 0;
  return valid(m) ? -1 : 0;
}

// ---- Access -----------------------------------------------------------------------------------

void* mem_check_failed(const RtMem& m, uintptr_t address, int64_t n) {
  // The tests run in the same order as mem_check, so a reference that passes them all gets its own
  // address back.
  if (!m.lock) raise_error(ERR_MEM_NOT_INITIALIZED);
  else if (m.lock->lock_id != m.lock_id) raise_error(ERR_MEM_FREED);
  else if (inside(m, address, n)) return reinterpret_cast<void*>(address);
  else raise_error(ERR_MEM_OUT_OF_RANGE);
  // A negative n asks for a zero-length area, which still returns an allocated scratch pointer.
  return scratch_area(n > 0 ? size_t(n) : 0);
}

void mem_fill(const RtMem& m, uintptr_t address, int64_t length, const void* pattern,
              int64_t pattern_length) {
  if (error_pending()) return;
  // The checks run in this order, so a freed reference reports freed even when its range is also
  // wrong.
  if (!m.lock) return raise_error(ERR_MEM_NOT_INITIALIZED);
  if (m.lock->lock_id != m.lock_id) return raise_error(ERR_MEM_FREED);
  if (length < 0 || pattern_length <= 0) return raise_error(ERR_MEM_INVALID_SIZE);
  if (!inside(m, address, length)) return raise_error(ERR_MEM_OUT_OF_RANGE);
  // Image pixels go through the surface helpers because the display thread may be reading them.
  fill_pattern(reinterpret_cast<uint8_t*>(address), length,
               static_cast<const uint8_t*>(pattern), pattern_length, is_image(m));
}

// Each typed form passes the bytes of its local value, so the pattern has the machine's byte
// order.
void mem_fill_i8(const RtMem& m, uintptr_t a, int64_t n, int8_t v) { mem_fill(m, a, n, &v, 1); }
void mem_fill_i16(const RtMem& m, uintptr_t a, int64_t n, int16_t v) { mem_fill(m, a, n, &v, 2); }
void mem_fill_i32(const RtMem& m, uintptr_t a, int64_t n, int32_t v) { mem_fill(m, a, n, &v, 4); }
void mem_fill_i64(const RtMem& m, uintptr_t a, int64_t n, int64_t v) { mem_fill(m, a, n, &v, 8); }
void mem_fill_single(const RtMem& m, uintptr_t a, int64_t n, float v) { mem_fill(m, a, n, &v, 4); }
void mem_fill_double(const RtMem& m, uintptr_t a, int64_t n, double v) {
  mem_fill(m, a, n, &v, 8);
}
void mem_fill_extended(const RtMem& m, uintptr_t a, int64_t n, long double v) {
  ExtendedSlot s = extended_slot(v);
  mem_fill(m, a, n, s.bytes, 32);
}

// No lock or range check: the caller answers for the range.
void mem_fill_raw(uintptr_t address, int64_t length, const void* pattern, int64_t pattern_length) {
  if (error_pending()) return;
  fill_pattern(reinterpret_cast<uint8_t*>(address), length, static_cast<const uint8_t*>(pattern),
               pattern_length, false);
}
void mem_fill_raw_i8(uintptr_t a, int64_t n, int8_t v) { mem_fill_raw(a, n, &v, 1); }
void mem_fill_raw_i16(uintptr_t a, int64_t n, int16_t v) { mem_fill_raw(a, n, &v, 2); }
void mem_fill_raw_i32(uintptr_t a, int64_t n, int32_t v) { mem_fill_raw(a, n, &v, 4); }
void mem_fill_raw_i64(uintptr_t a, int64_t n, int64_t v) { mem_fill_raw(a, n, &v, 8); }
void mem_fill_raw_single(uintptr_t a, int64_t n, float v) { mem_fill_raw(a, n, &v, 4); }
void mem_fill_raw_double(uintptr_t a, int64_t n, double v) { mem_fill_raw(a, n, &v, 8); }
void mem_fill_raw_extended(uintptr_t a, int64_t n, long double v) {
  ExtendedSlot s = extended_slot(v);
  mem_fill_raw(a, n, s.bytes, 32);
}

void mem_copy(const RtMem& s, uintptr_t sa, int64_t length, const RtMem& d, uintptr_t da) {
  if (error_pending()) return;
  if (!s.lock || !d.lock)
    return raise_error(!s.lock && !d.lock ? ERR_MEM_BOTH_NOT_INITIALIZED
                       : !s.lock          ? ERR_MEM_SOURCE_NOT_INITIALIZED
                                          : ERR_MEM_DEST_NOT_INITIALIZED);
  bool sv = valid(s), dv = valid(d);
  if (!sv || !dv)
    return raise_error(!sv && !dv ? ERR_MEM_BOTH_FREED
                       : !sv      ? ERR_MEM_SOURCE_FREED
                                  : ERR_MEM_DEST_FREED);
  if (length < 0) return raise_error(ERR_MEM_INVALID_SIZE);
  // Both ranges are tested before either is reported, so one error can name both sides.
  bool s_out = !inside(s, sa, length), d_out = !inside(d, da, length);
  if (s_out) return raise_error(d_out ? ERR_MEM_BOTH_OUT_OF_RANGE : ERR_MEM_SOURCE_OUT_OF_RANGE);
  if (d_out) return raise_error(ERR_MEM_DEST_OUT_OF_RANGE);
  // A zero length is accepted only after every check has passed.
  if (length == 0) return;
  auto* to = reinterpret_cast<uint8_t*>(da);
  auto* from = reinterpret_cast<const uint8_t*>(sa);
  // The surface helper is used when either side is image pixels; both paths allow overlap.
  if (is_image(s) || is_image(d)) surface_move(to, from, size_t(length));
  else std::memmove(to, from, size_t(length));
}

void memory_reset() {
  mem_blocks_forget();
  for (size_t i = 0; i < scratch.retired_count; ++i) std::free(scratch.retired[i]);
  std::free(scratch.retired);
  std::free(scratch.area);
  // Resetting every field to zero makes the next scratch request start again from 64 bytes.
  scratch = Scratch{};
}
