// String operations: concatenation, comparisons, LEFT$/RIGHT$/MID$ and the MID$
// statement, INSTR, case change, trimming, SPACE$/STRING$/CHR$, ASC, LEN, LSET and RSET.
// Results are temps; a reusable temp argument (a temp in the main pool that nothing else
// refers to) is edited in place and handed back instead of copied.
#include <cstring>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "strings/string_pools.h"

namespace {

// A read-only temp of length zero, the result each operation gives once an error is already
// pending, so callers still get a string they can free.
RtString* empty_temp() { return string_literal_len(nullptr, 0); }

// Only a temp with none of these flags may have its text pointer, length or bytes changed in
// place; any other string must be copied before an edit.
bool reusable(const RtString* s) {
  return s->is_temp && !s->is_fixed && !s->is_readonly && !s->in_low_memory;
}

void free_if_temp(RtString* s) {
  if (s->is_temp) string_free(s);
}

// A new temp with n bytes of s starting at offset; s is freed if it is a temp. The new
// string is made first, since making it may move s's bytes.
inline __attribute__((always_inline)) RtString* copy_part(RtString* s, int32_t offset, int32_t n) {
  RtString* r = new_main_string(uint32_t(n), 1);
  move_bytes(r->text, s->text + offset, size_t(n));
  // The argument is freed only after its bytes are copied out, and only when it is a temp.
  free_if_temp(s);
  return r;
}

// The cut [offset, offset + n) of s, in place for a reusable temp, else as a copy.
inline __attribute__((always_inline)) RtString* substring(RtString* s, int32_t offset, int32_t n) {
  // Asking for the whole string gives the argument itself, temp or not, with no copy.
  if (offset == 0 && n == s->len) return s;
  if (reusable(s)) {
    // Trimming a reusable temp moves only its text pointer and length; no bytes are copied.
    s->text += offset;
    s->len = n;
    return s;
  }
  return copy_part(s, offset, n);
}

// Byte order: first differing byte decides, a proper prefix is the smaller.
int compare(const RtString* a, const RtString* b) {
  // Only the common length goes to memcmp, so "AB" against "ABC" compares two bytes, finds them
  // equal, and the shorter string is the smaller (-1).
  int32_t n = a->len < b->len ? a->len : b->len;
  int c = n ? std::memcmp(a->text, b->text, size_t(n)) : 0;
  if (c) return c;
  return a->len < b->len ? -1 : a->len > b->len ? 1 : 0;
}

// BASIC truth values: -1 for true, 0 for false, so the bitwise ~ in string_not_equal turns -1 into
// 0 and 0 into -1.
int32_t truth(bool b) { return b ? -1 : 0; }

RtString* change_case(RtString* s, uint8_t from, uint8_t to) {
  if (error_pending()) return empty_temp();
  if (s->len == 0) return s;
  // Bytes in the 26-byte run from 'from' shift by to - from, e.g. 'c' (99) becomes 99 - 97 + 65 =
  // 67, 'C'; every other byte stays as it is.
  auto convert = [&](uint8_t c) { return c >= from && c <= from + 25 ? uint8_t(c - from + to) : c; };
  if (reusable(s)) {
    for (int32_t i = 0; i < s->len; i++) s->text[i] = convert(s->text[i]);
    return s;
  }
  // A string that is not reusable is copied only if some byte changes; when none does, the
  // argument comes back unchanged.
  int32_t first = 0;
  while (first < s->len && convert(s->text[first]) == s->text[first]) first++;
  if (first == s->len) return s;
  RtString* r = new_main_string(uint32_t(s->len), 1);
  for (int32_t i = 0; i < s->len; i++) r->text[i] = convert(s->text[i]);
  free_if_temp(s);
  return r;
}

// The file-layer hook may be unset, so it is called only when both the binding and the hook exist.
void field_updated(RtString* target) {
  if (target->field_binding && string_field_update) string_field_update(target);
}

}  // namespace

