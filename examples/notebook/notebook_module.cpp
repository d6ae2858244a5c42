// The main module of the notebook example, statements 10 to 330:
//
//   10 SCREEN 12
//   20 PRINT "Notebook (an empty line ends)"
//   30 OPEN "notebook.txt" FOR APPEND AS #1: CLOSE #1
//   40 LINE INPUT "> "; entry$
//   50 IF entry$ = "" THEN 90
//   60 OPEN "notebook.txt" FOR APPEND AS #1
//   70 PRINT #1, entry$
//   80 CLOSE #1: GOTO 40
//   90 PRINT "The notebook:"
//  100 OPEN "notebook.txt" FOR INPUT AS #1
//  110 WHILE NOT EOF(1)
//  120   LINE INPUT #1, entry$
//  130   PRINT "  "; entry$
//  140 WEND
//  150 CLOSE #1
//  160 PRINT "Address book (an empty name ends)"
//  170 OPEN "address.dat" FOR RANDOM AS #2 LEN = 40
//  180 FIELD #2, 24 AS name$, 16 AS phone$
//  190 LINE INPUT "Name: "; who$
//  200 IF who$ = "" THEN 250
//  210 LINE INPUT "Phone: "; tel$
//  220 LSET name$ = who$: LSET phone$ = tel$
//  230 PUT #2, LOF(2) \ 40 + 1
//  240 GOTO 190
//  250 PRINT "Addresses:"
//  260 FOR record& = 1 TO LOF(2) \ 40
//  270   GET #2, record&
//  280   PRINT "  "; RTRIM$(name$); " - "; RTRIM$(phone$)
//  290 NEXT record&
//  300 CLOSE #2
//  330 END
#include <cstdint>

#include "files/files.h"
#include "frame/vars.h"
#include "input/line_input.h"
#include "notebook.h"
#include "run/program.h"
#include "run/statements.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "strings/strings.h"

namespace {

// LINE INPUT "prompt"; v$
void line_input_one(uint32_t mark, RtString* prompt, RtString* target, int line) {
  print_statement({prompt}, false);
  input_item(1, TYPE_STRING | TYPE_LINE_INPUT, target);
  line_input(1, 1);
  statement_end_temps(mark, line);
}

}  // namespace

void notebook_main() {
  const uint32_t mark = string_mark();
  RtString* const entry = string_new(0, 0);
  RtString* const name = string_new(0, 0);
  RtString* const phone = string_new(0, 0);
  RtString* const who = string_new(0, 0);
  RtString* const tel = string_new(0, 0);
  int32_t& record = *var_long();
  record = 0;

  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  statement_end(10);
  print_statement({literal("Notebook (an empty line ends)")}, true);
  statement_end_temps(mark, 20);
  OPEN(literal("notebook.txt"), 5, 0, 0, 1, 0, 0);
  CLOSE(1, 1);
  statement_end_temps(mark, 30);

line_40:
  line_input_one(mark, literal("> "), entry, 40);
  if (if_line(50, string_cleanup(mark, string_equal(entry, literal(""))))) goto line_90;
  OPEN(literal("notebook.txt"), 5, 0, 0, 1, 0, 0);
  statement_end_temps(mark, 60);
  PRINT_FILE(1, entry, 0, 0, 1);
  statement_end(70);
  CLOSE(1, 1);
  statement_end(80);
  goto line_40;

line_90:
  print_statement({literal("The notebook:")}, true);
  statement_end_temps(mark, 90);
  OPEN(literal("notebook.txt"), 3, 0, 0, 1, 0, 0);
  statement_end_temps(mark, 100);
  while (if_line(110, EOF_FUNCTION(1) == 0 ? -1 : 0)) {
    LINE_INPUT_FILE(1, entry);
    statement_end(120);
    print_statement({literal("  "), entry}, true);
    statement_end_temps(mark, 130);
  }
  statement_end(140);
  CLOSE(1, 1);
  statement_end(150);

  print_statement({literal("Address book (an empty name ends)")}, true);
  statement_end_temps(mark, 160);
  OPEN(literal("address.dat"), 1, 0, 0, 2, 40, 1);
  statement_end_temps(mark, 170);
  FIELD(2, {{24, name}, {16, phone}});
  statement_end(180);

line_190:
  line_input_one(mark, literal("Name: "), who, 190);
  if (if_line(200, string_cleanup(mark, string_equal(who, literal(""))))) goto line_250;
  line_input_one(mark, literal("Phone: "), tel, 210);
  string_lset(name, who);
  string_lset(phone, tel);
  statement_end(220);
  PUT_RECORD(2, LOF(2) / 40 + 1, 1);
  statement_end(230);
  goto line_190;

line_250:
  print_statement({literal("Addresses:")}, true);
  statement_end_temps(mark, 250);
  for (record = 1; record <= LOF(2) / 40; record++) {
    statement_end(260);
    GET_RECORD(2, record, 1);
    statement_end(270);
    print_statement({literal("  "), string_rtrim(name), literal(" - "), string_rtrim(phone)}, true);
    statement_end_temps(mark, 280);
  }
  statement_end(290);
  CLOSE(2, 1);
  statement_end(300);
  program_end();
}
