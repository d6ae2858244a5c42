// The music macro language of PLAY, read whole into tones before any of it plays. Numbers
// may be written out or be references to variables ("=" and the three bytes of a variable
// reference); X runs a string variable given by a reference, with a bounded stack of
// suspended strings instead of recursion, and the total work of one string is bounded too.
#include <cmath>
#include <cstring>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/lowmem.h"
#include "sound/sound_internal.h"

namespace {

constexpr size_t DATA_SEGMENT = 0x500;  // the low-memory string segment

struct Source {
  const uint8_t* text;
  int32_t len;
  int32_t pos;
};

struct Reader {
  Source cur;
  std::vector<Source> stack;
  int64_t bytes = 0;
  int error = 0;
  double clock = 0;  // samples from the start of this string's music (exact, unrounded)
};

int peek(const Source& s) { return s.pos < s.len ? s.text[s.pos] : -1; }

void skip_blanks(Source& s) {
  while (s.pos < s.len && (s.text[s.pos] == ' ' || s.text[s.pos] == '\t')) ++s.pos;
}

bool take_reference(Source& s, int* code, uint16_t* offset) {
  if (s.len - s.pos < 3) return false;
  *code = s.text[s.pos];
  *offset = uint16_t(s.text[s.pos + 1] | (s.text[s.pos + 2] << 8));
  s.pos += 3;
  return true;
}

// A numeric variable of the given type code in the data segment; false for any other code.
bool read_variable(int code, uint16_t offset, double* out) {
  const uint8_t* p = low_memory + DATA_SEGMENT + offset;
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

enum class Num { ok, missing, bad };

// A whole number after a command: digits, or "=" and a variable reference whose value is
// rounded to the nearest whole number.
Num read_number(Source& s, int64_t* out) {
  skip_blanks(s);
  if (peek(s) == '=') {
    ++s.pos;
    int code;
    uint16_t offset;
    double v;
    if (!take_reference(s, &code, &offset) || !read_variable(code, offset, &v)) return Num::bad;
    if (!(std::fabs(v) < 1e9)) return Num::bad;
    *out = int64_t(std::nearbyint(v));
    return Num::ok;
  }
  int64_t v = 0;
  int digits = 0;
  while (peek(s) >= '0' && peek(s) <= '9') {
    if (v < 1000000000) v = v * 10 + (s.text[s.pos] - '0');
    ++digits;
    ++s.pos;
  }
  if (digits == 0) return Num::missing;
  *out = v;
  return Num::ok;
}

// A number that must be there and lie in lo..hi.
bool required(Source& s, int64_t lo, int64_t hi, int32_t* out) {
  int64_t v;
  if (read_number(s, &v) != Num::ok || v < lo || v > hi) return false;
  *out = int32_t(v);
  return true;
}

// Dots after a note or rest: each one makes it half as long again.
double dots(Source& s) {
  double factor = 1;
  while (peek(s) == '.') {
    factor *= 1.5;
    ++s.pos;
  }
  return factor;
}

// Appends one note (freq > 0) or rest of `length` (1 = whole) with the dot factor.
bool add_tone(Reader& r, const MusicState& st, double freq, int32_t length, double factor,
              std::vector<Tone>* out) {
  double total = 240.0 * SAMPLE_RATE / st.tempo / length * factor;
  if (!(total < 4e9)) return false;  // a tone longer than a day: no such music
  if (out->size() >= MUSIC_TONES_LIMIT) {
    r.error = ERR_OUT_OF_MEMORY;
    return false;
  }
  double start = std::round(r.clock);
  double end = std::round(r.clock + total);
  double sound_end = freq > 0 ? std::round(r.clock + total * st.articulation / 8) : start;
  if (end <= start) end = start + 1;  // every tone takes at least a sample
  r.clock += total;
  out->push_back(Tone{float(freq), uint32_t(sound_end - start), uint32_t(end - sound_end)});
  return true;
}

constexpr int8_t semitone_of[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G

// One command starting with letter c (upper case); false on a malformed command (r.error
// says which error when it is not 5).
bool command(Reader& r, int c, MusicState& st, std::vector<Tone>* out) {
  Source& s = r.cur;
  int32_t v;
  switch (c) {
    case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G': {
      int32_t n = st.octave * 12 + semitone_of[c - 'A'] + 1;
      int sharp = peek(s);
      if (sharp == '#' || sharp == '+') ++n, ++s.pos;
      else if (sharp == '-') --n, ++s.pos;
      if (n < 1 || n > 84) return false;
      int64_t len = st.length;
      Num k = read_number(s, &len);
      if (k == Num::bad || len < 1 || len > 64) return false;
      return add_tone(r, st, note_frequency(n), int32_t(len), dots(s), out);
    }
    case 'N':
      if (!required(s, 0, 84, &v)) return false;
      return add_tone(r, st, v == 0 ? 0 : note_frequency(v), st.length, dots(s), out);
    case 'P':
      if (!required(s, 1, 64, &v)) return false;
      return add_tone(r, st, 0, v, dots(s), out);
    case 'O': return required(s, 0, 6, &st.octave);
    case 'L': return required(s, 1, 64, &st.length);
    case 'T': return required(s, 32, 255, &st.tempo);
    case '<':
      if (st.octave > 0) --st.octave;
      return true;
    case '>':
      if (st.octave < 6) ++st.octave;
      return true;
    case 'M': {
      int m = peek(s);
      ++s.pos;
      switch (m) {
        case 'N': case 'n': st.articulation = 7; return true;
        case 'L': case 'l': st.articulation = 8; return true;
        case 'S': case 's': st.articulation = 6; return true;
        case 'F': case 'f': st.background = false; return true;
        case 'B': case 'b': st.background = true; return true;
        default: return false;
      }
    }
    case 'X': {
      int code;
      uint16_t offset;
      if (!take_reference(s, &code, &offset) || code != 3) return false;
      if (int32_t(r.stack.size()) >= X_DEPTH_LIMIT) {
        r.error = ERR_OVERFLOW;
        return false;
      }
      const uint8_t* d = low_memory + DATA_SEGMENT + offset;  // length u16, offset u16
      uint16_t len = uint16_t(d[0] | (d[1] << 8)), at = uint16_t(d[2] | (d[3] << 8));
      r.stack.push_back(s);
      r.cur = Source{low_memory + DATA_SEGMENT + at, len, 0};
      return true;
    }
    default: return false;
  }
}

}  // namespace

double note_frequency(int32_t n) { return 440.0 * std::exp2((n - 46) / 12.0); }

bool music_read(const uint8_t* text, int32_t len, MusicState* state, std::vector<Tone>* out) {
  MusicState st = *state;
  size_t first = out->size();
  Reader r;
  r.cur = Source{text, len, 0};
  for (;;) {
    if (r.cur.pos >= r.cur.len) {
      if (r.stack.empty()) break;
      r.cur = r.stack.back();
      r.stack.pop_back();
      continue;
    }
    if (++r.bytes > MUSIC_BYTES_LIMIT) r.error = ERR_OUT_OF_MEMORY;
    int c = r.cur.text[r.cur.pos++];
    if (c == ' ' || c == '\t' || c == ';') continue;
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    if (r.error != 0 || !command(r, c, st, out)) {
      out->resize(first);
      raise_error(r.error != 0 ? r.error : ERR_ILLEGAL_FUNCTION_CALL);
      return false;
    }
  }
  *state = st;
  return true;
}
