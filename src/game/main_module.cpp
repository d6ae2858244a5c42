// The main module of Howl in the Hollow, statements 1 to 232: set-up and introduction, the
// main loop with the location screen, the command interpreter, and the endings.
//
// Every statement is followed by its event check with its line number; a statement that
// made temp strings releases them first. GOSUB pushes the code of its call site on the
// return-point stack and RETURN dispatches over every code.
#include <cstdint>

#include "display/display.h"
#include "frame/flags.h"
#include "frame/vars.h"
#include "game/game.h"
#include "game/module.h"
#include "run/return_points.h"
#include "game/statements.h"
#include "input/timing.h"
#include "run/program.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "strings/strings.h"

namespace {

// The title block above every location: rows of 74 characters (spaces, invisible on the
// black background), the title, the author line and the notice line.
constexpr char TITLE_BLANK[] = "                                                                          ";
// The title rows are padded with leading spaces so that the text sits near the middle of the
// 74-column block; trailing spaces print as blanks on the black background.
constexpr char TITLE_NAME[] = "                             Howl in the Hollow                           ";
constexpr char TITLE_WRITTEN_BY[] = "                                 Written by                               ";
constexpr char TITLE_AUTHOR[] = "                                 Ada Brambly";
constexpr char TITLE_NOTICE[] = "                             (c) 2026 Howl Team";

// exits(index): the element for a SINGLE index, rounded; null when the bounds check failed.
RtString** exits_element(float index) {
  // round_to_int32 rounds ties to even, so a room of 2.5 reads exits(2) and 3.5 reads exits(4). An
  // index outside 1 to 8 raises error 9 and yields null. The error stays pending for the
  // statement's check.
  return string_array_element(main_vars.exits, round_to_int32(index));
}

// exits(index) = text
void set_exits(int32_t index, RtString* text) {
  // The index is already an integer here, so no rounding is done. On a null element the assignment
  // is skipped and the raised error is left for the statement's check.
  RtString** element = string_array_element(main_vars.exits, index);
  if (element) string_assign(*element, text);
}

// INSTR(exits(room), word): the read-only search of the compass.
int32_t exits_contain(float room, RtString* word) {
  RtString** element = exits_element(room);
  // A null element counts as "not found", so the compass shows a blank for that direction. INSTR
  // is a plain substring search from position 1. For room 3, "NORTH, SOUTH, OR EAST" matches
  // NORTH, SOUTH and EAST, so N, S and E are drawn and W is left blank.
  return element ? string_instr(1, *element, word, 0) : 0;
}

}  // namespace

// RETURN: pops the code of the call site and resumes after it. An empty stack has raised
// "RETURN without GOSUB"; the statement's check reports it and the program goes on.
#define RETURN_TO_CALL_SITE(line)        \
  switch (return_point_pop()) {          \
    case 0: goto leave_module;           \
    case 1: goto return_1;               \
    case 2: goto return_2;               \
    case 3: goto return_3;               \
    case 4: goto return_4;               \
    case 5: goto return_5;               \
    case 6: goto return_6;               \
    case 7: goto return_7;               \
    case 8: goto return_8;               \
    case 9: goto return_9;               \
    case 10: goto return_10;             \
    default: break;                      \
  }                                      \
  statement_end(line)