RtString* string_concat(RtString* a, RtString* b) {
  if (error_pending()) return empty_temp();
  // An empty operand gives back the other operand itself; the empty one is not freed here.
  if (b->len == 0) return a;
  if (a->len == 0) return b;
  int64_t total = int64_t(a->len) + b->len;
  if (total > INT32_MAX) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return empty_temp();
  }
  RtString* r = new_main_string(uint32_t(total), 1);
  move_bytes(r->text, a->text, size_t(a->len));
  move_bytes(r->text + a->len, b->text, size_t(b->len));
  free_if_temp(a);
  // For A$ + A$ the same temp is passed twice and must be freed only once.
  if (b != a) free_if_temp(b);
  return r;
}

int32_t string_equal(RtString* a, RtString* b) {
  if (error_pending()) return 0;
  return truth(a->len == b->len && same_bytes(a->text, b->text, size_t(a->len)));
}
int32_t string_not_equal(RtString* a, RtString* b) {
  if (error_pending()) return 0;
  return ~string_equal(a, b);
}
int32_t string_less(RtString* a, RtString* b) {
  return error_pending() ? 0 : truth(compare(a, b) < 0);
}
int32_t string_greater(RtString* a, RtString* b) {
  return error_pending() ? 0 : truth(compare(a, b) > 0);
}
int32_t string_less_equal(RtString* a, RtString* b) {
  return error_pending() ? 0 : truth(compare(a, b) <= 0);
}
int32_t string_greater_equal(RtString* a, RtString* b) {
  return error_pending() ? 0 : truth(compare(a, b) >= 0);
}

RtString* string_left(RtString* s, int32_t n) {
  if (error_pending()) return empty_temp();
  if (n < 0) n = 0;
  if (n > s->len) n = s->len;
  return substring(s, 0, n);
}

RtString* string_right(RtString* s, int32_t n) {
  if (error_pending()) return empty_temp();
  if (n < 0) n = 0;
  if (n > s->len) n = s->len;
  return substring(s, s->len - n, n);
}

RtString* string_mid(RtString* s, int32_t start_arg, int32_t length_arg, uint8_t length_given) {
  if (error_pending()) return empty_temp();
  // Positions are widened to 64 bits so start + length cannot overflow.
  int64_t start = start_arg, length;
  if (length_given) {
    length = length_arg;
    // Positions before 1 use up part of the length: MID$("HELLO", -1, 4) gives length 4 - 2 = 2
    // from position 1, "HE".
    if (start <= 0) {
      length -= 1 - start;
      start = 1;
    }
    if (length <= 0 || start > s->len) return substring(s, 0, 0);
    // MID$("HELLO", 4, 10): 4 + 10 - 1 = 13 passes 5, so length becomes 5 - 4 + 1 = 2, giving
    // "LO".
    if (start + length - 1 > s->len) length = s->len - start + 1;
  } else {
    if (start <= 0) start = 1;
    if (start > s->len) return substring(s, 0, 0);
    length = s->len - start + 1;
  }
  return substring(s, int32_t(start - 1), int32_t(length));
}

void string_mid_assign(RtString* target, int32_t start_arg, int32_t length_arg,
                       RtString* replacement, uint8_t length_given) {
  if (error_pending()) return;
  if (target == empty_string || target->is_readonly) return;
  // A start at or below 0 also skips that many replacement bytes; the target's length never
  // changes.
  int64_t start = start_arg, length = length_given ? length_arg : replacement->len, skip = 0;
  if (start <= 0) {
    skip = 1 - start;
    length -= skip;
    start = 1;
  }
  if (length <= 0 || start > target->len) return;
  // Clipped to the room left in the target and the replacement bytes left: "HELLO" from 4 with
  // "XYZ" gives length 2, "HELXY".
  if (length > target->len - start + 1) length = target->len - start + 1;
  if (length > replacement->len - skip) length = replacement->len - skip;
  if (length <= 0) return;
  uint8_t* to = target->text + (start - 1);
  const uint8_t* from = replacement->text + skip;
  // memmove because the replacement may overlap the target; equal addresses mean the bytes are
  // already in place.
  if (to != from) std::memmove(to, from, size_t(length));
  field_updated(target);
}

