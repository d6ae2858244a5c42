// The forms a translated BASIC program's module is written in, beside those of hand-written
// modules (run/statements.h): checked integer arithmetic, the conversions and functions of
// the dialect, arrays of any number of dimensions, and the number items of PRINT.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "display/display.h"
#include "files/files.h"
#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/events.h"
#include "frame/flags.h"
#include "frame/random.h"
#include "frame/timers.h"
#include "frame/type_words.h"
#include "frame/vars.h"
#include "graphics/graphics.h"
#include "host/memory.h"
#include "input/keyboard.h"
#include "input/line_input.h"
#include "input/mouse.h"
#include "input/timing.h"
#include "run/chain.h"
#include "run/program.h"
#include "run/program_module.h"
#include "run/return_points.h"
#include "run/statements.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "screen/using.h"
#include "strings/data.h"
#include "strings/number_text.h"
#include "strings/packed.h"
#include "strings/string_vars.h"
#include "strings/strings.h"

// ---- Module entry and variables ------------------------------------------------------------
// Every entry of the main module: the division-by-zero handler.
void module_entry();
int16_t* var_integer();  // an INTEGER carved from the variable block, 0
// A fixed-length string local of n spaces.
RtString* string_local_fixed(int32_t n);
// A STATIC fixed-length string of n spaces: its bytes stay for the whole run, outside the
// variable block that a procedure's scope gives back.
RtString* string_static_fixed(int32_t n);

// The end of a statement in a program that traps errors: true when the statement's check
// has handed an error to the program's handler (the module then jumps to it).
inline bool statement_end_trapped(int line) {
  statement_end(line);
  return error_trap_taken();
}
inline bool statement_end_temps_trapped(uint32_t mark, int line) {
  string_cleanup(mark, 0);
  return statement_end_trapped(line);
}

// ---- Numbers ---------------------------------------------------------------------------------
inline int16_t truth(bool condition) { return condition ? -1 : 0; }

// Conversions to the integer types: round half to even, Overflow (6) outside the range.
int16_t to_integer(double value);
int32_t to_long(double value);
inline int16_t to_integer(int32_t value) {
  if (value < -32768 || value > 32767) {
    raise_error(ERR_OVERFLOW);
    return 0;
  }
  return int16_t(value);
}
inline int16_t to_integer(int16_t value) { return value; }
inline int32_t to_long(int32_t value) { return value; }
float to_single(double value);  // Overflow beyond the SINGLE range

// INTEGER and LONG arithmetic: Overflow (6) when the result leaves the type.
inline int16_t integer_result(int32_t value) { return to_integer(value); }
inline int32_t long_result(int64_t value) {
  if (value < INT32_MIN || value > INT32_MAX) {
    raise_error(ERR_OVERFLOW);
    return 0;
  }
  return int32_t(value);
}
inline int16_t add_integer(int32_t a, int32_t b) { return integer_result(a + b); }
inline int16_t subtract_integer(int32_t a, int32_t b) { return integer_result(a - b); }
inline int16_t multiply_integer(int32_t a, int32_t b) { return integer_result(a * b); }
inline int32_t add_long(int64_t a, int64_t b) { return long_result(a + b); }
inline int32_t subtract_long(int64_t a, int64_t b) { return long_result(a - b); }
inline int32_t multiply_long(int64_t a, int64_t b) { return long_result(a * b); }
inline int16_t negate(int16_t a) { return integer_result(-int32_t(a)); }
inline int32_t negate(int32_t a) { return long_result(-int64_t(a)); }
inline int16_t basic_not(int16_t a) { return int16_t(~a); }
inline int32_t basic_not(int32_t a) { return ~a; }

// Division by zero is the immediate critical error of the dialect.
inline float divide(float a, float b) {
  if (b == 0) raise_error(ERR_DIVISION_BY_ZERO);
  return a / b;
}
inline double divide(double a, double b) {
  if (b == 0) raise_error(ERR_DIVISION_BY_ZERO);
  return a / b;
}
int16_t integer_divide(int16_t a, int16_t b);
int32_t long_divide(int32_t a, int32_t b);
int16_t integer_mod(int16_t a, int16_t b);
int32_t long_mod(int32_t a, int32_t b);
float power(float a, float b);     // Illegal function call for a negative base and a
double power(double a, double b);  // fractional exponent, Overflow for an infinite result

