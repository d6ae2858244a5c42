// The operations behind the forms of translated programs (run/basic_program.h).
#include "run/basic_program.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "frame/events.h"
#include "frame/lowmem.h"
#include "platform/platform_process.h"

int32_t array_default_base = 0;

// Floating-point exceptions are routed to division_by_zero through the platform's handler.
void module_entry() { platform_install_fpe_handler(division_by_zero); }

int16_t* var_integer() {
  // Two bytes from the variable block, aligned to two; an INTEGER variable starts at 0.
  auto* v = static_cast<int16_t*>(var_alloc_aligned(2, 2));
  *v = 0;
  return v;
}

RtString* string_local_fixed(int32_t n) {
  // The bytes come from the variable block, so they go with the scope; assignment pads
  // and cuts to the length.
  void* bytes = var_alloc(size_t(n));
  // A fixed string of n bytes starts as n spaces.
  std::memset(bytes, ' ', size_t(n));
  return string_new_fixed(bytes, n, 0);
}

RtString* string_static_fixed(int32_t n) {
  // The bytes come from the heap rather than the variable block, so the string does not go with a
  // scope.
  void* bytes = std::malloc(size_t(n));
  if (!bytes) critical_error(ERR_CRITICAL_OUT_OF_MEMORY);
  std::memset(bytes, ' ', size_t(n));
  return string_new_fixed(bytes, n, 0);
}

int16_t to_integer(double value) {
  // Written with ! so that NaN, which fails every comparison, also raises overflow. The half-unit
  // margins accept any value that rounds into -32768..32767: 32767.4 is taken, 32767.5 overflows.
  if (!(value >= -32768.5 && value < 32767.5)) {
    raise_error(ERR_OVERFLOW);
    return 0;
  }
  return int16_t(round_to_int32(value));
}

int32_t to_long(double value) {
  // The same check as to_integer, with the half-unit margins around the 32-bit range; NaN
  // overflows here too.
  if (!(value >= -2147483648.5 && value < 2147483647.5)) {
    raise_error(ERR_OVERFLOW);
    return 0;
  }
  return round_to_int32(value);
}

float to_single(double value) {
  // Only finite values beyond the largest float overflow; infinities and NaN are converted as they
  // are.
  if (std::isfinite(value) && std::fabs(value) > 3.4028234663852886e38) {
    raise_error(ERR_OVERFLOW);
    return 0;
  }
  return float(value);
}

int16_t integer_divide(int16_t a, int16_t b) {
  // raise_error returns to its caller, so a zero divisor still needs a value to hand back: 0.
  if (b == 0) raise_error(ERR_DIVISION_BY_ZERO);
  if (b == 0) return 0;
  return integer_result(a / b);
}
int32_t long_divide(int32_t a, int32_t b) {
  if (b == 0) raise_error(ERR_DIVISION_BY_ZERO);
  if (b == 0) return 0;
  return long_result(int64_t(a) / b);
}
int16_t integer_mod(int16_t a, int16_t b) {
  if (b == 0) raise_error(ERR_DIVISION_BY_ZERO);
  if (b == 0) return 0;
  // The remainder takes the sign of a, as C++ does: -7 MOD 2 is -1. In int, -32768 MOD -1 is
  // simply 0.
  return int16_t(a % b);
}
int32_t long_mod(int32_t a, int32_t b) {
  if (b == 0) raise_error(ERR_DIVISION_BY_ZERO);
  if (b == 0) return 0;
  // Widened to 64 bits, INT32_MIN MOD -1 gives 0.
  return int32_t(int64_t(a) % b);
}

namespace {
template <class T>
T checked_power(T a, T b) {
  // A negative base with a fractional exponent has no real result, so it is an illegal function
  // call rather than NaN.
  if (a < 0 && b != std::floor(b)) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  T r = std::pow(a, b);
  if (std::isinf(r)) {
    // An infinite result from a zero base means zero to a negative power (0 ^ -1); any other
    // infinity, such as 10 ^ 400 in double, is an overflow.
    raise_error(a == 0 ? ERR_DIVISION_BY_ZERO : ERR_OVERFLOW);
    return 0;
  }
  return r;
}
template <class T>
T checked_sqr(T v) {
  if (v < 0) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  return std::sqrt(v);
}
template <class T>
T checked_log(T v) {
  // !(v > 0) rejects zero, negatives and NaN alike.
  if (!(v > 0)) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return 0;
  }
  return std::log(v);
}
template <class T>
T checked_exp(T v) {
  // Only overflow is an error: exp(1000) raises it, while a result that underflows to 0 is
  // returned as it is.
  T r = std::exp(v);
  if (std::isinf(r)) {
    raise_error(ERR_OVERFLOW);
    return 0;
  }
  return r;
}
}  // namespace

