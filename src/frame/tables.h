// Growing the runtime's tables (descriptor lists, lock records, variable blocks, image slots,
// return points, ...): one reallocation path that turns a failure into the table's own
// critical error.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <new>

#include "frame/errors.h"

// Reallocates `table` to `entries` entries of T, keeping its contents (new entries are not
// initialised). On failure: with `error` not 0, the critical error `error` ends the process
// (critical_error, never returns); with `error` 0 null is returned, the table is left as it
// was and the caller reports the failure itself.
template <typename T>
T* table_resize(T* table, size_t entries, int error) {
  void* p = std::realloc(table, entries * sizeof(T) + (entries == 0));
  if (!p) {
    if (error != 0) critical_error(error);
    return nullptr;
  }
  return static_cast<T*>(p);
}

// Makes room for one more entry: when `count` has reached `capacity`, the capacity doubles
// (to `first` from 0) and the table is reallocated through table_resize with `error`.
template <typename T, typename Count>
void table_grow_doubling(T*& table, Count& capacity, Count count, int error, Count first) {
  if (count < capacity) return;
  Count grown = capacity ? capacity * 2 : first;
  table = table_resize(table, size_t(grown), error);
  capacity = grown;
}

// The same growth for records that cannot be moved as bytes (atomic words, read by other
// threads): a new table of `entries` records, each set up by `clear`, the first `kept`
// copied over by `copy`, the old table deleted (the caller keeps the readers away meanwhile).
// A failure is the critical error `error`.
template <typename T, typename Clear, typename Copy>
T* table_regrow(T* table, size_t kept, size_t entries, int error, Clear clear, Copy copy) {
  T* grown = new (std::nothrow) T[entries];
  if (!grown) critical_error(error);
  for (size_t i = 0; i < entries; i++) clear(grown[i]);
  for (size_t i = 0; i < kept; i++) copy(grown[i], table[i]);
  delete[] table;
  return grown;
}
