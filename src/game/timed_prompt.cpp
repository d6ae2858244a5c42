// The function read_timed_command, statements 235 to 275: the line typed at the prompt,
// key by key from the key-hit queue, while the night clock in the second row counts down
// to dawn; the sunrise ending when the night runs out first.
//
// Its locals are carved from the variable block on every call and given back on return;
// its result is handed to the caller as a temp string.
#include <cmath>
#include <cstdint>

#include "display/display.h"
#include "frame/flags.h"
#include "frame/vars.h"
#include "game/module.h"
#include "game/statements.h"
#include "input/timing.h"
#include "run/program.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "screen/using.h"
#include "strings/strings.h"

namespace {

constexpr int32_t KEY_BACKSPACE = 8;
constexpr int32_t KEY_ENTER = 13;

// The codes that add to the typed line: space and the letters.
int32_t is_typed_key(float key_hit) {
  return -((key_hit >= 65 && key_hit <= 90) || (key_hit >= 97 && key_hit <= 122) ||
           key_hit == 32);
}

}  // namespace

RtString* read_timed_command() {
  RtScope scope;
  scope_enter(scope);
  const uint32_t mark = scope.temp_mark;
  float& prompt_col = *var_single();
  float& prompt_row = *var_single();
  float& key_hit = *var_single();
  RtString* const discard = scope_string_local();
  RtString* const typed = scope_string_local();
  var_align(16);
  long double& time_left = *var_extended();
  float& clock_minutes = *var_single();
  float& clock_seconds = *var_single();
  RtString* const result = scope_string_local();
  RtString* const string_locals[] = {discard, typed};
  const double& dawn_time = *main_vars.dawn_time;

  prompt_col = float(POS(0));
  statement_end(235);
  prompt_row = float(CSRLIN());
  statement_end(236);
  statement_end(237);
  PCOPY(0, 1);
  statement_end(238);

  // Empty the key-hit queue and the INKEY$ buffer.
  do {
    statement_end(240);
    key_hit = float(next_key_hit());
    statement_end(241);
    string_assign(discard, INKEY());
    statement_end_temps(mark, 242);
  } while (!if_line(243, string_cleanup(mark, -(key_hit == 0) &
                                                  string_equal(INKEY(), literal("")))));

  // The input loop: one key and one clock a cycle, 30 cycles a second.
  do {
    statement_end(245);
    frame_limit(30);
    statement_end(246);
    PCOPY(1, 0);
    statement_end(247);
    LOCATE(round_to_int32(prompt_row), round_to_int32(prompt_col), 0, 0, 0,
           LOCATE_ROW | LOCATE_COLUMN);
    statement_end(248);
    print_statement({typed}, true);
    statement_end_temps(mark, 248);
    key_hit = float(next_key_hit());
    statement_end(250);
    if (if_line(251, -(key_hit == KEY_BACKSPACE))) {
      string_assign(typed, string_left(typed, string_len(typed) - 1));
      statement_end_temps(mark, 252);
    } else if (if_line(253, is_typed_key(key_hit))) {
      string_assign(typed, string_upper(string_concat(typed, string_chr(round_to_int32(key_hit)))));
      statement_end_temps(mark, 254);
    }
    time_left = (long double)dawn_time - (long double)TIMER(.001, TIMER_ACCURACY);
    statement_end(258);
    clock_minutes = float(truncl(time_left / 60));
    statement_end(259);
    clock_seconds = float(time_left - (long double)clock_minutes * 60);
    statement_end(260);
    LOCATE(2, 32, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
    statement_end(261);
    print_using_statement(literal(" ###:##.###"), {clock_minutes, clock_seconds}, true);
    statement_end_temps(mark, 261);
    if (if_line(262, -(time_left <= 0))) goto ending_sunrise;
    display_now();
    statement_end(263);
  } while (!if_line(265, -(key_hit == KEY_ENTER)));

  string_assign(result, typed);
  statement_end_temps(mark, 266);
  display_auto();
  statement_end(267);
  // Leaving the function: the locals go back, the result becomes the caller's temp.
  scope_leave(scope, string_locals, 2);
  string_make_temp(result);
  return result;

ending_sunrise:
  statement_end(270);
  CLS(0, 0, 0);
  statement_end(271);
  print_statement({literal("The sun rises and the monster runs back into the wild. You lose the")}, true);
  statement_end_temps(mark, 272);
  print_statement({literal("chance in witnessing this marvel of evolution. Probably for the better.")}, true);
  statement_end_temps(mark, 273);
  display_now();
  statement_end(274);
  program_end();
}
