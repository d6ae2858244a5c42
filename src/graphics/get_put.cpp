// Graphics GET and PUT: a rectangle of pixels copied into the bytes of a numeric array in the
// classic block layout, and such a block drawn back onto a page with one of five actions.
//
// The block starts with two 16-bit little-endian words, the width (times 8 on 256-colour
// pages, times 2 on 4-colour pages) and the height, then the rows top to bottom, each padded
// to whole bytes:
//   256-colour pages   one byte a pixel
//   16-colour pages    the four bit planes of the row in turn (plane 0 first), each
//                      ceil(width / 8) bytes, the leftmost pixel in bit 7
//   4-colour pages     2-bit pixels, four to a byte, the leftmost in bits 7-6
//   2-colour pages     1-bit pixels, eight to a byte, the leftmost in bit 7
//   32-bit pages       four bytes a pixel (0xAARRGGBB, little-endian)
// The array is only ever touched within its own elements: the block must fit in the bytes
// from the given element to the array's end.
#include <atomic>
#include <cstring>
#include <type_traits>
#include <vector>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/vars.h"
#include "graphics/graphics.h"
#include "graphics/graphics_internal.h"

#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#include <immintrin.h>
#define HOWL_VECTOR_ROWS 1
#endif

namespace {

enum class Kind { Bytes, Planar, Bits2, Bits1, Rgba };

Kind kind_of(const RtImage* im) {
  if (im->bytes_per_pixel == 4) return Kind::Rgba;
  switch (im->bits_per_pixel) {
    case 1: return Kind::Bits1;
    case 2: return Kind::Bits2;
    case 4: return Kind::Planar;
    default: return Kind::Bytes;
  }
}

// The first header word for a width, and back.
int64_t width_word(Kind k, int64_t w) { return k == Kind::Bytes ? w * 8 : k == Kind::Bits2 ? w * 2 : w; }
int64_t width_from_word(Kind k, uint16_t word) {
  return k == Kind::Bytes ? word / 8 : k == Kind::Bits2 ? word / 2 : word;
}

size_t row_bytes(Kind k, size_t w) {
  switch (k) {
    case Kind::Bytes: return w;
    case Kind::Planar: return 4 * ((w + 7) / 8);
    case Kind::Bits2: return (w + 3) / 4;
    case Kind::Bits1: return (w + 7) / 8;
    case Kind::Rgba: return 4 * w;
  }
  return 0;
}

// spread[b]: the eight bits of b as eight bytes of 0 or 1, bit 7 in the first byte.
struct Spread {
  uint64_t v[256];
  Spread() {
    for (int b = 0; b < 256; ++b) {
      uint8_t bytes[8];
      for (int j = 0; j < 8; ++j) bytes[j] = uint8_t((b >> (7 - j)) & 1);
      std::memcpy(&v[b], bytes, 8);
    }
  }
};
const Spread spread;

// The last block decoded from bits or planes: its kind, size and bytes, and its pixels, one
// byte each, w to a row (program thread only).
struct Decoded {
  Kind kind = Kind::Bytes;
  size_t w = 0, h = 0;
  std::vector<uint8_t> raw, pixels;
};
Decoded decoded;

// Row buffers kept between calls (program thread only).
std::vector<uint8_t> row_a, row_b;

uint8_t* row_buffer(std::vector<uint8_t>& v, size_t n) {
  if (v.size() < n + 8) v.resize(n + 8);
  return v.data();
}

// The element bytes an array offers from element `index` on; null (error raised) when the
// array is missing or the index is outside it.
uint8_t* array_bytes(RtArray* array, int32_t index, int32_t element_size, size_t* available) {
  if (!array || !array->data || element_size <= 0) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return nullptr;
  }
  int32_t offset = check_index(int32_t(uint32_t(index) - uint32_t(array->lower_bound)), array->count);
  if (error_pending()) return nullptr;
  *available = size_t(array->count - offset) * size_t(element_size);
  return static_cast<uint8_t*>(array->data) + size_t(offset) * size_t(element_size);
}

#ifdef HOWL_VECTOR_ROWS
// Sixteen shared bytes read or written by one vector access issued from inline assembly:
// every byte of it is single-copy atomic, which is what relaxed byte accesses promise, and
// the compiler can neither split, merge nor drop it (the thread-sanitizer build keeps the
// plain atomic steps so that the checker sees every access).
inline __m128i shared_load16(const uint8_t* s) {
  __m128i v;
  asm volatile("movdqu %1, %0" : "=x"(v) : "m"(*reinterpret_cast<const char(*)[16]>(s)));
  return v;
}
inline void shared_store16(uint8_t* d, __m128i v) {
  asm volatile("movdqu %1, %0" : "=m"(*reinterpret_cast<char(*)[16]>(d)) : "x"(v));
}
#endif

