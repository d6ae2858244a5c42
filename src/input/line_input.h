// Line input: INPUT and LINE INPUT. One typed line is read into a list of variables, and the
// text is checked while it is typed: after every key the field being typed is parsed for
// the type of its variable and stored into it at once; a key that would make the field
// invalid is taken back and the line is redrawn without it. What stands on the line is
// therefore always a valid value and Enter simply ends the input.
//
// Program thread only. Keys come from INKEY$; the line is echoed on the write page with the
// text-output operations, and on pixel pages a cursor is drawn while a key is awaited.
#pragma once
#include <cstdint>

#include "frame/type_words.h"

// ---- The variable list ----------------------------------------------------------------------
// Before the call the program module fills entries 1..count (entry 0 is unused):
//   input_types[n]    the type word of variable n (frame/type_words.h)
//   input_targets[n]  the address of its storage, or its RtString for a string variable
//                     (a fixed-length string's descriptor gives its length). The storage
//                     is as many bytes as the type word's size says: an extended float's
//                     is 32 bytes (the slot of var_extended), of which the value fills 10.
// The first entry of LINE INPUT is TYPE_STRING | TYPE_LINE_INPUT.
// Both tables hold at least 16 entries; input_list_reserve makes room for more (it may move
// them, so index them afresh after calling it).
extern int32_t* input_types;
extern void** input_targets;
void input_list_reserve(int32_t count);  // critical error 507 when no room can be made

// Sets entry n (1-based), making room when needed.
void input_item(int32_t n, int32_t type, void* target);

// ---- The statements -------------------------------------------------------------------------
// INPUT / LINE INPUT over entries 1..count (count >= 1). newline 1 moves the cursor to the
// start of the next line at the end (INPUT without a trailing semicolon), 0 leaves it after
// the typed text. The prompt (with any "? ") is printed by the caller beforehand.
//
// Every variable is reset first (0, the empty string, or spaces for a fixed-length string),
// then holds the value of its field as last typed. Returns at once, doing nothing, while an
// error is pending; returns at once without its closing steps when the process shuts down.
// Error 5 for count < 1, a null target, an unknown type word, or a bit-field variable (the
// type word gives no bit position, so such a target cannot be written correctly). Critical
// errors 516 and 517 when the page copies the redraw works from cannot be made.
void line_input(int32_t count, uint8_t newline);

// RANDOMIZE without a seed: prints "Random-number seed (-32768 to 32767)? ", reads one
// INTEGER with line_input (newline 1) and returns it for the random-number generator.
int16_t randomize_seed_input();

// Tests: puts the variable list back to its start-up state.
void line_input_reset();
