// PRINT USING formats from the fuzz bytes with up to three values of any kind: the first
// byte picks the kinds, the next 24 bytes are the values' bits, the rest is the format.
#include <cstring>

#include "fuzz_common.h"
#include "screen/using.h"

namespace {

UsingValue value_of(int kind, const uint8_t* bits, RtString* text) {
  uint64_t u;
  std::memcpy(&u, bits, 8);
  switch (kind) {
    case 0: return UsingValue(int64_t(u));
    case 1: return UsingValue(uint64_t(u));
    case 2: {
      float f;
      std::memcpy(&f, bits, 4);
      return UsingValue(f);
    }
    case 3: {
      double d;
      std::memcpy(&d, bits, 8);
      return UsingValue(d);
    }
    case 4: {
      double d;
      std::memcpy(&d, bits, 8);
      return UsingValue((long double)d * (long double)(1 + (u & 7)));
    }
    default: return UsingValue(text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_runtime_once();
  uint32_t mark = string_mark();
  uint8_t kinds;
  uint8_t bits[24];
  fuzz_take(data, size, &kinds, 1);
  fuzz_take(data, size, bits, sizeof bits);
  RtString* format = string_new(0, 0);
  string_assign(format, fuzz_string(data, size));
  RtString* text = string_new(0, 0);
  string_assign(text, fuzz_string(bits, 8));
  RtString* result = string_new(0, 0);
  int32_t pos = 0;
  for (int i = 0; i < 3 && !error_pending(); i++)
    pos = format_using_value(format, value_of((kinds >> (2 * i)) % 6, bits + 8 * i, text), pos,
                             result);
  string_free(result);
  string_free(text);
  string_free(format);
  fuzz_input_end(mark);
  return 0;
}