struct Store {
  static constexpr bool reads = false;
  template <typename T> T operator()(T, T s) const { return s; }
#ifdef HOWL_VECTOR_ROWS
  __m128i operator()(__m128i, __m128i s) const { return s; }
#endif
};
struct And {
  static constexpr bool reads = true;
  template <typename T> T operator()(T d, T s) const { return d & s; }
#ifdef HOWL_VECTOR_ROWS
  __m128i operator()(__m128i d, __m128i s) const { return _mm_and_si128(d, s); }
#endif
};
struct Or {
  static constexpr bool reads = true;
  template <typename T> T operator()(T d, T s) const { return d | s; }
#ifdef HOWL_VECTOR_ROWS
  __m128i operator()(__m128i d, __m128i s) const { return _mm_or_si128(d, s); }
#endif
};
struct Xor {
  static constexpr bool reads = true;
  template <typename T> T operator()(T d, T s) const { return d ^ s; }
#ifdef HOWL_VECTOR_ROWS
  __m128i operator()(__m128i d, __m128i s) const { return _mm_xor_si128(d, s); }
#endif
};

// Applies op(old, new) to n shared bytes at dst from private bytes at src (the display
// thread may read the page meanwhile): sixteen bytes a step where the processor allows,
// the rest in the widest aligned relaxed-atomic steps.
template <typename Op>
__attribute__((always_inline)) inline void apply_row(uint8_t* dst, const uint8_t* src, size_t n, Op op) {
#ifdef HOWL_VECTOR_ROWS
  for (; n >= 16; n -= 16, dst += 16, src += 16) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    shared_store16(dst, Op::reads ? op(shared_load16(dst), s) : s);
  }
#endif
  auto step = [&](auto zero) {
    using T = decltype(zero);
    T s;
    std::memcpy(&s, src, sizeof(T));
    std::atomic_ref<T> r(*reinterpret_cast<T*>(dst));
    r.store(Op::reads ? T(op(r.load(std::memory_order_relaxed), s)) : s, std::memory_order_relaxed);
    dst += sizeof(T);
    src += sizeof(T);
    n -= sizeof(T);
  };
  if ((reinterpret_cast<uintptr_t>(dst) & 1) && n >= 1) step(uint8_t{});
  if ((reinterpret_cast<uintptr_t>(dst) & 2) && n >= 2) step(uint16_t{});
  if ((reinterpret_cast<uintptr_t>(dst) & 4) && n >= 4) step(uint32_t{});
  while (n >= 8) step(uint64_t{});
  if (n >= 4) step(uint32_t{});
  if (n >= 2) step(uint16_t{});
  if (n >= 1) step(uint8_t{});
}

// Applies the action to h rows of w pixel bytes.
#ifdef HOWL_VECTOR_ROWS
// Rows of whole 32-byte vectors on processors with AVX2 (one access a 32-pixel row).
inline bool have_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
template <typename Op>
__attribute__((target("avx2"))) void apply_rows32(uint8_t* dst, size_t dst_pitch,
                                                  const uint8_t* src, size_t src_pitch,
                                                  size_t w, size_t h) {
  for (size_t r = 0; r < h; ++r, dst += dst_pitch, src += src_pitch)
    for (size_t i = 0; i < w; i += 32) {
      __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
      char(*d)[32] = reinterpret_cast<char(*)[32]>(dst + i);
      if constexpr (Op::reads) {
        __m256i old;
        asm volatile("vmovdqu %1, %0" : "=x"(old) : "m"(*d));
        if constexpr (std::is_same_v<Op, And>) s = _mm256_and_si256(old, s);
        else if constexpr (std::is_same_v<Op, Or>) s = _mm256_or_si256(old, s);
        else s = _mm256_xor_si256(old, s);
      }
      asm volatile("vmovdqu %1, %0" : "=m"(*d) : "x"(s));
    }
}
#endif

template <typename Op>
void apply_rows(uint8_t* dst, size_t dst_pitch, const uint8_t* src, size_t src_pitch, size_t w,
                size_t h, Op op) {
#ifdef HOWL_VECTOR_ROWS
  if (w % 32 == 0 && have_avx2()) return apply_rows32<Op>(dst, dst_pitch, src, src_pitch, w, h);
  if (w % 16 == 0) {
    // Rows of whole vectors (sprites 16, 32, 64 pixels wide): no edges to mind.
    for (size_t r = 0; r < h; ++r, dst += dst_pitch, src += src_pitch)
      for (size_t i = 0; i < w; i += 16) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        shared_store16(dst + i, Op::reads ? op(shared_load16(dst + i), s) : s);
      }
    return;
  }
