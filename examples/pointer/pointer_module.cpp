// The main module of the pointer example, statements 10 to 190:
//
//   10 CLS
//   20 PRINT "Pointer"
//   30 PRINT "Move the mouse over the window, press its buttons, turn its wheel. Esc ends."
//   40 LOCATE , , 0
//   50 DO
//   60   DO WHILE _MOUSEINPUT
//   70     column& = CINT(_MOUSEX): row& = CINT(_MOUSEY)
//   80     wheel& = wheel& + _MOUSEWHEEL
//   90   LOOP
//  100   LOCATE 4, 1: PRINT "Column:"; column&; "   "
//  110   LOCATE 5, 1: PRINT "Row:   "; row&; "   "
//  120   LOCATE 6, 1: PRINT "Buttons: ";
//  130   IF _MOUSEBUTTON(1) THEN PRINT "left "; ELSE PRINT "     ";
//  140   IF _MOUSEBUTTON(2) THEN PRINT "right "; ELSE PRINT "      ";
//  150   IF _MOUSEBUTTON(3) THEN PRINT "middle" ELSE PRINT "      "
//  160   LOCATE 7, 1: PRINT "Wheel: "; wheel&; "   "
//  170   _LIMIT 30
//  180 LOOP UNTIL INKEY$ = CHR$(27)
//  190 END
//
// It runs on the start-up text screen of 80 columns and 25 rows, so the pointer's position
// is the column and row of the character cell under it.
#include <cstdint>

#include "frame/vars.h"
#include "input/mouse.h"
#include "input/timing.h"
#include "pointer.h"
#include "run/program.h"
#include "run/statements.h"
#include "screen/text.h"
#include "strings/number_text.h"
#include "strings/strings.h"

void pointer_main() {
  const uint32_t mark = string_mark();
  int32_t& column = *var_long();
  int32_t& row = *var_long();
  int32_t& wheel = *var_long();

  CLS(0, 0, 0);
  statement_end(10);
  print_statement({literal("Pointer")}, true);
  statement_end_temps(mark, 20);
  print_statement({literal("Move the mouse over the window, press its buttons, turn its wheel. Esc ends.")}, true);
  statement_end_temps(mark, 30);
  LOCATE(0, 0, 0, 0, 0, LOCATE_CURSOR);
  statement_end(40);
  for (;;) {
    statement_end(50);
    while (if_line(60, mouse_input())) {
      column = round_to_int32(mouse_x());
      row = round_to_int32(mouse_y());
      statement_end(70);
      wheel = wheel + mouse_wheel();
      statement_end(80);
    }
    statement_end(90);
    LOCATE(4, 1, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
    print_statement({literal("Column:"), number_text_int(column), literal("   ")}, true);
    statement_end_temps(mark, 100);
    LOCATE(5, 1, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
    print_statement({literal("Row:   "), number_text_int(row), literal("   ")}, true);
    statement_end_temps(mark, 110);
    LOCATE(6, 1, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
    print_statement({literal("Buttons: ")}, false);
    statement_end_temps(mark, 120);
    if (if_line(130, mouse_button(1)))
      print_statement({literal("left ")}, false);
    else
      print_statement({literal("     ")}, false);
    statement_end_temps(mark, 130);
    if (if_line(140, mouse_button(2)))
      print_statement({literal("right ")}, false);
    else
      print_statement({literal("      ")}, false);
    statement_end_temps(mark, 140);
    if (if_line(150, mouse_button(3)))
      print_statement({literal("middle")}, true);
    else
      print_statement({literal("      ")}, true);
    statement_end_temps(mark, 150);
    LOCATE(7, 1, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
    print_statement({literal("Wheel: "), number_text_int(wheel), literal("   ")}, true);
    statement_end_temps(mark, 160);
    frame_limit(30);
    statement_end(170);
    if (if_line(180, string_cleanup(mark, string_equal(INKEY(), string_chr(27))))) break;
  }
  program_end();
}