int32_t string_instr(int32_t start, RtString* text, RtString* pattern, uint8_t start_given) {
  if (error_pending()) return 0;
  if (!start_given) start = 1;
  if (text->len == 0) return 0;
  // A start at or below 0 finds nothing for an empty pattern, otherwise searching starts at 1.
  if (start <= 0) {
    if (pattern->len == 0) return 0;
    start = 1;
  }
  if (start > text->len) return 0;
  // An empty pattern matches at the start itself, e.g. INSTR(3, "ABC", "") = 3.
  if (pattern->len == 0) return start;
  if (int64_t(start) + pattern->len - 1 > text->len) return 0;
  const uint8_t* p = text->text + (start - 1);
  const uint8_t* last = text->text + (text->len - pattern->len);  // last candidate start
  uint8_t first = pattern->text[0];
  while (p <= last) {
    // memchr looks only for the pattern's first byte among candidate starts, then memcmp checks
    // the rest: "ABAB" for "AB" from 2 finds offset 2 and returns 3.
    p = static_cast<const uint8_t*>(std::memchr(p, first, size_t(last - p) + 1));
    if (!p) return 0;
    if (!std::memcmp(p, pattern->text, size_t(pattern->len))) return int32_t(p - text->text) + 1;
    p++;
  }
  return 0;
}

RtString* string_upper(RtString* s) { return change_case(s, 'a', 'A'); }
RtString* string_lower(RtString* s) { return change_case(s, 'A', 'a'); }

RtString* string_ltrim(RtString* s) {
  if (error_pending()) return empty_temp();
  int32_t i = 0;
  while (i < s->len && s->text[i] == ' ') i++;
  return substring(s, i, s->len - i);
}

RtString* string_rtrim(RtString* s) {
  if (error_pending()) return empty_temp();
  int32_t n = s->len;
  while (n > 0 && s->text[n - 1] == ' ') n--;
  return substring(s, 0, n);
}

RtString* string_fill(int32_t n, uint8_t byte) {
  if (error_pending()) return empty_temp();
  // A negative count gives an empty string.
  if (n < 0) n = 0;
  RtString* r = new_main_string(uint32_t(n), 1);
  if (n) std::memset(r->text, byte, size_t(n));
  return r;
}

RtString* string_space(int32_t n) { return string_fill(n, ' '); }

RtString* string_chr(int32_t code) {
  if (error_pending()) return empty_temp();
  if (code < 0 || code > 255) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return empty_temp();
  }
  return string_fill(1, uint8_t(code));
}

int32_t string_asc(RtString* s) {
  if (error_pending()) return 0;
  if (s->len == 0) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  return s->text[0];
}

int32_t string_asc_at(RtString* s, int32_t position) {
  if (error_pending()) return 0;
  // Positions are 1-based and must lie within the string, else error.
  if (position < 1 || position > s->len) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  return s->text[position - 1];
}

int32_t string_len(RtString* s) { return error_pending() ? 0 : s->len; }

void string_lset(RtString* target, RtString* value) {
  if (error_pending() || target->is_readonly || target == value) return;
  // LSET keeps the target's length: a shorter value is padded with spaces on the right ("AB" into
  // 5 bytes gives "AB   "), a longer one is cut.
  size_t n = size_t(value->len < target->len ? value->len : target->len);
  std::memmove(target->text, value->text, n);
  std::memset(target->text + n, ' ', size_t(target->len) - n);
  field_updated(target);
}

void string_rset(RtString* target, RtString* value) {
  if (error_pending() || target->is_readonly || target == value) return;
  // RSET pads on the left ("AB" into 5 bytes gives "   AB"); a longer value keeps its leftmost
  // bytes, as many as the target holds.
  if (value->len < target->len) {
    size_t pad = size_t(target->len - value->len);
    // The bytes move before the padding is written, so a value overlapping the target's left part
    // is read before being overwritten.
    std::memmove(target->text + pad, value->text, size_t(value->len));
    std::memset(target->text, ' ', pad);
  } else {
    std::memmove(target->text, value->text, size_t(target->len));
  }
  field_updated(target);
}