#endif
  for (size_t r = 0; r < h; ++r) apply_row(dst + r * dst_pitch, src + r * src_pitch, w, op);
}
void apply_action(uint8_t* dst, size_t dst_pitch, const uint8_t* src, size_t src_pitch, size_t w,
                  size_t h, int32_t action) {
  switch (action) {
    case PUT_AND: apply_rows(dst, dst_pitch, src, src_pitch, w, h, And{}); break;
    case PUT_OR: apply_rows(dst, dst_pitch, src, src_pitch, w, h, Or{}); break;
    case PUT_XOR: apply_rows(dst, dst_pitch, src, src_pitch, w, h, Xor{}); break;
    default: apply_rows(dst, dst_pitch, src, src_pitch, w, h, Store{}); break;  // PSET, PRESET
  }
}

// One block row (in the array's layout) as page pixels, one byte each.
void decode_row(Kind k, const uint8_t* src, size_t w, uint8_t* out) {
  switch (k) {
    case Kind::Bytes:
    case Kind::Rgba: break;  // used in place
    case Kind::Planar: {
      size_t plane = (w + 7) / 8;
      for (size_t g = 0; g < plane; ++g) {
        uint64_t v = spread.v[src[g]] | spread.v[src[plane + g]] << 1 |
                     spread.v[src[2 * plane + g]] << 2 | spread.v[src[3 * plane + g]] << 3;
        std::memcpy(out + 8 * g, &v, 8);
      }
      break;
    }
    case Kind::Bits1:
      for (size_t g = 0; g < (w + 7) / 8; ++g) std::memcpy(out + 8 * g, &spread.v[src[g]], 8);
      break;
    case Kind::Bits2:
      for (size_t x = 0; x < w; ++x) out[x] = uint8_t((src[x / 4] >> (6 - 2 * (x % 4))) & 3);
      break;
  }
}

// Page pixels (one byte each, or four on 32-bit pages) as one block row.
void encode_row(Kind k, const uint8_t* pix, size_t w, uint8_t* out) {
  switch (k) {
    case Kind::Bytes: std::memcpy(out, pix, w); break;
    case Kind::Rgba: std::memcpy(out, pix, 4 * w); break;
    case Kind::Planar: {
      size_t plane = (w + 7) / 8;
      std::memset(out, 0, 4 * plane);
      for (size_t x = 0; x < w; ++x)
        for (int p = 0; p < 4; ++p)
          if ((pix[x] >> p) & 1) out[p * plane + x / 8] |= uint8_t(0x80 >> (x % 8));
      break;
    }
    case Kind::Bits1:
      std::memset(out, 0, (w + 7) / 8);
      for (size_t x = 0; x < w; ++x)
        if (pix[x] & 1) out[x / 8] |= uint8_t(0x80 >> (x % 8));
      break;
    case Kind::Bits2:
      std::memset(out, 0, (w + 3) / 4);
      for (size_t x = 0; x < w; ++x) out[x / 4] |= uint8_t((pix[x] & 3) << (6 - 2 * (x % 4)));
      break;
  }
}

// True when the pixel rectangle lies wholly inside the image's viewport (cut to the page).
bool on_page(const RtImage* im, double x1, double y1, double x2, double y2) {
  ClipRect b = drawing_box(im);
  return x1 >= b.x1 && y1 >= b.y1 && x2 <= b.x2 && y2 <= b.y2 && x1 <= x2 && y1 <= y2;
}

}  // namespace

int64_t graphics_block_bytes(int32_t width, int32_t height, int32_t image, int32_t passed) {
  if (error_pending()) return 0;
  const RtImage* im = image_arg(image, passed);
  if (!im) return 0;
  if (im->is_text || width < 1 || height < 1) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  return 4 + int64_t(row_bytes(kind_of(im), size_t(width))) * height;
}

void GET_GRAPHICS(float x1, float y1, float x2, float y2, RtArray* array, int32_t index,
                  int32_t element_size, int32_t flags) {
  if (error_pending()) return;
  RtImage* im = read_page;
  if (!im) return;
  if (im->is_text || !im->pixels) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  float ax = (flags & GET_STEP_FIRST) ? im->gfx_x + x1 : x1;
  float ay = (flags & GET_STEP_FIRST) ? im->gfx_y + y1 : y1;
  float bx = (flags & GET_STEP_SECOND) ? ax + x2 : x2;
  float by = (flags & GET_STEP_SECOND) ? ay + y2 : y2;
  double px1, py1, px2, py2;
  if (!map_user_point(im, ax, ay, &px1, &py1) || !map_user_point(im, bx, by, &px2, &py2))
    return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  if (px1 > px2) std::swap(px1, px2);
  if (py1 > py2) std::swap(py1, py2);
  if (!on_page(im, px1, py1, px2, py2)) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  Kind k = kind_of(im);
  size_t w = size_t(px2 - px1) + 1, h = size_t(py2 - py1) + 1;
  if (width_word(k, int64_t(w)) > 0xFFFF) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  size_t available = 0;
  uint8_t* out = array_bytes(array, index, element_size, &available);
  if (!out) return;
  size_t rb = row_bytes(k, w);
  if (available < 4 || (available - 4) / rb < h) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  im->gfx_x = bx;
  im->gfx_y = by;
  uint16_t header[2] = {uint16_t(width_word(k, int64_t(w))), uint16_t(h)};
  std::memcpy(out, header, 4);
  size_t bpp = im->bytes_per_pixel;
  uint8_t* pix = row_buffer(row_a, w * bpp);
  for (size_t r = 0; r < h; ++r) {
    const uint8_t* src = im->pixels + ((size_t(py1) + r) * im->width + size_t(px1)) * bpp;
    surface_read(pix, src, w * bpp);
    encode_row(k, pix, w, out + 4 + r * rb);
  }
}

