// How the program module puts a PRINT statement together: each item copied into a fresh
// permanent string, fitted, printed without a line end and freed; commas as print zones;
// the statement's final line end as a print of the empty string.
#include "frame/errors.h"
#include "screen/text.h"
#include "strings/strings.h"

void print_item(RtString* item) {
  if (error_pending() || !item) return;
  RtString* copy = string_new(0, 0);
  string_assign(copy, item);
  print_fit(copy);
  print_text(copy, 0);
  string_free(copy);
}

void print_line_end() { print_text(empty_string, 1); }

void print_statement(std::initializer_list<PrintPiece> pieces, bool line_end) {
  for (const PrintPiece& p : pieces) {
    if (p.item) print_item(p.item);
    else print_zone();
  }
  if (line_end) print_line_end();
}

void WRITE_statement(std::initializer_list<WriteItem> items) {
  if (error_pending()) return;
  print_text(write_text(items), 1);
}
