// String variables: string arrays, whose elements are permanent strings, and the scope
// protocol of the main module and functions (variable block, string locals, string marks).
#include "strings/string_vars.h"

#include <functional>

#include "frame/errors.h"
#include "frame/vars.h"
#include "strings/strings.h"

// ---- string arrays ----

RtArray* string_array_new(int32_t lower, int32_t upper) {
  // Slots are 8 bytes, one descriptor pointer each. flags stay 0 while the slots are filled and
  // take their final value only once every slot holds a string.
  RtArray* a = array_new(lower, upper, 8);
  a->flags = 0;
  RtString** slots = static_cast<RtString**>(a->data);
  // Each element is a new empty main-pool string with temp 0, so statement cleanup never releases
  // it. The slots are filled from the last index down.
  for (int32_t i = a->count - 1; i >= 0; i--) slots[i] = string_new(0, 0);
  a->flags = 3;
  return a;
}

RtString** string_array_element(RtArray* a, int32_t index) {
  return static_cast<RtString**>(array_element(a, index, 8));
}

void string_array_free(RtArray* a) {
  RtString** slots = static_cast<RtString**>(a->data);
  // Null slots are skipped. Each slot is cleared after freeing, so a repeated call frees nothing
  // twice.
  for (int32_t i = 0; i < a->count; i++) {
    if (slots[i]) string_free(slots[i]);
    slots[i] = nullptr;
  }
  lock_release(a->mem_lock);
  a->mem_lock = nullptr;
  a->flags = 0;
}

// ---- scopes ----

void scope_enter(RtScope& scope) {
  scope.var_free_at_entry = var_free;
  scope.temp_mark = string_mark();
  scope.low_top = string_low_top();
  scope.lock = lock_new();
  scope.lock->lock_type = LOCK_SCOPE;
}

RtString* scope_string_local() { return string_new(0, 0); }

void scope_leave(RtScope& scope, RtString* const* string_locals, size_t string_local_count) {
  lock_release(scope.lock);
  scope.lock = nullptr;
  for (size_t i = 0; i < string_local_count; i++)
    if (string_locals[i]) string_free(string_locals[i]);
  uint8_t* f0 = scope.var_free_at_entry;
  // std::less_equal orders pointers from unrelated allocations, where a plain <= would not. If
  // var_free at entry lies outside the current variable block, the block was replaced during the
  // call and var_free restarts at var_start.
  bool same_block = std::less_equal<uint8_t*>()(var_start, f0) && std::less_equal<uint8_t*>()(f0, var_end);
  var_free = same_block ? f0 : var_start;
  // The string locals are freed before the temps made since entry are released back to the mark.
  // Restoring the low top then drops the low-memory descriptors made inside the scope.
  string_cleanup(scope.temp_mark, 0);
  string_restore_low_top(scope.low_top);
}
