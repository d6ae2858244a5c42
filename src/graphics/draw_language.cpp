// The DRAW language: a pen moved over the write page by one-letter commands, with numbers
// that may be literals or references to variables in the low-memory data segment, and X
// running another string held in a variable (a bounded stack of suspended strings, never
// recursion). The strings are outside input: every malformed command ends in error 5 and
// every value that cannot be carried in error 6, before anything is drawn with it.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/lowmem.h"
#include "graphics/graphics.h"
#include "graphics/graphics_internal.h"
#include "strings/strings.h"

namespace {

constexpr size_t DATA_SEGMENT = 0x500;  // the low-memory string segment
constexpr int32_t X_DEPTH = 8192;       // suspended strings at most
constexpr double DEGREES = 0.0174532925199433;

// Bytes read with bounds: any position at or past len reads as the end.
struct Source {
  const uint8_t* text;
  int32_t len;
  int32_t pos;
};

struct Pen {
  RtImage* im;
  double x, y;        // page pixels
  uint32_t colour;
  double aspect, inv;
  double ux, uy, rx, ry;  // the U and R vectors (M's relative form turns with them)
  double vx[8], vy[8];    // U D L R E F G H
  bool blank, stay;   // B and N
};

enum class Num { ok, missing, bad, overflow };

struct Interpreter {
  Pen pen;
  Source cur;
  Source stack[X_DEPTH];
  int32_t depth;
};

double mode_aspect(int32_t mode) {
  switch (mode) {
    case 1: case 7: case 13: return 0.8333333333333334;
    case 2: case 8: return 0.4166666666666667;
    case 9: case 10: return 0.7291666666666666;
    default: return 1.0;
  }
}

void build_vectors(Pen& p, double angle) {
  double vx[4] = {0, p.aspect, p.aspect, p.aspect}, vy[4] = {-1, 0, -1, 1};
  if (angle != 0) {
    double t = angle * DEGREES, c = std::cos(t), s = std::sin(t);
    for (int i = 0; i < 4; ++i) {
      double x = vx[i], y = vy[i];
      vx[i] = x * c + y * s;
      vy[i] = y * c - x * s;
    }
  }
  p.ux = vx[0]; p.uy = vy[0];
  p.rx = vx[1]; p.ry = vy[1];
  // U, D = -U, L = -R, R, E, F, G = -E, H = -F.
  static constexpr int base[8] = {0, 0, 1, 1, 2, 3, 2, 3};
  static constexpr double sign[8] = {1, -1, -1, 1, 1, 1, -1, -1};
  for (int k = 0; k < 8; ++k) {
    p.vx[k] = sign[k] * vx[base[k]];
    p.vy[k] = sign[k] * vy[base[k]];
  }
}

// The vector of a move letter (upper case): 0-7 for U D L R E F G H, -1 for other bytes.
constexpr struct MoveTable {
  int8_t index[256];
  constexpr MoveTable() : index{} {
    for (int i = 0; i < 256; ++i) index[i] = -1;
    const char letters[] = "UDLREFGH";
    for (int k = 0; k < 8; ++k) index[uint8_t(letters[k])] = int8_t(k);
  }
} move_table;

inline int peek(const Source& s) { return s.pos < s.len ? s.text[s.pos] : -1; }

inline void skip_blanks(Source& s) {
  while (s.pos < s.len && (s.text[s.pos] == ' ' || s.text[s.pos] == '\t')) ++s.pos;
}

// A value of the given type code at offset of the data segment; false for a code that is
// not a number (the string code 3 included).
bool read_variable(int code, uint16_t offset, double* out) {
  const uint8_t* p = low_memory + DATA_SEGMENT + offset;  // at most 10 bytes past 0xFFFF
  auto get = [p](auto v) {
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  switch (code) {
    case 1: *out = get(int8_t()); return true;
    case 129: *out = get(uint8_t()); return true;
    case 2: *out = get(int16_t()); return true;
    case 130: *out = get(uint16_t()); return true;
    case 20: *out = get(int32_t()); return true;
    case 148: *out = get(uint32_t()); return true;
    case 5: *out = double(get(int64_t())); return true;
    case 133: *out = double(get(uint64_t())); return true;
    case 4: *out = get(float()); return true;
    case 8: *out = get(double()); return true;
    case 6: {
      long double v = 0;
      std::memcpy(&v, p, 10);
      *out = double(v);
      return true;
    }
    default: return false;
  }
}

// A variable reference's three bytes (type code, offset) at the source position.
bool take_reference(Source& s, int* code, uint16_t* offset) {
  if (s.len - s.pos < 3) return false;
  *code = s.text[s.pos];
  *offset = uint16_t(s.text[s.pos + 1] | (s.text[s.pos + 2] << 8));
  s.pos += 3;
  return true;
}

// The number after a command letter.
Num read_number(Source& s, double* out) {
  skip_blanks(s);
  if (peek(s) == '=') {
    ++s.pos;
    int code;
    uint16_t offset;
    if (!take_reference(s, &code, &offset) || !read_variable(code, offset, out)) return Num::bad;
    return std::isfinite(*out) ? Num::ok : Num::overflow;
  }
  bool negative = false, sign = false, point = false, digits = false;
  int c = peek(s);
  if (c == '+' || c == '-') {
    negative = c == '-';
    sign = true;
    ++s.pos;
  }
  // Whole numbers of up to 18 digits, the usual case, are gathered as integers.
  int64_t whole = 0;
  int32_t count = 0;
  while (s.pos < s.len && count < 18) {
    c = s.text[s.pos];
    if (c < '0' || c > '9') break;
    whole = whole * 10 + (c - '0');
    ++count;
    ++s.pos;
  }
  double v = double(whole), unit = 1;
  digits = count > 0;
  for (;;) {
    c = peek(s);
    if (c >= '0' && c <= '9') {
      digits = true;
      if (point) {
        unit /= 10;
        v += (c - '0') * unit;
      } else {
        v = v * 10 + (c - '0');
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    ++s.pos;
  }
  if (!digits) return sign || point ? Num::bad : Num::missing;
  if (!std::isfinite(v)) return Num::overflow;
  *out = negative ? -v : v;
  return Num::ok;
}

// A number that must be there; raises 5 (missing or malformed) or 6 and returns false.
bool required_number(Source& s, double* out) {
  Num n = read_number(s, out);
  if (n == Num::ok) return true;
  raise_error(n == Num::overflow ? ERR_OVERFLOW : ERR_ILLEGAL_FUNCTION_CALL);
  return false;
}

// A whole number carried as a 32-bit colour (a negative value stands for its bits).
bool whole_colour(double v, uint32_t* out) {
  if (v != std::floor(v)) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return false;
  }
  if (v < -2147483648.0 || v > 4294967295.0) {
    raise_error(ERR_OVERFLOW);
    return false;
  }
  *out = uint32_t(int64_t(v));
  return true;
}

// Skips blanks, then requires a comma.
bool comma(Source& s) {
  skip_blanks(s);
  if (peek(s) != ',') {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return false;
  }
  ++s.pos;
  return true;
}

// The nearest whole number, ties to even (the rounding of the current mode, which is to
// nearest): adding and taking away 1.5 x 2^52 drops the fraction. Cheaper than the library
// call, which saves and restores the floating-point state each time.
inline double nearest(double v) {
  constexpr double magic = 6755399441055744.0;
  if (!(std::fabs(v) < 2251799813685248.0)) return v;  // already whole (or not finite)
  return (v + magic) - magic;  // not folded: floating-point sums are never reassociated
}

// Moves the pen to (tx, ty), drawing unless B.
bool move(Pen& p, double tx, double ty) {
  if (!(std::fabs(tx) <= FLT_MAX) || !(std::fabs(ty) <= FLT_MAX)) {
    raise_error(ERR_OVERFLOW);  // the pen must stay a graphics cursor
    return false;
  }
  if (!p.blank)
    line_pixels(nearest(p.x), nearest(p.y), nearest(tx), nearest(ty), p.colour);
  if (!p.stay) {
    p.x = tx;
    p.y = ty;
  }
  p.blank = p.stay = false;
  return true;
}

// The pen position in user coordinates.
void to_user(const Pen& p, float* ux, float* uy) {
  const RtImage* im = p.im;
  double x = p.x, y = p.y;
  if (im->view_state != 0) {
    x -= im->view_offset_x;
    y -= im->view_offset_y;
  }
  if (im->view_state == 2) {
    x = (x - im->scale_offset_x) / im->scale_x;
    y = (y - im->scale_offset_y) / im->scale_y;
  }
  *ux = float(std::fmin(std::fmax(x, -FLT_MAX), FLT_MAX));
  *uy = float(std::fmin(std::fmax(y, -FLT_MAX), FLT_MAX));
}

// A move along vector k (U D L R E F G H) by the number that follows, 1 without one.
inline bool step(Interpreter& in, int k) {
  Pen& p = in.pen;
  double n = 1;
  Num r = read_number(in.cur, &n);
  if (r == Num::missing) n = 1;
  else if (r != Num::ok)
    return raise_error(r == Num::overflow ? ERR_OVERFLOW : ERR_ILLEGAL_FUNCTION_CALL), false;
  double dx = p.vx[k] * n * p.inv, dy = p.vy[k] * n, scale = p.im->draw_scale;
  return move(p, p.x + dx * scale, p.y + dy * scale);
}

// Any other command at the source position; false after an error.
bool command(Interpreter& in, int letter) {
  Pen& p = in.pen;
  Source& s = in.cur;
  RtImage* im = p.im;
  double n = 0;
  switch (letter) {
    case 'M': {
      skip_blanks(s);
      int c = peek(s);
      bool relative = c == '+' || c == '-';
      double x, y;
      if (!required_number(s, &x) || !comma(s) || !required_number(s, &y)) return false;
      if (!relative) return move(p, x, y);
      double dx = x * p.inv * p.rx - y * p.inv * p.ux, dy = x * p.ry - y * p.uy;
      return move(p, p.x + dx * im->draw_scale, p.y + dy * im->draw_scale);
    }
    case 'B': p.blank = true; return true;
    case 'N': p.stay = true; return true;
    case 'A': {
      if (!required_number(s, &n)) return false;
      if (n != 0 && n != 1 && n != 2 && n != 3)
        return raise_error(ERR_ILLEGAL_FUNCTION_CALL), false;
      im->draw_angle = n * 90;
      build_vectors(p, im->draw_angle);
      return true;
    }
    case 'T': {
      int c = peek(s);
      if (c != 'A' && c != 'a') return raise_error(ERR_ILLEGAL_FUNCTION_CALL), false;
      ++s.pos;
      if (!required_number(s, &n)) return false;
      im->draw_angle = n;
      build_vectors(p, n);
      return true;
    }
    case 'C': {
      uint32_t colour;
      if (!required_number(s, &n) || !whole_colour(n, &colour)) return false;
      p.colour = colour;
      im->draw_color = colour;
      return true;
    }
    case 'S': {
      if (!required_number(s, &n)) return false;
      if (n < 0) return raise_error(ERR_ILLEGAL_FUNCTION_CALL), false;
      im->draw_scale = n / 4;
      return true;
    }
    case 'P': {
      double f, b;
      uint32_t fill, border;
      if (!required_number(s, &f) || !whole_colour(f, &fill) || !comma(s) ||
          !required_number(s, &b) || !whole_colour(b, &border))
        return false;
      float ux, uy;
      to_user(p, &ux, &uy);
      PAINT(ux, uy, fill, border, PAINT_FILL | PAINT_BORDER);
      p.colour = fill;
      return !error_pending();
    }
    case 'X': {
      int code;
      uint16_t offset;
      if (!take_reference(s, &code, &offset) || code != 3)
        return raise_error(ERR_ILLEGAL_FUNCTION_CALL), false;
      if (in.depth >= X_DEPTH) return raise_error(ERR_OVERFLOW), false;
      const uint8_t* d = low_memory + DATA_SEGMENT + offset;  // length u16, offset u16
      uint16_t len = uint16_t(d[0] | (d[1] << 8)), at = uint16_t(d[2] | (d[3] << 8));
      in.stack[in.depth++] = s;
      in.cur = Source{low_memory + DATA_SEGMENT + at, len, 0};
      return true;
    }
    default:
      raise_error(ERR_ILLEGAL_FUNCTION_CALL);
      return false;
  }
}

Interpreter interpreter;  // the X stack is large; DRAW never re-enters itself

}  // namespace

void DRAW(RtString* commands) {
  if (error_pending()) return;
  RtImage* im = pixel_write_page();
  if (!im || !commands) return;
  Interpreter& in = interpreter;
  Pen& p = in.pen;
  p = Pen{};
  p.im = im;
  map_user_exact(im, im->gfx_x, im->gfx_y, &p.x, &p.y);
  p.colour = im->draw_color;
  p.aspect = mode_aspect(im->mode);
  p.inv = 1 / p.aspect;
  build_vectors(p, im->draw_angle);
  in.cur = Source{commands->text, commands->len, 0};
  in.depth = 0;
  for (;;) {
    Source& s = in.cur;
    if (s.pos >= s.len) {
      if (in.depth == 0) break;
      in.cur = in.stack[--in.depth];
      continue;
    }
    int c = s.text[s.pos++];
    if (c == ' ' || c == '\t' || c == ';') continue;
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    // Moves, the bulk of most strings, are told apart without a jump through the switch.
    int k = move_table.index[c];
    if (!(k >= 0 ? step(in, k) : command(in, c))) return;
  }
  to_user(p, &im->gfx_x, &im->gfx_y);
}

RtString* variable_reference(int32_t type, int32_t offset) {
  if (error_pending()) return string_literal("");
  switch (type) {
    case 1: case 129: case 2: case 130: case 20: case 148: case 5: case 133:
    case 4: case 8: case 6: case 3:
      break;
    default:
      raise_error(ERR_ILLEGAL_FUNCTION_CALL);
      return string_literal("");
  }
  if (offset < 0 || offset > 0xFFFF) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return string_literal("");
  }
  uint8_t bytes[3] = {uint8_t(type), uint8_t(offset), uint8_t(offset >> 8)};
  return string_from_bytes(bytes, 3);
}
