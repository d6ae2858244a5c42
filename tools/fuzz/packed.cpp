// Packed numbers (MKI$/CVI and relatives) from the fuzz bytes: every unpacking of the bytes,
// and for the integer and bit-field types packing the value again gives back the bytes it
// was read from.
#include <cstdlib>
#include <cstring>

#include "fuzz_common.h"
#include "strings/packed.h"

namespace {

// The packed string equals the first n bytes of the input (when the input had them).
void same(RtString* packed, const uint8_t* data, size_t size, size_t n, uint8_t top_mask = 0xFF) {
  if (error_pending() || size < n) return;
  if (packed->len != int32_t(n)) std::abort();
  if (n == 0) return;
  if (std::memcmp(packed->text, data, n - 1) != 0) std::abort();
  if ((packed->text[n - 1] & top_mask) != (data[n - 1] & top_mask)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_runtime_once();
  uint32_t mark = string_mark();
  RtString* s = fuzz_string(data, size);
  same(pack_int8(unpack_int8(s)), data, size, 1);
  same(pack_uint8(unpack_uint8(s)), data, size, 1);
  same(pack_int16(unpack_int16(s)), data, size, 2);
  same(pack_uint16(unpack_uint16(s)), data, size, 2);
  same(pack_int32(unpack_int32(s)), data, size, 4);
  same(pack_uint32(unpack_uint32(s)), data, size, 4);
  same(pack_int64(unpack_int64(s)), data, size, 8);
  same(pack_uint64(unpack_uint64(s)), data, size, 8);
  pending_error.store(0);
  int32_t bits = size > 0 ? int32_t(data[0] % 70) : 1;  // 64-69: out of range, error 5
  if (size > 1) {
    RtString* rest = fuzz_string(data + 1, size - 1);
    int64_t sv = unpack_bits_signed(rest, bits);
    uint64_t uv = unpack_bits_unsigned(rest, bits);
    if (!error_pending() && bits >= 1 && bits <= 63) {
      size_t n = size_t(bits + 7) / 8;
      uint8_t top = uint8_t(bits % 8 == 0 ? 0xFF : (1u << (bits % 8)) - 1);
      same(pack_bits(uint64_t(sv), bits), data + 1, size - 1, n, top);
      same(pack_bits(uv, bits), data + 1, size - 1, n, top);
    }
    pending_error.store(0);
  }
  (void)unpack_single(s);
  (void)unpack_double(s);
  (void)unpack_extended(s);
  pending_error.store(0);
  float f = unpack_single_mbf(s);
  double d = unpack_double_mbf(s);
  pending_error.store(0);
  (void)pack_single_mbf(f);
  (void)pack_double_mbf(d);
  (void)pack_single(f);
  (void)pack_double(d);
  (void)pack_extended((long double)d);
  fuzz_input_end(mark);
  return 0;
}