// The float overloads compute in float, so their overflow is judged at float range: 1e20 ^ 2
// overflows here but not as double.
float power(float a, float b) { return checked_power(a, b); }
double power(double a, double b) { return checked_power(a, b); }
float basic_sqr(float v) { return checked_sqr(v); }
double basic_sqr(double v) { return checked_sqr(v); }
float basic_log(float v) { return checked_log(v); }
double basic_log(double v) { return checked_log(v); }
float basic_exp(float v) { return checked_exp(v); }
double basic_exp(double v) { return checked_exp(v); }

int32_t on_selector(int32_t n) {
  // The value comes back even when it is out of range; the error is then pending for the caller.
  if (n < 0 || n > 255) raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  return n;
}

namespace {
RtString* with_space(RtString* text) { return string_concat(text, one_space_string); }
}  // namespace

RtString* number_item(int32_t v) { return with_space(number_text_int(v)); }
RtString* number_item(float v) { return with_space(number_text_single(v)); }
RtString* number_item(double v) { return with_space(number_text_double(v)); }

// The code is rounded by to_long, so 65.4 fills with byte 65; an overflow in to_long leaves an
// error pending and the result empty.
RtString* string_of(int32_t n, double code) {
  int32_t c = to_long(code);
  if (error_pending()) return string_from_bytes("", 0);
  if (c < 0 || c > 255) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return string_from_bytes("", 0);
  }
  return string_fill(n, uint8_t(c));
}

RtString* string_of(int32_t n, RtString* text) {
  int32_t c = string_asc(text);
  // The fill byte is whatever string_asc returns, narrowed to 8 bits.
  return string_fill(n, uint8_t(c));
}

double string_value(RtString* s) {
  if (error_pending()) return 0;
  // Leading blanks, then a number in the dialect's notation (D exponents, &H, &O); what
  // follows the number is ignored, and no number gives 0.
  std::string text;
  for (int32_t i = 0; i < s->len; i++) {
    char c = char(s->text[i]);
    if (c == ' ' || c == '\t' || c == '\n') continue;  // blanks anywhere are skipped
    text += c;
  }
  // &H and &O: strtoull reads digits up to the first one it cannot take. "&H" alone gives 0, and
  // "&X1" has no base and falls through to the decimal scan, which finds no digits.
  if (text.size() > 1 && text[0] == '&') {
    char kind = char(std::toupper(static_cast<unsigned char>(text[1])));
    int base = kind == 'H' ? 16 : kind == 'O' ? 8 : 0;
    if (base) {
      uint64_t v = std::strtoull(text.c_str() + 2, nullptr, base);
      // Up to 0xFFFF the value is read as a 16-bit signed number, beyond it as 32-bit: "&HFFFF"
      // gives -1, "&H10000" gives 65536, "&HFFFFFFFF" gives -1.
      return v <= 0xFFFF ? double(int16_t(uint16_t(v))) : double(int32_t(uint32_t(v)));
    }
  }
  // D exponents become E for strtod: "1.5D3" is read as 1500.
  for (char& c : text)
    if (c == 'd' || c == 'D') c = 'E';
  // Only decimal forms: strtod would also read hexadecimal floats, infinities and NaN.
  size_t end = 0;
  // The scan finds the longest decimal prefix: optional sign, digits, optional fraction, then an
  // exponent only if a digit follows its sign, so "12E" and "12E+" both stop after 12.
  if (end < text.size() && (text[end] == '+' || text[end] == '-')) end++;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) end++;
  if (end < text.size() && text[end] == '.') {
    end++;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) end++;
  }
  if (end < text.size() && (text[end] == 'E' || text[end] == 'e')) {
    size_t e = end + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) e++;
    if (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e]))) {
      end = e;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) end++;
    }
  }
  // An empty or sign-only prefix gives 0; an exponent too large, as in "1E999", gives infinity and
  // raises overflow.
  double v = std::strtod(text.substr(0, end).c_str(), nullptr);
  if (std::isinf(v)) {
    raise_error(ERR_OVERFLOW);
    return 0;
  }
  return v;
}