// The whole module, its subroutines and its endings live in this one function, so each GOSUB
// target is a label. The function is only left through program_end, never by falling off its end.
void game_main() {
  // The prologue carves the module's variables, so it must run before the references below are
  // bound. Bound any earlier, they would dereference null pointers.
  main_module_prologue();
  // The temp-list position at entry. Each statement_end_temps(mark, ...) releases every temp
  // string made since that point, so the literals of each statement do not pile up over the
  // endless main loop.
  const uint32_t mark = string_mark();
  // The references are bound once. This is valid because the variable block is never moved, so
  // these slots keep their addresses for the whole run.
  float& room = *main_vars.room;
  float& has_bat = *main_vars.has_bat;
  float& night_minutes = *main_vars.night_minutes;
  float& night_seconds = *main_vars.night_seconds;
  float& night_length = *main_vars.night_length;
  double& dawn_time = *main_vars.dawn_time;
  RtString* const command = main_vars.command;

  // ---- Set-up ------------------------------------------------------------------------------
  room = 1;
  // Each statement is followed by its event check, tagged with the statement's number.
  statement_end(1);
  has_bat = 1;
  statement_end(3);
  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  statement_end(6);
  COLOR(7, 0, 0, COLOR_FOREGROUND | COLOR_BACKGROUND);
  statement_end(7);
  CLS(0, 0, 0);
  statement_end(8);
  // A statement with no action still gets its check, so events are serviced at the same points as
  // the statement numbering.
  statement_end(10);
  night_minutes = 10;
  statement_end(11);
  night_seconds = 0;
  statement_end(12);
  // With 10 minutes and 0 seconds this gives 10 * 60 + 0 = 600 seconds of night.
  night_length = night_minutes * 60 + night_seconds;
  statement_end(13);
  statement_end(15);
  // The literal is a temp string: set_exits copies it into exits(1), and statement_end_temps then
  // releases the temp.
  set_exits(1, literal("EAST"));
  statement_end_temps(mark, 16);
  set_exits(2, literal("SOUTH OR WEST"));
  statement_end_temps(mark, 17);
  set_exits(3, literal("NORTH, SOUTH, OR EAST"));
  statement_end_temps(mark, 18);
  set_exits(4, literal("NORTH"));
  statement_end_temps(mark, 19);
  set_exits(5, literal("WEST OR SOUTH"));
  statement_end_temps(mark, 20);
  set_exits(6, literal("NORTH OR SOUTH"));
  statement_end_temps(mark, 21);
  set_exits(7, literal("NORTH OR WEST"));
  statement_end_temps(mark, 22);
  set_exits(8, literal("EAST"));
  statement_end_temps(mark, 23);

  // ---- Introduction ------------------------------------------------------------------------
  print_statement({literal("")}, true);
  statement_end_temps(mark, 25);
  print_statement({literal("")}, true);
  statement_end_temps(mark, 26);
  print_statement({literal("You return home from a hard day at work when you hear someone or something")}, true);
  statement_end_temps(mark, 27);
  print_statement({literal("lurking in the darkness. It's as if whatever it is, is lurking in your backyard.")}, true);
  statement_end_temps(mark, 28);
  print_statement({literal("Do you have what it takes to findout just who or what is lurking back there?")}, true);
  statement_end_temps(mark, 29);
  print_statement({literal("")}, true);
  statement_end_temps(mark, 30);
  wait_key(mark, 32);
  statement_end_temps(mark, 32);
  // The night ends night_length seconds after the key press; for example, TIMER 1000.250 plus 600
  // puts dawn at 1600.250. read_timed_command counts down against this value and shows the sunrise
  // ending once it is reached.
  dawn_time = TIMER(.001, TIMER_ACCURACY) + night_length;
  statement_end(33);

  // ---- Main loop: the location screen, then one command ------------------------------------
  for (;;) {
    // The loop has no exit of its own: the game only ends through program_end in the QUIT command,
    // in an ending, or at sunrise inside read_timed_command.
    statement_end(35);
    CLS(0, 0, 0);
    statement_end(36);
    print_statement({}, true);
    statement_end(37);
    print_statement({}, true);
    statement_end(38);
    print_statement({literal(TITLE_BLANK)}, true);
    statement_end_temps(mark, 39);
    print_statement({literal(TITLE_BLANK)}, true);
    statement_end_temps(mark, 40);
    print_statement({literal(TITLE_BLANK)}, true);
    statement_end_temps(mark, 41);
    print_statement({literal(TITLE_NAME)}, true);
    statement_end_temps(mark, 42);
    print_statement({literal(TITLE_BLANK)}, true);
    statement_end_temps(mark, 43);
    print_statement({literal(TITLE_WRITTEN_BY)}, true);
    statement_end_temps(mark, 44);
    print_statement({literal(TITLE_BLANK)}, true);
    statement_end_temps(mark, 45);
    print_statement({literal(TITLE_AUTHOR)}, true);
    statement_end_temps(mark, 46);
    print_statement({literal("")}, true);
    statement_end_temps(mark, 47);
    print_statement({literal(TITLE_NOTICE)}, true);
    statement_end_temps(mark, 48);
    print_statement({literal("")}, true);
    statement_end_temps(mark, 49);

    // The compass rose: "N", "+" and "S" in column 39, "W" and "E" beside the "+".
    print_statement({string_space(38)}, false);
    statement_end_temps(mark, 50);
    // string_cleanup is handed the value after it has been computed from the temp literal,
    // releases the temps back to mark, and yields that value for the test. The condition can
    // therefore use literals without leaking them.
    if (string_cleanup(mark, exits_contain(room, literal("NORTH")))) {
      print_statement({literal("N")}, true);
    } else {
      print_statement({}, true);
    }
    statement_end_temps(mark, 51);
    // The bar, the W slot, " + ", the E slot and the right bar all print on one row; only the last
    // piece ends the line. The blank slots print a space so that the "+" stays in column 39.
    print_statement({literal("*---------------------------------* ")}, false);
    statement_end_temps(mark, 52);
    if (string_cleanup(mark, exits_contain(room, literal("WEST")))) {
      print_statement({literal("W")}, false);
    } else {
      print_statement({literal(" ")}, false);
    }
    statement_end_temps(mark, 53);
    print_statement({literal(" + ")}, false);
    statement_end_temps(mark, 54);
    if (string_cleanup(mark, exits_contain(room, literal("EAST")))) {
      print_statement({literal("E")}, false);
    } else {
      print_statement({literal(" ")}, false);
    }
    statement_end_temps(mark, 55);
    print_statement({literal(" *------------------------------------*")}, true);
    statement_end_temps(mark, 56);
    print_statement({string_space(38)}, false);
    statement_end_temps(mark, 57);
    if (string_cleanup(mark, exits_contain(room, literal("SOUTH")))) {
      print_statement({literal("S")}, true);
    } else {
      print_statement({}, true);
    }
    statement_end_temps(mark, 58);
    print_statement({}, true);
    statement_end(59);
    print_statement({literal("If you are stuck just type HELP.")}, true);
    statement_end_temps(mark, 60);
    print_statement({}, true);
    statement_end(61);

    // GOSUB: push the code of this call site, then jump. RETURN_TO_CALL_SITE pops 1 and jumps to
    // return_1. Every code pushed must have its own case in that macro's switch, so a new call
    // site needs both a new code and a new case.
    return_point_push(1);
    goto describe_location;
  return_1:
    statement_end(62);
    return_point_push(2);
    goto take_command;
  return_2:
    statement_end(63);
  }

  // ---- describe_location: the text of the current location ---------------------------------
describe_location:
  // Every room is tested in turn. For room 3, the tests for 1 and 2 fail, then code 5 is pushed
  // and location_3 runs. Its RETURN pops 5 to return_5, and the tests for 4 to 8 then fail. Each
  // return label sits after its if, so the fall-through path and the return path meet at the next
  // test.
  statement_end(66);
  if (room == 1) {
    return_point_push(3);
    goto location_1;
  }
return_3:
  statement_end(67);
  if (room == 2) {
    return_point_push(4);
    goto location_2;
  }
return_4:
  statement_end(68);
  if (room == 3) {
    return_point_push(5);
    goto location_3;
  }
return_5:
  statement_end(69);
  if (room == 4) {
    return_point_push(6);
    goto location_4;
  }
return_6:
  statement_end(70);
  if (room == 5) {
    return_point_push(7);
    goto location_5;
  }
return_7:
  statement_end(71);
  if (room == 6) {
    return_point_push(8);
    goto location_6;
  }
return_8:
  statement_end(72);
  if (room == 7) {
    return_point_push(9);
    goto location_7;
  }
return_9:
  statement_end(73);
  if (room == 8) {
    return_point_push(10);
    goto location_8;
  }
return_10:
  statement_end(74);
  // This RETURN pops the code 1 pushed before describe_location and goes back to return_1 in the
  // main loop.
  RETURN_TO_CALL_SITE(76);

  // ---- take_command: the prompt, one command and what it does ------------------------------
take_command:
  statement_end(78);
  print_statement({literal("> ")}, false);
  statement_end_temps(mark, 79);
  // The call does not return if the night runs out first; it shows the sunrise ending and the
  // program ends there.
  string_assign(command, read_timed_command());
  statement_end_temps(mark, 80);
  // Upper case, then trimmed on both sides, so "  go north " becomes "GO NORTH". Every comparison
  // below relies on this form.
  string_assign(command, string_ltrim(string_rtrim(string_upper(command))));
  statement_end_temps(mark, 81);

  // The comparisons are joined with bitwise OR, as BASIC does, so a match on any one of the four
  // words is enough to end the game.
  if (if_line(82, string_cleanup(mark, string_equal(command, literal("END")) |
                                           string_equal(command, literal("QUIT")) |
                                           string_equal(command, literal("EXIT")) |
                                           string_equal(command, literal("Q"))))) {
    program_end();
  }

  // After the help screen, control falls through the remaining tests, which do not match HELP, and
  // reaches command_done. The main loop then redraws the location.
  if (if_line(85, string_cleanup(mark, string_equal(command, literal("HELP")) |
                                           string_equal(command, literal("H"))))) {
    CLS(0, 0, 0);
    statement_end(86);
    print_statement({literal("HERE ARE SOME BASIC COMMANDS THAT CAN BE USED IN THE GAME...")}, true);
    statement_end_temps(mark, 87);
    print_statement({}, true);
    statement_end(88);
    print_statement({literal("NORTH, EAST ,SOUTH, AND WEST - MOVE TO AN AVAILABLE LOCATION")}, true);
    statement_end_temps(mark, 89);
    print_statement({literal("EXAMINE (OBJECT)             - EXAMINE AN OBJECT")}, true);
    statement_end_temps(mark, 90);
    print_statement({literal("USE (OBJECT)                 - USE AN OBJECT")}, true);
    statement_end_temps(mark, 91);
    print_statement({literal("TAKE (OBJECT)                - TAKE OR MOVE AN OBJECT")}, true);
    statement_end_temps(mark, 92);
    print_statement({literal("INVENTORY                    - VIEW YOUR INVENTORY")}, true);
    statement_end_temps(mark, 93);
    print_statement({literal("DRINK                        - DRINK BEER")}, true);
    statement_end_temps(mark, 94);
    print_statement({literal("UNLOCK                       - UNLOCK DOOR")}, true);
    statement_end_temps(mark, 95);
    print_statement({literal("HELP                         - VIEW THIS SCREEN")}, true);
    statement_end_temps(mark, 96);
    print_statement({literal("END                          - END GAME")}, true);
    statement_end_temps(mark, 97);
    print_statement({}, true);
    statement_end(98);
    print_statement({literal("PRESS ANY KEY...")}, true);
    statement_end_temps(mark, 99);
    SLEEP(0, 0);
    statement_end(99);
    drain_keys(mark);
    statement_end(100);
    wait_key(mark, 101);
    statement_end(101);
  }

  if (if_line(103, string_cleanup(mark, string_equal(command, literal("INVENTORY")) |
                                            string_equal(command, literal("INV")) |
                                            string_equal(command, literal("ITEMS")) |
                                            string_equal(command, literal("I"))))) {
    CLS(0, 0, 0);
    statement_end(104);
    print_statement({literal("INVENTORY...")}, true);
    statement_end_temps(mark, 105);
    print_statement({}, true);
    statement_end(106);
    // The bat line is printed only while has_bat is 1. Otherwise the inventory shows just its
    // heading and the prompt.
    if (has_bat == 1) {
      print_statement({literal("A wooden bat from a local sporting goods storee.")}, true);
    }
    statement_end_temps(mark, 107);
    print_statement({}, true);
    statement_end(108);
    print_statement({literal("PRESS ANY KEY...")}, true);
    statement_end_temps(mark, 109);
    drain_keys(mark);
    statement_end(110);
    wait_key(mark, 111);
    statement_end(111);
  }

  // The moves: the first rule whose location matches moves the player and ends the command.
  if (if_line(113, string_cleanup(mark, string_equal(command, literal("GO NORTH")) |
                                            string_equal(command, literal("NORTH")) |
                                            string_equal(command, literal("N"))))) {
    // The tests run in a fixed order and each move jumps straight to command_done. For example,
    // NORTH from room 4 sets room 3, and the jump skips the room 3 test below, which would
    // otherwise move the player on to room 2. The check for a test runs with the same statement
    // number whether or not the test is taken.
    if (room == 4) {
      room = 3;
      statement_end(114);
      goto command_done;
    }
    statement_end(114);
    if (room == 3) {
      room = 2;
      statement_end(115);
      goto command_done;
    }
    statement_end(115);
    if (room == 7) {
      room = 6;
      statement_end(116);
      goto command_done;
    }
    statement_end(116);
    if (room == 6) {
      room = 5;
      statement_end(117);
      goto command_done;
    }
    statement_end(117);
  }

  // From a room with no east rule, such as 2, every test fails, the command falls through to
  // command_done, and the same location is redrawn.
  if (if_line(119, string_cleanup(mark, string_equal(command, literal("GO EAST")) |
                                            string_equal(command, literal("EAST")) |
                                            string_equal(command, literal("E"))))) {
    if (room == 1) {
      room = 2;
      statement_end(120);
      goto command_done;
    }
    statement_end(120);
    if (room == 3) {
      room = 5;
      statement_end(121);
      goto command_done;
    }
    statement_end(121);
    if (room == 8) {
      room = 7;
      statement_end(122);
      goto command_done;
    }
    statement_end(122);
  }

  if (if_line(124, string_cleanup(mark, string_equal(command, literal("GO SOUTH")) |
                                            string_equal(command, literal("SOUTH")) |
                                            string_equal(command, literal("S"))))) {
    // As with NORTH, the jump after 2 to 3 stops the room 3 rule from chaining the move on to room
    // 4. In the same way, the jump after 5 to 6 stops the move from going on to room 7.
    if (room == 2) {
      room = 3;
      statement_end(125);
      goto command_done;
    }
    statement_end(125);
    if (room == 3) {
      room = 4;
      statement_end(126);
      goto command_done;
    }
    statement_end(126);
    if (room == 5) {
      room = 6;
      statement_end(127);
      goto command_done;
    }
    statement_end(127);
    if (room == 6) {
      room = 7;
      statement_end(128);
      goto command_done;
    }
    statement_end(128);
  }

  if (if_line(130, string_cleanup(mark, string_equal(command, literal("GO WEST")) |
                                            string_equal(command, literal("WEST")) |
                                            string_equal(command, literal("W"))))) {
    // The jump after 5 to 3 means no later rule in this block sees room 3; only rooms 2, 5 and 7
    // lead west.
    if (room == 2) {
      room = 1;
      statement_end(131);
      goto command_done;
    }
    statement_end(131);
    if (room == 5) {
      room = 3;
      statement_end(132);
      goto command_done;
    }
    statement_end(132);
    if (room == 7) {
      room = 8;
      statement_end(133);
      goto command_done;
    }
    statement_end(133);
  }

  // This text shows for USE BAT in any room. In room 8 with the bat, the test at statement 159
  // also matches after the key is pressed and leads to the victory ending.
  if (if_line(136, string_cleanup(mark, string_equal(command, literal("USE BAT"))))) {
    CLS(0, 0, 0);
    statement_end(137);
    print_statement({literal("You swing it and have the memories of playing ball when you were")}, true);
    statement_end_temps(mark, 138);
    print_statement({literal("a kid.")}, true);
    statement_end_temps(mark, 139);
    drain_keys(mark);
    statement_end(140);
    wait_key(mark, 141);
    statement_end(141);
  }

  // -(room == 8) turns the comparison into BASIC's true value -1, so the bitwise & acts as AND
  // with the string test. The monster can therefore only be examined in room 8.
  if (if_line(143, string_cleanup(mark, string_equal(command, literal("EXAMINE SWAMP MONSTER")) &
                                            -(room == 8)))) {
    CLS(0, 0, 0);
    statement_end(144);
    print_statement({literal("It stands eight feet tall, covered in moss, and trash. A foul smell")}, true);
    statement_end_temps(mark, 145);
    print_statement({literal("lingers around him. It's eye's are a bright red and it's mouth is")}, true);
    statement_end_temps(mark, 146);
    print_statement({literal("filled with razor sharp teeth.")}, true);
    statement_end_temps(mark, 147);
    drain_keys(mark);
    statement_end(148);
    wait_key(mark, 149);
    statement_end(149);
  }

  // The bat can only be examined while has_bat is 1.
  if (if_line(151, string_cleanup(mark, string_equal(command, literal("EXAMINE BAT")) &
                                            -(has_bat == 1)))) {
    CLS(0, 0, 0);
    statement_end(152);
    print_statement({literal("A wooden bat, made from some sweat shop. Bouth for $9.99 at the")}, true);
    statement_end_temps(mark, 153);
    print_statement({literal("sporting goods store.")}, true);
    statement_end_temps(mark, 154);
    drain_keys(mark);
    statement_end(155);
    wait_key(mark, 156);
    statement_end(156);
  }

  // Three conditions are joined by & with -1 masks: the command, holding the bat, and room 8 must
  // all hold.
  if (if_line(158, string_cleanup(mark, string_equal(command, literal("USE BAT")) &
                                            -(has_bat == 1) & -(room == 8)))) {
    CLS(0, 0, 0);
    statement_end(159);
    statement_end(160);
    // The jump leaves take_command without popping code 2; the ending finishes with program_end,
    // so that code is never used.
    goto ending_victory;
  }

  // RUN AWAY only has an effect in room 8, where it leads to the losing ending.
  if (if_line(164, string_cleanup(mark, string_equal(command, literal("RUN AWAY")) &
                                            -(room == 8)))) {
    CLS(0, 0, 0);
    statement_end(165);
    statement_end(166);
    goto ending_caught;
  }

// Every path through take_command that does not end the program arrives here, whether it made a
// move, showed a screen or matched nothing.
command_done:
  statement_end(171);
  // Pops code 2, pushed in the main loop, and resumes at return_2, which starts the next cycle of
  // the loop.
  RETURN_TO_CALL_SITE(172);

  // ---- The location texts ------------------------------------------------------------------
location_1:
  // The location texts are reached only by GOSUB from describe_location. Each one's RETURN pops
  // the code pushed just before it, 3 to 10, and resumes the room tests after the matching if.
  statement_end(174);
  print_statement({literal("You are standing in your backyard. The smell of death lingering")}, true);
  statement_end_temps(mark, 175);
  print_statement({literal("in the air.")}, true);
  statement_end_temps(mark, 176);
  RETURN_TO_CALL_SITE(177);

location_2:
  statement_end(179);
  print_statement({literal("With every step you take, you feel as if you are being watched.")}, true);
  statement_end_temps(mark, 180);
  RETURN_TO_CALL_SITE(181);

location_3:
  statement_end(183);
  print_statement({literal("You are standing in the back alley which cuts across the swamp.")}, true);
  statement_end_temps(mark, 184);
  RETURN_TO_CALL_SITE(185);

location_4:
  statement_end(187);
  print_statement({literal("You are standing at what was river bed. But the recent heat wave")}, true);
  statement_end_temps(mark, 188);
  print_statement({literal("has dried it up.")}, true);
  statement_end_temps(mark, 189);
  RETURN_TO_CALL_SITE(190);

location_5:
  statement_end(192);
  print_statement({literal("A strong smell which could only be described as the smell of death")}, true);
  statement_end_temps(mark, 193);
  print_statement({literal("lingers in the air. A low growl is heard from the distance.")}, true);
  statement_end_temps(mark, 194);
  RETURN_TO_CALL_SITE(195);

location_6:
  statement_end(197);
  print_statement({literal("Large weeping widows forge a wall along the muddy path. Whatever is")}, true);
  statement_end_temps(mark, 198);
  print_statement({literal("here, it know's that you are upon it's doorstep.")}, true);
  statement_end_temps(mark, 199);
  RETURN_TO_CALL_SITE(200);

location_7:
  statement_end(202);
  print_statement({literal("You notice a large field of crushed grass, as if whatever it is you")}, true);
  statement_end_temps(mark, 203);
  print_statement({literal("are following has made it's nesting grounds here!")}, true);
  statement_end_temps(mark, 204);
  RETURN_TO_CALL_SITE(205);

location_8:
  statement_end(207);
  // Room 8 is the only room where EXAMINE SWAMP MONSTER, USE BAT with the bat, and RUN AWAY take
  // effect.
  print_statement({literal("The creature emerges from the brush and let's out a mighty scream")}, true);
  statement_end_temps(mark, 208);
  print_statement({literal("of anger...what will you do?")}, true);
  statement_end_temps(mark, 209);
  RETURN_TO_CALL_SITE(210);

  // ---- The endings -------------------------------------------------------------------------
ending_victory:
  statement_end(212);
  // Foreground 2 on background 0 colours the ending text; CLS then clears the screen with these
  // colours.
  COLOR(2, 0, 0, COLOR_FOREGROUND | COLOR_BACKGROUND);
  statement_end(213);
  CLS(0, 0, 0);
  statement_end(214);
  print_statement({literal("As you swing the bat, the monster doesn't move fast enough.")}, true);
  statement_end_temps(mark, 215);
  print_statement({literal("The bat breaks in two and the monster drops to the ground.")}, true);
  statement_end_temps(mark, 216);
  print_statement({literal("You return home, not sure of what had just happened. What a")}, true);
  statement_end_temps(mark, 217);
  print_statement({literal("way to end a Friday night.")}, true);
  statement_end_temps(mark, 218);
  print_statement({}, true);
  statement_end(219);
  wait_key(mark, 220);
  statement_end(220);
  // program_end does not come back, so control never falls through into ending_caught.
  program_end();

ending_caught:
  // Same layout as the victory ending: colour, clear, four lines, a blank line, a key, then the
  // end of the program.
  statement_end(223);
  COLOR(2, 0, 0, COLOR_FOREGROUND | COLOR_BACKGROUND);
  statement_end(224);
  CLS(0, 0, 0);
  statement_end(225);
  print_statement({literal("You drop the bat and quickly make a break for it. Your heart")}, true);
  statement_end_temps(mark, 226);
  print_statement({literal("is pounding a mile a minute and before you know it, you trip")}, true);
  statement_end_temps(mark, 227);
  print_statement({literal("and fall into a puddle of merky water. The monster jumps on")}, true);
  statement_end_temps(mark, 228);
  print_statement({literal("you on devours your soul.")}, true);
  statement_end_temps(mark, 229);
  print_statement({}, true);
  statement_end(230);
  wait_key(mark, 231);
  statement_end(231);
  program_end();

leave_module:
  // This is the target of case 0 of RETURN_TO_CALL_SITE; it ends the program like the module's
  // implicit END.
  program_end();
}