template <class T> T basic_abs(T v) { return v < 0 ? T(-v) : v; }
inline int16_t basic_abs(int16_t v) { return v < 0 ? negate(v) : v; }
inline int32_t basic_abs(int32_t v) { return v < 0 ? negate(v) : v; }
template <class T> int16_t basic_sgn(T v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
template <class T> T basic_int(T v) { return v; }
inline float basic_int(float v) { return std::floor(v); }
inline double basic_int(double v) { return std::floor(v); }
template <class T> T basic_fix(T v) { return v; }
inline float basic_fix(float v) { return std::trunc(v); }
inline double basic_fix(double v) { return std::trunc(v); }
// The functions of floating arguments: SINGLE for INTEGER, LONG and SINGLE arguments.
float basic_sqr(float v);
double basic_sqr(double v);
float basic_log(float v);
double basic_log(double v);
inline float basic_sin(float v) { return std::sin(v); }
inline double basic_sin(double v) { return std::sin(v); }
inline float basic_cos(float v) { return std::cos(v); }
inline double basic_cos(double v) { return std::cos(v); }
inline float basic_tan(float v) { return std::tan(v); }
inline double basic_tan(double v) { return std::tan(v); }
inline float basic_atn(float v) { return std::atan(v); }
inline double basic_atn(double v) { return std::atan(v); }
float basic_exp(float v);
double basic_exp(double v);
template <class T> float basic_sqr(T v) { return basic_sqr(float(v)); }
template <class T> float basic_log(T v) { return basic_log(float(v)); }
template <class T> float basic_sin(T v) { return basic_sin(float(v)); }
template <class T> float basic_cos(T v) { return basic_cos(float(v)); }
template <class T> float basic_tan(T v) { return basic_tan(float(v)); }
template <class T> float basic_atn(T v) { return basic_atn(float(v)); }
template <class T> float basic_exp(T v) { return basic_exp(float(v)); }

// ON n GOTO/GOSUB: the selector, Illegal function call below 0 or above 255.
int32_t on_selector(int32_t n);

// A value passed where the procedure takes a reference: the copy lives to the statement's end.
template <class T> T& copy_of(T&& value) { return value; }

// ---- Strings -------------------------------------------------------------------------------
// STR$ of each numeric type; the PRINT item of a number is its STR$ text and one space.
inline RtString* number_text(int16_t v) { return number_text_int(v); }
inline RtString* number_text(int32_t v) { return number_text_int(v); }
inline RtString* number_text(float v) { return number_text_single(v); }
inline RtString* number_text(double v) { return number_text_double(v); }
RtString* number_item(int32_t v);
RtString* number_item(float v);
RtString* number_item(double v);
inline RtString* number_item(int16_t v) { return number_item(int32_t(v)); }
RtString* string_of(int32_t n, double code);   // STRING$(n, code)
RtString* string_of(int32_t n, RtString* text);  // STRING$(n, text$): its first character
double string_value(RtString* s);   // VAL
RtString* hex_text(int32_t v);      // HEX$ of a LONG: up to 8 digits
RtString* octal_text(int32_t v);    // OCT$
// An INTEGER gives its 16 bits (HEX$(-1) is "FFFF"); other numbers are rounded to LONG.
inline RtString* hex_text(int16_t v) { return hex_text(int32_t(uint16_t(v))); }
inline RtString* octal_text(int16_t v) { return octal_text(int32_t(uint16_t(v))); }
inline RtString* hex_text(float v) { return hex_text(to_long(v)); }
inline RtString* hex_text(double v) { return hex_text(to_long(v)); }
inline RtString* octal_text(float v) { return octal_text(to_long(v)); }
inline RtString* octal_text(double v) { return octal_text(to_long(v)); }
RtString* date_text();              // DATE$: mm-dd-yyyy
RtString* time_text();              // TIME$: hh:mm:ss
void string_swap(RtString* a, RtString* b);
// A string argument given as a value (a temp) becomes a permanent copy the procedure owns;
// release_argument frees such a copy when the procedure returns. A temp fixed string stands
// for the bytes it lies over (a record's field) and is passed as it is.
RtString* own_argument(RtString* s);
void release_argument(RtString* owned, RtString* given);
RtString* string_result(RtString* s);  // the value of a string DEF FN, as a temp
// TAB(n) and SPC(n) of PRINT.
void print_tab(int32_t column);
void print_spc(int32_t count);

// ---- Arrays --------------------------------------------------------------------------------
// An array of one to eight dimensions: its storage is one RtArray of all elements, the last
// index varying fastest. An array used before any DIM gets 0 (or the OPTION BASE) TO 10 in
// each dimension it is used with.
struct BasicArray {
  bool strings = false;
  int32_t element_size = 8;  // bytes: 2 INTEGER, 4 LONG and SINGLE, 8 DOUBLE and strings
  RtArray* storage = nullptr;
  int32_t dimensions = 0;
  int32_t lower[8] = {};
  int32_t count[8] = {};
  int32_t fixed_length = 0;  // strings: STRING * n elements (0: variable-length)
  bool persistent = false;   // STATIC: the elements live outside the variable block
};
extern int32_t array_default_base;  // OPTION BASE
// DIM a(l1 TO u1, ...): pairs of bounds. Duplicate definition (10) when it exists.
void array_dim(BasicArray& a, int32_t dimensions, ...);
// The DIM of a STATIC array: made on the first run, outside the variable block (the array
// outlives its procedure's scope); later runs leave it as it is.
void array_dim_static(BasicArray& a, int32_t dimensions, ...);
void array_redim(BasicArray& a, int32_t dimensions, ...);
void array_erase(BasicArray& a);
int32_t array_lbound(const BasicArray& a, int32_t dimension);
int32_t array_ubound(const BasicArray& a, int32_t dimension);
// The flat index of an element, or -1 after Subscript out of range (9).
int32_t array_index(BasicArray& a, int32_t count, const int32_t* indices);
void* array_slot(BasicArray& a, int32_t count, const int32_t* indices, int32_t size);

// One index: the usual case, checked here without a call.
template <class T>
inline T& array_element(BasicArray& a, int32_t index) {
  int32_t offset = index - a.lower[0];
  if (a.dimensions == 1 && uint32_t(offset) < uint32_t(a.count[0]))
    return static_cast<T*>(a.storage->data)[offset];
  static T scratch;
  void* slot = array_slot(a, 1, &index, int32_t(sizeof(T)));
  if (!slot) {
    scratch = T{};
    return scratch;
  }
  return *static_cast<T*>(slot);
}
template <class T, class... I>
inline T& array_element(BasicArray& a, I... index) {
  static T scratch;
  const int32_t indices[] = {int32_t(index)...};
  void* slot = array_slot(a, int32_t(sizeof...(I)), indices, int32_t(sizeof(T)));
  if (!slot) {
    scratch = T{};
    return scratch;
  }
  return *static_cast<T*>(slot);
}
RtString* string_element_at(BasicArray& a, int32_t count, const int32_t* indices);
template <class... I>
inline RtString* string_element(BasicArray& a, I... index) {
  const int32_t indices[] = {int32_t(index)...};
  return string_element_at(a, int32_t(sizeof...(I)), indices);
}

// Graphics GET and PUT through an array: the block starts at the element the indices name,
// or at the array's first element when none are given (an array used before any DIM gets
// its 0 TO 10 first). storage is null after an error.
RtArray* array_block(BasicArray& a, int32_t count, const int32_t* indices, int32_t* index);
template <class... I>
inline void GET_GRAPHICS(float x1, float y1, float x2, float y2, int32_t flags, BasicArray& a, I... index) {
  const int32_t indices[] = {0, int32_t(index)...};
  int32_t at = 0;
  if (RtArray* storage = array_block(a, int32_t(sizeof...(I)), indices + 1, &at))
    GET_GRAPHICS(x1, y1, x2, y2, storage, at, a.element_size, flags);
}
template <class... I>
inline void PUT_GRAPHICS(float x, float y, int32_t action, int32_t flags, BasicArray& a, I... index) {
  const int32_t indices[] = {0, int32_t(index)...};
  int32_t at = 0;
  if (RtArray* storage = array_block(a, int32_t(sizeof...(I)), indices + 1, &at))
    PUT_GRAPHICS(x, y, storage, at, a.element_size, action, flags);
}

// ---- Records ---------------------------------------------------------------------------------
// A record (TYPE ... END TYPE) is a packed struct; its STRING * n fields are n bytes.
// Reading such a field gives a temp copy of its bytes; LSET (and assignment) writes a value
// left-justified and padded with spaces, RSET right-justified; longer values are cut.
inline RtString* record_string(const char* field, int32_t n) { return string_from_bytes(field, n); }
void record_string_set(char* field, int32_t n, RtString* value, bool right);
// A STRING * n field that a statement writes in place (INPUT, MID$, SWAP, a SUB's parameter):
// a temp fixed string over the field's bytes, gone with the statement's cleanup.
inline RtString* field_string(char* field, int32_t n) { return string_new_fixed(field, n, 1); }
// A numeric field passed to a SUB or FUNCTION by reference: a packed field binds no C++
// reference, so the callee works on a copy that goes back into the field when the call's
// statement expression ends.
template <class T>
struct FieldReference {
  T value;
  void* where;
  explicit FieldReference(void* field) : where(field) { std::memcpy(&value, field, sizeof(T)); }
  ~FieldReference() { std::memcpy(where, &value, sizeof(T)); }
  T& ref() { return value; }
};

// ---- Low memory: DEF SEG, PEEK, POKE, VARPTR$ --------------------------------------------------
// DEF SEG [= segment]: PEEK and POKE address segment * 16 + offset; without a segment, the
// data segment (the low-memory string segment at 0x500). Segments and offsets are 0-65535,
// or -32768 to -1 for the upper half; anything else is Overflow.
constexpr int32_t DEF_SEG_GIVEN = 1;  // a segment was written after DEF SEG
void basic_def_seg(int32_t segment, int32_t passed);
int32_t basic_peek(int32_t offset);
void basic_poke(int32_t offset, int32_t value);  // a value outside 0-255 is error 5
// VARPTR$(v): the reference DRAW reads a number or an X string through. A translated
// program's variables live outside low memory, so the reference names a temp copy of the
// value in the data segment, made when VARPTR$ runs and kept until the statement ends.
RtString* variable_text(int16_t v);
RtString* variable_text(int32_t v);
RtString* variable_text(float v);
RtString* variable_text(double v);
RtString* variable_text(RtString* v);

// ---- PRINT USING #n -------------------------------------------------------------------------
// The values formatted as PRINT USING formats them, written to the file as PRINT # writes text.
void print_using_file(int32_t file_number, RtString* format,
                      std::initializer_list<UsingValue> values, bool line_end);