namespace {
RtString* text_of(const char* text) { return string_from_bytes(text, int32_t(std::strlen(text))); }
}  // namespace

RtString* hex_text(int32_t v) {
  char buf[16];
  // A negative value is shown as its 32-bit pattern: -1 gives "FFFFFFFF". The buffer holds the
  // longest output, eleven octal digits.
  std::snprintf(buf, sizeof buf, "%X", uint32_t(v));
  return text_of(buf);
}

RtString* octal_text(int32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%o", uint32_t(v));
  return text_of(buf);
}

RtString* date_text() {
  note_outside_read();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[40];
  // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900; the text is month-day-year
  // from local time.
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  return text_of(buf);
}

RtString* time_text() {
  note_outside_read();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[16];
  // Hours run 00 to 23, in local time.
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text_of(buf);
}

void string_swap(RtString* a, RtString* b) {
  if (error_pending()) return;
  // The swap goes through a third string; each assignment pads or cuts to its target, so two fixed
  // strings of different lengths keep their own lengths.
  RtString* hold = string_new(0, 0);
  string_assign(hold, a);
  string_assign(a, b);
  string_assign(b, hold);
  string_free(hold);
}

RtString* own_argument(RtString* s) {
  // A string that is not a temp (or is fixed) and is not read-only is handed on as it is; any
  // other string is copied so the callee has one it may change. release_argument frees only such a
  // copy.
  if ((!s->is_temp || s->is_fixed) && !s->is_readonly) return s;
  RtString* copy = string_new(0, 0);
  string_assign(copy, s);
  return copy;
}

void release_argument(RtString* owned, RtString* given) {
  if (owned != given) string_free(owned);
}

RtString* string_result(RtString* s) {
  if (s->is_temp) return s;
  // A temp is returned as it is; any other string goes through string_concat with an empty string,
  // and that result is returned in its place.
  return string_concat(s, string_from_bytes("", 0));
}

void print_tab(int32_t column) {
  if (error_pending()) return;
  // TAB below 1 counts as 1. From column 20, TAB(10) ends the line and prints 9 spaces; from
  // column 5 it prints 5 spaces; at column 10 it prints nothing.
  if (column < 1) column = 1;
  int32_t now = POS(0);
  if (now > column) {
    print_line_end();
    now = 1;
  }
  if (column > now) print_text(string_space(column - now), 0);
}

void print_spc(int32_t count) {
  if (error_pending()) return;
  // SPC of zero or a negative count prints nothing.
  if (count > 0) print_text(string_space(count), 0);
}

// ---- Arrays ----

