// Text output on the write page: the PRINT engine (cursor, line ends, wrapping, the held
// line end, scrolling of the text view), print zones, drawing one character, and COLOR,
// CLS, LOCATE, VIEW PRINT, POS and CSRLIN.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "strings/write_items.h"

struct RtString;  // strings/strings.h (operations take descriptor pointers)

// The PRINT engine.
void print_text(RtString* text, int32_t newline);  // does not free the text
void print_fit(RtString* text);   // new line first when the item would not fit
void print_zone();                      // the PRINT comma
void new_line();
void draw_char(uint32_t code);          // at the cursor, cursor unchanged
int32_t char_width();

// Control-character interpretation: statement argument 2 turns it off, any other on.
void control_chars(int32_t mode);

// passed says which arguments were given.
enum : int32_t { COLOR_FOREGROUND = 1, COLOR_BACKGROUND = 2, COLOR_BORDER = 4 };
void COLOR(uint32_t foreground, uint32_t background, uint32_t border, int32_t passed);
enum : int32_t { CLS_METHOD = 1, CLS_FILL = 2 };
void CLS(int32_t method, uint32_t fill, int32_t passed);
// passed says which arguments were given (cursor: the cursor-visible flag; start and stop:
// the cursor's scan lines).
enum : int32_t {
  LOCATE_ROW = 1, LOCATE_COLUMN = 2, LOCATE_CURSOR = 4, LOCATE_START = 8, LOCATE_STOP = 16
};
void LOCATE(int32_t row, int32_t column, int32_t cursor, int32_t start, int32_t stop,
            int32_t passed);
// passed 0: the whole page; VIEW_PRINT_LINES: top and bottom given.
constexpr int32_t VIEW_PRINT_LINES = 1;
void VIEW_PRINT(int32_t top, int32_t bottom, int32_t passed);
int32_t POS(int32_t unused);
int32_t CSRLIN();

// ---- How the program module builds a PRINT statement --------------------------------------
//
// A PRINT statement is a list of pieces: string items (numbers are first turned into text),
// print-zone commas between them, and whether it ends with a line end (no trailing ; or ,).
// Each item is copied into a fresh permanent string, fitted (print_fit), printed without a
// line end and freed; a temp item is consumed by the copy. A comma calls print_zone.
struct PrintPiece {
  RtString* item;  // null: a comma (print zone)
  PrintPiece(RtString* s) : item(s) {}
};
constexpr std::nullptr_t PRINT_COMMA = nullptr;

// PRINT a; b, c   ->  print_statement({a, b, PRINT_COMMA, c}, true)
// PRINT a;        ->  print_statement({a}, false)
// PRINT           ->  print_statement({}, true)
void print_statement(std::initializer_list<PrintPiece> pieces, bool line_end);
// The single steps the statement is made of.
void print_item(RtString* item);
void print_line_end();   // print_text of the empty string with the line-end flag

// WRITE a, b$: the items as write_text gives them, then a line end.
//   WRITE a, b$  ->  WRITE_statement({{STR(a), false}, {b, true}})
void WRITE_statement(std::initializer_list<WriteItem> items);
