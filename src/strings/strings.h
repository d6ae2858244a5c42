// The string engine: descriptors, the main pool, the low-memory string segment, the temp
// list and every string operation of the dialect (concatenation, comparisons, LEFT$, MID$,
// INSTR, case and trimming, LSET/RSET, ...).
//
// Every string value is an RtString descriptor; operations take and return pointers to
// descriptors. Results are temp strings (on the temp list, released by the statement's
// string_cleanup) unless an operation hands an argument back unchanged. The engine runs on
// the program thread only; it holds no lock.
//
// Numbers as text (STR$) are in strings/number_text.h, numbers packed into strings
// (MKI$/CVI and relatives) in strings/packed.h.
#pragma once
#include <cstddef>
#include <cstdint>

// The fields are ordered so that a descriptor packs into 48 bytes with its four flags side
// by side (the statement cycle reads them together).
struct RtString {
  uint8_t* text;                   // first byte; not NUL-terminated
  int32_t len;                     // number of bytes, >= 0
  uint32_t list_index;             // position in the main list or the low list
  uint32_t temp_index;             // position on the temp list; 0 = not on it
  uint8_t in_low_memory;           // 1: bytes live in the low-memory string segment
  uint8_t is_temp;                 // 1: on the temp list, released by the cleanup
  uint8_t is_fixed;                // 1: fixed length over memory someone else owns
  uint8_t is_readonly;             // 1: bytes must not be written or taken over
  uint8_t* low_descriptor;         // the 4-byte descriptor inside the segment, or null
  void* field_binding;             // non-null while bound to a file record buffer
  uint16_t low_descriptor_offset;  // offset of that descriptor within the segment
};

// ---- Start-up ---------------------------------------------------------------------------

// Allocates the descriptor block, the free-descriptor stack, the three lists and the main
// pool (main_pool_size bytes), sets up the low-memory string segment (its top 8 bytes
// zeroed and reserved) and creates the three start-up strings. Calling it again discards
// every string and starts afresh (tests use a small pool this way).
void strings_startup(uint32_t main_pool_size = 1048576);

// The start-up strings: the permanent empty low-memory string, the permanent one-space
// low-memory string and the 20-byte main-pool string of the machine-code emulator.
extern RtString* empty_string;
extern RtString* one_space_string;
extern RtString* emulator_string;

// ---- Creation and release ---------------------------------------------------------------

RtString* string_new(uint32_t length, uint8_t temp);       // main pool, contents undefined
RtString* string_new_low(uint32_t length, uint8_t temp);   // low-memory segment
RtString* string_literal(const char* text);                // read-only temp, no copy
RtString* string_literal_len(const void* text, int32_t length);
RtString* string_new_fixed(void* address, int32_t length, uint8_t temp);
void string_make_temp(RtString* s);  // a permanent string goes on the temp list
void string_free(RtString* s);

// The assignment statement: dest takes source's value (source is consumed if it is a temp).
RtString* string_assign(RtString* dest, RtString* source);

// Convenience: a new temp string holding a copy of the given bytes.
RtString* string_from_bytes(const void* bytes, int32_t length);

// ---- The temp-string protocol -----------------------------------------------------------

// The temp list's next free index: a procedure reads it once on entry as its mark.
uint32_t string_mark();
// Releases every temp at temp-list index >= mark; returns value unchanged.
int32_t string_cleanup(uint32_t mark, int32_t value);

// The low-memory segment's descriptor top: saved when a SUB or FUNCTION starts and
// restored when it ends, which releases the low descriptors made inside it.
uint32_t string_low_top();
void string_restore_low_top(uint32_t low_top);

// The file layer's hooks for strings bound to a record buffer (FIELD): unbind is called by
// string_free before the string goes; update by LSET/RSET after they changed the bytes.
extern void (*string_field_unbind)(RtString* s);
extern void (*string_field_update)(RtString* s);

// ---- Pool maintenance (called by the engine itself; exposed for tests) -------------------

[[gnu::cold]] void main_pool_make_room(uint32_t extra);
[[gnu::cold]] void low_pool_compact(uint32_t extra);

// ---- Operations -------------------------------------------------------------------------
// "consumes" = temp arguments are freed by the operation; otherwise they are left to the
// statement's cleanup. All return at once (empty temp / 0) while an error is pending.

RtString* string_concat(RtString* a, RtString* b);  // a + b; consumes (unless one is empty)

// Comparisons: -1 true, 0 false; bytes compared unsigned; do not consume.
int32_t string_equal(RtString* a, RtString* b);
int32_t string_not_equal(RtString* a, RtString* b);
int32_t string_less(RtString* a, RtString* b);
int32_t string_greater(RtString* a, RtString* b);
int32_t string_less_equal(RtString* a, RtString* b);
int32_t string_greater_equal(RtString* a, RtString* b);

RtString* string_left(RtString* s, int32_t n);    // LEFT$; consumes
RtString* string_right(RtString* s, int32_t n);   // RIGHT$; consumes
RtString* string_mid(RtString* s, int32_t start, int32_t length, uint8_t length_given);  // MID$
// The MID$ statement: MID$(target, start[, length]) = replacement. Does not consume.
void string_mid_assign(RtString* target, int32_t start, int32_t length, RtString* replacement,
                       uint8_t length_given);
// INSTR([start,] text, pattern): 1-based position or 0. Does not consume.
int32_t string_instr(int32_t start, RtString* text, RtString* pattern, uint8_t start_given);

RtString* string_upper(RtString* s);  // UCASE$; consumes
RtString* string_lower(RtString* s);  // LCASE$; consumes
RtString* string_ltrim(RtString* s);  // LTRIM$; consumes
RtString* string_rtrim(RtString* s);  // RTRIM$; consumes

RtString* string_space(int32_t n);               // SPACE$
RtString* string_fill(int32_t n, uint8_t byte);  // STRING$
RtString* string_chr(int32_t code);              // CHR$ (error 5 outside 0-255)

int32_t string_asc(RtString* s);                    // ASC(s) (error 5 when empty)
int32_t string_asc_at(RtString* s, int32_t position);  // ASC(s, position)
int32_t string_len(RtString* s);                    // LEN

void string_lset(RtString* target, RtString* value);  // LSET; does not consume
void string_rset(RtString* target, RtString* value);  // RSET; does not consume