namespace {

RtArray* persistent_array(int32_t count, int32_t element_size) {
  // Both blocks come zeroed from calloc and belong to the array itself; array_erase frees them for
  // a persistent array.
  RtArray* a = static_cast<RtArray*>(std::calloc(1, sizeof(RtArray)));
  void* data = std::calloc(size_t(count), size_t(element_size));
  if (!a || !data) critical_error(ERR_CRITICAL_OUT_OF_MEMORY);
  a->data = data;
  a->mem_lock = lock_new();
  a->mem_lock->lock_type = LOCK_ARRAY;
  a->lower_bound = 0;
  a->count = count;
  a->stride = 1;
  a->flags = 3;
  return a;
}

void make_array(BasicArray& a, int32_t dimensions, va_list bounds) {
  // Bounds arrive as pairs, lower then upper, one pair per dimension; DIM a(5 TO 4) gives a count
  // of 0 and is out of range.
  if (dimensions < 1 || dimensions > 8) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return;
  }
  int64_t total = 1;
  int32_t lower[8], count[8];
  for (int32_t d = 0; d < dimensions; d++) {
    lower[d] = va_arg(bounds, int32_t);
    int32_t upper = va_arg(bounds, int32_t);
    count[d] = upper - lower[d] + 1;
    if (count[d] < 1) {
      raise_error(ERR_SUBSCRIPT_OUT_OF_RANGE);
      return;
    }
    total *= count[d];
    // The cap keeps total times an element of up to 8 bytes (a string slot is 8) within 32 bits.
    // DIM a(0 TO 999, 0 TO 999) gives 1000000 elements.
    if (total > INT32_MAX / 8) {
      raise_error(ERR_OUT_OF_MEMORY);
      return;
    }
  }
  // An error already pending leaves a untouched.
  if (error_pending()) return;
  // The bytes of all STRING * n elements lie in one block, so their total must fit in 32 bits too.
  if (a.strings && total * a.fixed_length > INT32_MAX) {
    raise_error(ERR_OUT_OF_MEMORY);
    return;
  }
  // A STATIC array outlives the procedure's scope, so it lives outside the variable block.
  int32_t size = a.strings ? 8 : a.element_size;
  RtArray* storage = a.persistent ? persistent_array(int32_t(total), size) : array_new(0, int32_t(total - 1), size);
  if (a.strings) {
    // Every element a permanent string; STRING * n elements each a fixed string over its n
    // bytes of one block beside the slots.
    storage->flags = 0;
    RtString** slots = static_cast<RtString**>(storage->data);
    size_t n = size_t(a.fixed_length);
    uint8_t* bytes = nullptr;
    if (n) {
      // Element i's bytes start at i * n: with n = 10, element 3 begins at byte 30. array_erase
      // finds the block again through element 0.
      bytes = static_cast<uint8_t*>(a.persistent ? std::malloc(size_t(total) * n) : var_alloc(size_t(total) * n));
      if (!bytes) critical_error(ERR_CRITICAL_OUT_OF_MEMORY);
      std::memset(bytes, ' ', size_t(total) * n);
    }
    for (int64_t i = 0; i < total; i++)
      slots[i] = n ? string_new_fixed(bytes + size_t(i) * n, a.fixed_length, 0) : string_new(0, 0);
    storage->flags = 3;
  }
  // a is changed only once storage exists, so every early return above leaves it undimensioned.
  a.storage = storage;
  a.dimensions = dimensions;
  for (int32_t d = 0; d < dimensions; d++) {
    a.lower[d] = lower[d];
    a.count[d] = count[d];
  }
}

}  // namespace

void array_dim(BasicArray& a, int32_t dimensions, ...) {
  if (error_pending()) return;
  if (a.storage) {
    // A second DIM of a dimensioned array is a duplicate definition.
    raise_error(ERR_DUPLICATE_DEFINITION);
    return;
  }
  va_list bounds;
  va_start(bounds, dimensions);
  make_array(a, dimensions, bounds);
  va_end(bounds);
}

void array_dim_static(BasicArray& a, int32_t dimensions, ...) {
  // A STATIC array already dimensioned is left as it is, so its DIM, run again on later calls,
  // keeps the contents.
  if (error_pending() || a.storage) return;
  a.persistent = true;
  va_list bounds;
  va_start(bounds, dimensions);
  make_array(a, dimensions, bounds);
  va_end(bounds);
}

void array_redim(BasicArray& a, int32_t dimensions, ...) {
  if (error_pending()) return;
  // The old storage goes first; if the new bounds fail, the array is left undimensioned.
  array_erase(a);
  va_list bounds;
  va_start(bounds, dimensions);
  make_array(a, dimensions, bounds);
  va_end(bounds);
}

void array_erase(BasicArray& a) {
  if (error_pending() || !a.storage) return;
  RtArray* storage = a.storage;
  // A STATIC array's memory is its own: the slots, and the bytes of STRING * n elements
  // (the first element's bytes begin that block).
  void* fixed_bytes = a.persistent && a.fixed_length ? static_cast<RtString**>(storage->data)[0]->text : nullptr;
  if (a.strings) {
    string_array_free(storage);
  } else {
    lock_release(storage->mem_lock);
  }
  if (a.persistent) {
    std::free(fixed_bytes);
    std::free(storage->data);
    std::free(storage);
  }
  a.storage = nullptr;
  a.dimensions = 0;
}

int32_t array_lbound(const BasicArray& a, int32_t dimension) {
  if (error_pending()) return 0;
  if (!a.storage || dimension < 1 || dimension > a.dimensions) {
    raise_error(ERR_SUBSCRIPT_OUT_OF_RANGE);
    return 0;
  }
  return a.lower[dimension - 1];
}