void PUT_GRAPHICS(float x, float y, RtArray* array, int32_t index, int32_t element_size,
                  int32_t action, int32_t flags) {
  if (error_pending()) return;
  RtImage* im = pixel_write_page();
  if (!im || !im->pixels) return;
  if (action < PUT_XOR || action > PUT_OR) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  size_t available = 0;
  const uint8_t* block = array_bytes(array, index, element_size, &available);
  if (!block) return;
  if (available < 4) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  uint16_t header[2];
  std::memcpy(header, block, 4);
  Kind k = kind_of(im);
  size_t w = size_t(width_from_word(k, header[0])), h = header[1];
  if (w == 0 || h == 0) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  size_t rb = row_bytes(k, w);
  if ((available - 4) / rb < h) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  move_pen(im, x, y, (flags & PUT_STEP) ? 1 : 0);
  double px, py;
  if (!map_user_point(im, im->gfx_x, im->gfx_y, &px, &py) ||
      !on_page(im, px, py, px + double(w) - 1, py + double(h) - 1))
    return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  block += 4;
  size_t x0 = size_t(px), y0 = size_t(py);
  if (k == Kind::Rgba) {
    uint32_t* row = reinterpret_cast<uint32_t*>(row_buffer(row_a, 4 * w));
    for (size_t r = 0; r < h; ++r) {
      std::memcpy(row, block + r * rb, 4 * w);
      uint32_t* dst = reinterpret_cast<uint32_t*>(im->pixels) + (y0 + r) * im->width + x0;
      if (action == PUT_PSET || action == PUT_PRESET) {
        if (action == PUT_PRESET)
          for (size_t i = 0; i < w; ++i) row[i] ^= 0x00FFFFFFu;
        if (im->blend_off) {
          apply_row(reinterpret_cast<uint8_t*>(dst), reinterpret_cast<uint8_t*>(row), 4 * w, Store{});
        } else {
          for (size_t i = 0; i < w; ++i) image_store(dst[i], blend_pixel(row[i], image_load(dst[i])));
        }
      } else {
        apply_action(reinterpret_cast<uint8_t*>(dst), 0, reinterpret_cast<uint8_t*>(row), 0, 4 * w, 1, action);
      }
    }
    return;
  }
  uint8_t* dst = im->pixels + y0 * im->width + x0;
  if (k == Kind::Bytes && action != PUT_PRESET) {
    apply_action(dst, im->width, block, rb, w, h, action);
    return;
  }
  // Blocks in bits or planes are turned into pixel bytes once and kept with a copy of their
  // bytes: a program that PUTs one sprite again and again pays for the decoding once.
  size_t size = rb * h;
  if (decoded.kind != k || decoded.w != w || decoded.h != h || decoded.raw.size() != size ||
      std::memcmp(decoded.raw.data(), block, size) != 0) {
    decoded.kind = k;
    decoded.w = w;
    decoded.h = h;
    decoded.raw.assign(block, block + size);
    decoded.pixels.resize(w * h + 8);
    uint8_t* row = row_buffer(row_b, w + 8);
    for (size_t r = 0; r < h; ++r) {
      if (k == Kind::Bytes) std::memcpy(row, block + r * rb, w);
      else decode_row(k, block + r * rb, w, row);
      std::memcpy(decoded.pixels.data() + r * w, row, w);
    }
  }
  const uint8_t* values = decoded.pixels.data();
  if (action == PUT_PRESET) {
    uint8_t* flipped = row_buffer(row_a, w * h);
    uint8_t mask = uint8_t(im->color_mask);
    for (size_t i = 0; i < w * h; ++i) flipped[i] = uint8_t(~values[i] & mask);
    values = flipped;
  }
  apply_action(dst, im->width, values, w, w, h, action);
}
