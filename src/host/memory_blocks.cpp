// Memory blocks held by number: a table of references, each slot with a generation so that a
// freed number stays freed while its slot serves newer blocks.
#include <cstring>
#include <vector>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "host/memory.h"
#include "host/memory_blocks.h"

namespace {

constexpr int32_t SLOTS = 65535;        // numbers: slot + 1 in the low 16 bits
constexpr int32_t GENERATIONS = 32768;  // in the bits above, so every number is positive

struct Entry {
  RtMem mem;
  int32_t generation = 0;
  bool live = false;
};

std::vector<Entry> table;
std::vector<int32_t> free_slots;

// Stands for a freed reference: a lock whose id no reference carries.
MemLock retired_lock{0, LOCK_GUARDS_RANGE, nullptr};

int32_t number_of(int32_t slot, int32_t generation) { return (generation << 16) | (slot + 1); }

// The reference a number stands for: a live block's own, a freed one (the number was
// returned once and freed since), or a never-set one (anything else).
RtMem reference(int32_t block) {
  RtMem unset{};
  unset.image = -1;
  if (block <= 0) return unset;
  int32_t slot = (block & 0xFFFF) - 1;
  int32_t generation = block >> 16;
  if (slot < 0 || size_t(slot) >= table.size() || generation > table[size_t(slot)].generation) return unset;
  const Entry& e = table[size_t(slot)];
  if (e.live && generation == e.generation) return e.mem;
  RtMem freed = unset;
  freed.lock = &retired_lock;
  freed.lock_id = MEM_FREED_ID;
  return freed;
}

int32_t add(const RtMem& m) {
  if (error_pending()) return 0;
  int32_t slot;
  if (!free_slots.empty()) {
    slot = free_slots.back();
    free_slots.pop_back();
  } else if (table.size() < size_t(SLOTS)) {
    slot = int32_t(table.size());
    table.emplace_back();
  } else {
    RtMem unheld = m;  // the block goes again: no number can hold it
    mem_free(unheld);
    raise_error(ERR_OUT_OF_MEMORY);
    return 0;
  }
  Entry& e = table[size_t(slot)];
  e.mem = m;
  e.live = true;
  return number_of(slot, e.generation);
}

uintptr_t address(const RtMem& m, int64_t at) { return m.offset + uintptr_t(at); }

template <class T>
T read_value(int32_t block, int64_t at) {
  RtMem m = reference(block);
  T value;
  std::memcpy(&value, mem_check(m, address(m, at), sizeof(T)), sizeof(T));
  return error_pending() ? T(0) : value;
}

template <class T>
void write_value(int32_t block, int64_t at, T value) {
  if (error_pending()) return;
  RtMem m = reference(block);
  void* p = mem_check(m, address(m, at), sizeof(T));
  if (!error_pending()) std::memcpy(p, &value, sizeof(T));
}

}  // namespace

int32_t mem_block_new(int64_t size) {
  if (error_pending()) return 0;
  return add(mem_new(size));
}

int32_t mem_block_image(int32_t page_or_handle, int32_t passed) {
  if (error_pending()) return 0;
  return add(mem_image(page_or_handle, passed));
}

void mem_block_free(int32_t block) {
  if (error_pending()) return;
  RtMem m = reference(block);
  mem_free(m);
  // A live number is given up even when its block had gone with its image (error 307).
  int32_t slot = (block & 0xFFFF) - 1;
  if (block <= 0 || size_t(slot) >= table.size()) return;
  Entry& e = table[size_t(slot)];
  if (!e.live || block >> 16 != e.generation) return;
  e.live = false;
  e.generation = (e.generation + 1) % GENERATIONS;
  free_slots.push_back(slot);
}

int32_t mem_block_exists(int32_t block) {
  RtMem m = reference(block);
  return m.lock ? mem_exists(m) : 0;
}

double mem_block_size(int32_t block) {
  if (error_pending()) return 0;
  RtMem m = reference(block);
  if (!m.lock) raise_error(ERR_MEM_NOT_INITIALIZED);
  else if (m.lock->lock_id != m.lock_id) raise_error(ERR_MEM_FREED);
  return error_pending() ? 0 : double(m.size);
}

int32_t mem_block_byte(int32_t block, int64_t at) { return read_value<uint8_t>(block, at); }
int16_t mem_block_integer(int32_t block, int64_t at) { return read_value<int16_t>(block, at); }
int32_t mem_block_long(int32_t block, int64_t at) { return read_value<int32_t>(block, at); }
float mem_block_single(int32_t block, int64_t at) { return read_value<float>(block, at); }
double mem_block_double(int32_t block, int64_t at) { return read_value<double>(block, at); }

void mem_block_set_byte(int32_t block, int64_t at, int32_t value) {
  write_value(block, at, uint8_t(value));
}
void mem_block_set_integer(int32_t block, int64_t at, int16_t value) { write_value(block, at, value); }
void mem_block_set_long(int32_t block, int64_t at, int32_t value) { write_value(block, at, value); }
void mem_block_set_single(int32_t block, int64_t at, float value) { write_value(block, at, value); }
void mem_block_set_double(int32_t block, int64_t at, double value) { write_value(block, at, value); }

void mem_block_fill(int32_t block, int64_t at, int64_t length, int32_t byte) {
  RtMem m = reference(block);
  mem_fill_i8(m, address(m, at), length, int8_t(byte));
}

void mem_block_copy(int32_t from, int64_t from_at, int64_t length, int32_t to, int64_t to_at) {
  RtMem s = reference(from);
  RtMem d = reference(to);
  mem_copy(s, address(s, from_at), length, d, address(d, to_at));
}

void mem_blocks_forget() {
  for (Entry& e : table)
    if (e.live && e.mem.lock && e.mem.lock->lock_id == e.mem.lock_id &&
        e.mem.lock->lock_type == LOCK_OWNS_MEMORY)
      lock_release(e.mem.lock);
  table.clear();
  free_slots.clear();
}