int32_t array_ubound(const BasicArray& a, int32_t dimension) {
  if (error_pending()) return 0;
  if (!a.storage || dimension < 1 || dimension > a.dimensions) {
    raise_error(ERR_SUBSCRIPT_OUT_OF_RANGE);
    return 0;
  }
  // With lower bound 1 and count 10, UBOUND is 10.
  return a.lower[dimension - 1] + a.count[dimension - 1] - 1;
}

int32_t array_index(BasicArray& a, int32_t count, const int32_t* indices) {
  if (error_pending()) return -1;
  if (!a.storage) {
    // Used before any DIM: 0 (or the OPTION BASE) TO 10 in each dimension.
    int32_t b = array_default_base;
    switch (count) {
      case 1: array_dim(a, 1, b, 10); break;
      case 2: array_dim(a, 2, b, 10, b, 10); break;
      case 3: array_dim(a, 3, b, 10, b, 10, b, 10); break;
      default: raise_error(ERR_SUBSCRIPT_OUT_OF_RANGE); return -1;
    }
    if (error_pending()) return -1;
  }
  if (count != a.dimensions) {
    raise_error(ERR_SUBSCRIPT_OUT_OF_RANGE);
    return -1;
  }
  int64_t flat = 0;
  for (int32_t d = 0; d < count; d++) {
    int32_t offset = indices[d] - a.lower[d];
    // As unsigned, an index below the lower bound wraps to a large offset and fails the same test
    // as one above the upper bound.
    if (uint32_t(offset) >= uint32_t(a.count[d])) {
      raise_error(ERR_SUBSCRIPT_OUT_OF_RANGE);
      return -1;
    }
    // The last subscript varies fastest. For DIM a(1 TO 3, 0 TO 4), a(2, 3) gives offsets 1 and 3,
    // and flat 1 * 5 + 3 = 8.
    flat = flat * a.count[d] + offset;
  }
  return int32_t(flat);
}

void* array_slot(BasicArray& a, int32_t count, const int32_t* indices, int32_t size) {
  int32_t i = array_index(a, count, indices);
  if (i < 0) return nullptr;
  // size is the caller's element size in bytes; nullptr means the subscripts failed.
  return static_cast<uint8_t*>(a.storage->data) + int64_t(i) * size;
}

RtString* string_element_at(BasicArray& a, int32_t count, const int32_t* indices) {
  int32_t i = array_index(a, count, indices);
  if (i < 0) {
    // The statement is failing: a fresh temp takes the access and goes with the cleanup.
    return string_new(0, 1);
  }
  return *string_array_element(a.storage, i);
}

RtArray* array_block(BasicArray& a, int32_t count, const int32_t* indices, int32_t* index) {
  if (error_pending()) return nullptr;
  if (a.strings) {
    raise_error(ERR_TYPE_MISMATCH);
    return nullptr;
  }
  int32_t flat = 0;
  // No subscripts means the whole array; an undimensioned one is then dimensioned with one
  // dimension of base TO 10.
  if (count > 0) {
    flat = array_index(a, count, indices);
  } else if (!a.storage) {
    array_dim(a, 1, array_default_base, 10);
  }
  if (flat < 0 || error_pending()) return nullptr;
  *index = a.storage->lower_bound + flat;
  return a.storage;
}

// ---- Records ---------------------------------------------------------------------------------

void record_string_set(char* field, int32_t n, RtString* value, bool right) {
  if (error_pending()) return;
  // The value is cut to n bytes and the rest filled with blanks: with n = 5, "ab" gives "   ab"
  // right-aligned and "ab   " otherwise. memmove allows the value's bytes to overlap the field.
  int32_t len = value->len < n ? value->len : n;
  if (right) {
    std::memset(field, ' ', size_t(n - len));
    std::memmove(field + (n - len), value->text, size_t(len));
  } else {
    std::memmove(field, value->text, size_t(len));
    std::memset(field + len, ' ', size_t(n - len));
  }
}

// ---- Low memory ------------------------------------------------------------------------------

