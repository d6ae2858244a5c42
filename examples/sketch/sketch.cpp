// The sketch example's main module: a house under a sun, a tree, a rainbow and a star,
// drawn in SCREEN 12 inside a framed viewport with its own window coordinates (y up), with
// lines, boxes, circles, arcs, flood fills and DRAW strings, and labelled with text at
// graphics points. It then waits for a key and ends.
//
// As a BASIC program:
//   10 SCREEN 12
//   20 VIEW (20, 20)-(619, 459), 1, 15
//   30 WINDOW (0, 0)-(300, 220)
//   40 LINE (0, 0)-(300, 40), 2, BF
//   50 CIRCLE (250, 185), 18, 14
//   60 PAINT (250, 185), 14, 14
//   70 LINE (40, 40)-(120, 100), 6, B
//   80 PAINT (80, 70), 4, 6
//   90 LINE (70, 40)-(90, 75), 0, BF
//  100 LINE (50, 80)-(62, 92), 15, B, &HCCCC
//  110 LINE (98, 80)-(110, 92), 15, B, &HCCCC
//  120 PSET (40, 100), 12
//  130 DRAW "C12 E80 F80 L160 BM+80,-10 P12,12"
//  140 CIRCLE (200, 90), 22, 2, , , 1.6
//  150 PAINT (200, 90), 10, 2
//  160 LINE (196, 40)-(204, 56), 6, BF
//  170 CIRCLE (150, 120), 60, 13, 0, 3.14159
//  180 CIRCLE (150, 120), 54, 11, 0, 3.14159
//  190 CIRCLE (30, 185), 14, 14, -.6, -5.7
//  200 ray$ = "NU10NR10ND10NL10"
//  210 arm$ = "R24"
//  220 PSET (140, 190), 15
//  230 DRAW "C15 X" + VARPTR$(ray$) + "BM+60,+10 TA0 X" + VARPTR$(arm$) + "TA144 X" +
//          VARPTR$(arm$) + "TA288 X" + VARPTR$(arm$) + "TA72 X" + VARPTR$(arm$) +
//          "TA216 X" + VARPTR$(arm$)
//  240 DRAW "TA0 S8 BM500,280 C14 M+10,-4 M+10,+4 M-10,+4 M-10,-4 BM+10,+0 P14,14"
//  250 text "HOME" at the graphics point (68, 128)
//  260 text "SUN" at (236, 165)
//  270 text "press a key" at (110, 20)
//  280 DO: LOOP WHILE INKEY$ = ""
//  290 END
#include "sketch.h"

#include "graphics/graphics.h"
#include "run/program.h"
#include "run/statements.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "strings/strings.h"

void sketch_main() {
  const uint32_t mark = string_mark();
  RtString* ray = string_new_low(0, 0);  // ray$
  RtString* arm = string_new_low(0, 0);  // arm$

  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  statement_end(10);
  VIEW(20, 20, 619, 459, 1, 15, VIEW_COORDS | VIEW_FILL | VIEW_BORDER);
  statement_end(20);
  WINDOW(0, 0, 300, 220, WINDOW_COORDS);
  statement_end(30);
  LINE(0, 0, 300, 40, 2, LINE_FILLED_BOX, 0, LINE_FIRST_POINT | LINE_COLOUR);
  statement_end(40);
  CIRCLE(250, 185, 18, 14, 0, 0, 0, CIRCLE_COLOUR);
  statement_end(50);
  PAINT(250, 185, 14, 14, PAINT_FILL | PAINT_BORDER);
  statement_end(60);
  LINE(40, 40, 120, 100, 6, LINE_BOX, 0, LINE_FIRST_POINT | LINE_COLOUR);
  statement_end(70);
  PAINT(80, 70, 4, 6, PAINT_FILL | PAINT_BORDER);
  statement_end(80);
  LINE(70, 40, 90, 75, 0, LINE_FILLED_BOX, 0, LINE_FIRST_POINT | LINE_COLOUR);
  statement_end(90);
  LINE(50, 80, 62, 92, 15, LINE_BOX, 0xCCCC, LINE_FIRST_POINT | LINE_COLOUR | LINE_STYLE);
  statement_end(100);
  LINE(98, 80, 110, 92, 15, LINE_BOX, 0xCCCC, LINE_FIRST_POINT | LINE_COLOUR | LINE_STYLE);
  statement_end(110);
  PSET(40, 100, 12, PSET_COLOUR);
  statement_end(120);
  DRAW(literal("C12 E80 F80 L160 BM+80,-10 P12,12"));
  statement_end_temps(mark, 130);
  CIRCLE(200, 90, 22, 2, 0, 0, 1.6, CIRCLE_COLOUR | CIRCLE_ASPECT);
  statement_end(140);
  PAINT(200, 90, 10, 2, PAINT_FILL | PAINT_BORDER);
  statement_end(150);
  LINE(196, 40, 204, 56, 6, LINE_FILLED_BOX, 0, LINE_FIRST_POINT | LINE_COLOUR);
  statement_end(160);
  CIRCLE(150, 120, 60, 13, 0, 3.14159, 0, CIRCLE_COLOUR | CIRCLE_START | CIRCLE_END);
  statement_end(170);
  CIRCLE(150, 120, 54, 11, 0, 3.14159, 0, CIRCLE_COLOUR | CIRCLE_START | CIRCLE_END);
  statement_end(180);
  CIRCLE(30, 185, 14, 14, -.6, -5.7, 0, CIRCLE_COLOUR | CIRCLE_START | CIRCLE_END);
  statement_end(190);
  string_assign(ray, literal("NU10NR10ND10NL10"));
  statement_end_temps(mark, 200);
  string_assign(arm, literal("R24"));
  statement_end_temps(mark, 210);
  PSET(140, 190, 15, PSET_COLOUR);
  statement_end(220);
  {
    // The star: five sides, each turned on by 144 degrees, one sub-string each.
    RtString* r = variable_reference(VAR_STRING, ray->low_descriptor_offset);
    RtString* a = variable_reference(VAR_STRING, arm->low_descriptor_offset);
    RtString* s = string_concat(literal("C15 X"), r);
    s = string_concat(s, literal("BM+60,+10 TA0 X"));
    s = string_concat(s, a);
    for (const char* turn : {"TA144 X", "TA288 X", "TA72 X", "TA216 X"}) {
      s = string_concat(s, string_literal(turn));
      s = string_concat(s, variable_reference(VAR_STRING, arm->low_descriptor_offset));
    }
    DRAW(s);
  }
  statement_end_temps(mark, 230);
  DRAW(literal("TA0 S8 BM500,280 C14 M+10,-4 M+10,+4 M-10,+4 M-10,-4 BM+10,+0 P14,14"));
  statement_end_temps(mark, 240);
  print_at_point(68, 128, literal("HOME"), 0, 0);
  statement_end_temps(mark, 250);
  print_at_point(236, 165, literal("SUN"), 0, 0);
  statement_end_temps(mark, 260);
  print_at_point(110, 20, literal("press a key"), 0, 0);
  statement_end_temps(mark, 270);
  wait_key(mark, 280);
  statement_end_temps(mark, 280);
  program_end();
}
