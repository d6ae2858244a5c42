// The return-point stack of the program module's GOSUB and RETURN.
#include "run/return_points.h"

#include <cstdlib>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/tables.h"

namespace {

constexpr int32_t INITIAL_CAPACITY = 16384;

int32_t* codes = nullptr;
int32_t capacity = 0;
int32_t depth = 0;

void allocate_first() {
  codes = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * INITIAL_CAPACITY));
  if (!codes) critical_error(ERR_OUT_OF_STACK_SPACE);
  capacity = INITIAL_CAPACITY;
}

// Doubles the capacity; a capacity past the 32-bit range or a failed reallocation is the
// critical "Out of stack space".
void grow() {
  int64_t doubled = int64_t(capacity) * 2;
  if (doubled > INT32_MAX) critical_error(ERR_OUT_OF_STACK_SPACE);
  codes = table_resize(codes, size_t(doubled), ERR_OUT_OF_STACK_SPACE);
  capacity = int32_t(doubled);
}

}  // namespace

void return_point_push(int32_t code) {
  if (!codes) allocate_first();
  codes[depth++] = code;
  if (depth >= capacity) grow();
}

int32_t return_point_pop() {
  if (depth == 0) {
    raise_error(ERR_RETURN_WITHOUT_GOSUB);
    return -1;
  }
  return codes[--depth];
}

int32_t return_point_depth() { return depth; }
int32_t return_point_capacity() { return capacity; }
void return_points_clear() { depth = 0; }