namespace {

constexpr size_t DATA_SEGMENT = 0x500;  // the low-memory string segment
// A byte offset into low_memory; DEF SEG with no argument returns here.
size_t segment_base = DATA_SEGMENT;

// A segment or offset as the dialect takes it: an unsigned 16-bit value, negatives from the top.
bool word_value(int32_t v, uint32_t* out) {
  // Negatives count from the top: -1 and 65535 are both 0xFFFF.
  if (v < -32768 || v > 65535) {
    raise_error(ERR_OVERFLOW);
    return false;
  }
  *out = uint32_t(v) & 0xFFFF;
  return true;
}

// A temp string of n bytes in the data segment for a reference to point at. A compaction
// of the segment slides its strings down, which would leave a reference made earlier in the
// same statement pointing at old bytes: the segment is compacted here, while no earlier
// copy is alive (it sits on the temp list until its statement's cleanup), so that no
// compaction is needed while one is.
uint32_t last_copy_temp = UINT32_MAX;  // temp-list index of the latest copy

RtString* reference_copy(uint32_t n) {
  // Compaction happens only when no earlier copy is still on the temp list, which is the case when
  // the recorded index is at or above the current mark.
  if (last_copy_temp == UINT32_MAX || last_copy_temp >= string_mark()) low_pool_compact(n);
  RtString* copy = string_new_low(n, 1);
  // The newest temp sits just below the mark.
  last_copy_temp = string_mark() - 1;
  return copy;
}

template <class T>
RtString* copy_reference(T v, int32_t type) {
  if (error_pending()) return string_from_bytes("", 0);
  RtString* copy = reference_copy(sizeof v);
  std::memcpy(copy->text, &v, sizeof v);
  // The reference carries the copy's offset from the start of the data segment.
  return variable_reference(type, int32_t(copy->text - (low_memory + DATA_SEGMENT)));
}

}  // namespace

void basic_def_seg(int32_t segment, int32_t passed) {
  if (error_pending()) return;
  uint32_t s;
  // A segment is counted in 16-byte units: DEF SEG = &H40 puts the base at byte 0x400.
  if (!(passed & DEF_SEG_GIVEN)) segment_base = DATA_SEGMENT;
  else if (word_value(segment, &s)) segment_base = size_t(s) * 16;
}

int32_t basic_peek(int32_t offset) {
  uint32_t o;
  if (error_pending() || !word_value(offset, &o)) return 0;
  note_outside_read();  // the tick count and the keyboard's state change on their own
  // The address is the segment base plus an offset of at most 0xFFFF.
  return low_peek(segment_base + o);
}

void basic_poke(int32_t offset, int32_t value) {
  uint32_t o;
  if (error_pending() || !word_value(offset, &o)) return;
  // Only byte values 0 to 255 are stored; anything else is an illegal function call.
  if (value < 0 || value > 255) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  low_memory[segment_base + o] = uint8_t(value);
}

RtString* variable_text(int16_t v) { return copy_reference(v, VAR_INT16); }
RtString* variable_text(int32_t v) { return copy_reference(v, VAR_INT32); }
RtString* variable_text(float v) { return copy_reference(v, VAR_SINGLE); }
RtString* variable_text(double v) { return copy_reference(v, VAR_DOUBLE); }

// A string: its 4-byte descriptor (length, offset) followed by a copy of its bytes.
RtString* variable_text(RtString* v) {
  if (error_pending()) return string_from_bytes("", 0);
  // The length must leave room for the 4-byte descriptor within 16 bits.
  if (v->len > 65535 - 4) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return string_from_bytes("", 0);
  }
  RtString* copy = reference_copy(uint32_t(v->len) + 4);
  uint32_t descriptor = uint32_t(copy->text - (low_memory + DATA_SEGMENT));
  uint32_t bytes = descriptor + 4;
  // Length, then offset, each as two bytes low byte first: a 3-byte string whose descriptor is at
  // 0x100 gives 03 00 04 01.
  copy->text[0] = uint8_t(v->len);
  copy->text[1] = uint8_t(v->len >> 8);
  copy->text[2] = uint8_t(bytes);
  copy->text[3] = uint8_t(bytes >> 8);
  std::memcpy(copy->text + 4, v->text, size_t(v->len));
  return variable_reference(VAR_STRING, int32_t(descriptor));
}

// ---- PRINT USING #n -------------------------------------------------------------------------

void print_using_file(int32_t file_number, RtString* format,
                      std::initializer_list<UsingValue> values, bool line_end) {
  if (error_pending()) return;
  // The formatted text is printed to the file and then freed here; line_end decides whether the
  // line is ended.
  RtString* result = format_using_values(format, values);
  PRINT_FILE(file_number, result, 0, 0, line_end ? 1 : 0);
  string_free(result);
}
