// Key streams from the fuzz bytes typed into INPUT and LINE INPUT: the first byte picks up to
// three targets of any type (fixed-length strings included), the rest are the keys, up to
// Enter. Every accepted line stays within 255 bytes. A 320 x 200 page keeps the page copies
// of each call small.
#include <cstdlib>

#include "fuzz_common.h"
#include "input/line_input.h"
#include "input/line_input_internal.h"

namespace {

constexpr int32_t TYPES[] = {TYPE_BYTE,
                             TYPE_INTEGER,
                             TYPE_LONG,
                             TYPE_INTEGER64,
                             TYPE_INTEGER | TYPE_UNSIGNED,
                             TYPE_INTEGER64 | TYPE_UNSIGNED,
                             TYPE_SINGLE,
                             TYPE_DOUBLE,
                             TYPE_EXTENDED,
                             TYPE_STRING,
                             TYPE_STRING | TYPE_LINE_INPUT,
                             TYPE_STRING};  // the last: fixed length
constexpr int TYPE_COUNT = sizeof TYPES / sizeof TYPES[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_runtime_once();
  static const bool screen = [] {
    SCREEN(13, 0, 0, 0, 0, SCREEN_MODE);
    return true;
  }();
  (void)screen;
  uint32_t mark = string_mark();
  uint8_t pick[2];
  fuzz_take(data, size, pick, 2);
  int32_t count = 1 + pick[0] % 3;
  alignas(16) static uint8_t storage[3][32];
  static char fixed_bytes[3][6];
  RtString* strings[3] = {};
  for (int32_t n = 0; n < count; n++) {
    int k = ((n == 0 ? pick[0] / 3 : pick[1] >> (4 * (n - 1))) % TYPE_COUNT);
    int32_t type = TYPES[k];
    if (n > 0) type &= ~TYPE_LINE_INPUT;
    void* target = storage[n];
    if (type_is_string(type)) {
      strings[n] = k == TYPE_COUNT - 1 ? string_new_fixed(fixed_bytes[n], 6, 0) : string_new(0, 0);
      target = strings[n];
    }
    input_item(n + 1, type, target);
  }
  LineInputCall call;
  if (line_input_start(call, count)) {
    bool enter = false;
    for (size_t i = 0; i < size && !enter; i++) {
      enter = line_input_key(call, data[i]);
      if (call.accepted.size() > 255) std::abort();
      string_cleanup(call.mark, 0);
    }
    line_input_end(call, 0);
  }
  for (RtString* s : strings)
    if (s && !s->is_fixed) string_free(s);
  line_input_reset();
  fuzz_input_end(mark);
  return 0;
}
