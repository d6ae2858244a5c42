// What every fuzzer shares: the runtime brought to its start-up state once per process,
// the fuzz bytes as a string, and the end of one input (temp strings released, the error
// that the input raised taken away).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/errors.h"
#include "frame/flags.h"
#include "run/program.h"
#include "screen/screen.h"
#include "strings/strings.h"

inline void fuzz_runtime_once() {
  static const bool done = [] {
    runtime_reset();
    return true;
  }();
  (void)done;
}

inline RtString* fuzz_string(const uint8_t* data, size_t size) {
  return string_from_bytes(data, int32_t(size));
}

inline void fuzz_input_end(uint32_t mark) {
  string_cleanup(mark, 0);
  pending_error.store(0);
  event_pending.store(0);
}

// Takes n bytes from the front of the input (zeros past its end).
inline void fuzz_take(const uint8_t*& data, size_t& size, void* out, size_t n) {
  std::memset(out, 0, n);
  size_t k = n < size ? n : size;
  std::memcpy(out, data, k);
  data += k;
  size -= k;
}
