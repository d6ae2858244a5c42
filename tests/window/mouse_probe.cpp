// A program module for the real-window mouse tests. It selects the 640 x 480 screen (or,
// with the argument "text", stays on the 80 x 25 text screen), prints "ready" on standard
// output and then reports every mouse entry it steps to:
//   m X Y LEFT RIGHT MIDDLE WHEEL MOVE_X MOVE_Y
// with X and Y as mouse_x and mouse_y give them (three decimals). A line "move X Y" on
// standard input makes it call mouse_move(X, Y) and report "moved E" (E the error raised,
// 0 for none); "q" typed in the window ends it with END.
#include <atomic>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "frame/errors.h"
#include "frame/flags.h"
#include "input/mouse.h"
#include "input/timing.h"
#include "run/program.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "strings/strings.h"

namespace {

std::atomic<int> move_x{0}, move_y{0}, move_asked{0};

void say(const char* format, auto... values) {
  std::printf(format, values...);
  std::printf("\n");
  std::fflush(stdout);
}

bool key_q() {
  uint32_t mark = string_mark();
  RtString* k = INKEY();
  bool q = k->len == 1 && k->text[0] == 'q';
  string_cleanup(mark, 0);
  statement_end(20);
  return q;
}

void probe_main() {
  if (command_line() != "text") SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  uint32_t mark = string_mark();
  print_statement({string_literal("mouse probe")}, true);
  string_cleanup(mark, 0);
  statement_end(10);
  // Standard input is read with read(2), not stdio: a reader blocked inside stdio holds the
  // stream's lock, and the process's exit waits for it.
  std::thread([] {
    std::string pending;
    char buf[256];
    for (ssize_t n; (n = read(0, buf, sizeof buf)) > 0;) {
      pending.append(buf, size_t(n));
      for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        std::istringstream in(pending.substr(0, end));
        std::string word;
        int x, y;
        if (in >> word >> x >> y && word == "move") {
          move_x = x;
          move_y = y;
          move_asked = 1;
        }
      }
    }
  }).detach();
  say("ready");
  for (;;) {
    while (mouse_input() != 0) {
      say("m %.3f %.3f %d %d %d %d %d %d", double(mouse_x()), double(mouse_y()), mouse_button(1),
          mouse_button(2), mouse_button(3), mouse_wheel(), mouse_movement_x(), mouse_movement_y());
      statement_end(30);
    }
    if (move_asked.exchange(0)) {
      mouse_move(move_x, move_y);
      say("moved %d", int(pending_error.load()));
      pending_error = 0;
      event_pending = 0;
    }
    if (key_q()) break;
    delay_for(0.005);
    statement_end(40);
  }
  say("end");
  program_end();
}

}  // namespace

int main(int argc, char** argv) { return runtime_main(argc, argv, probe_main); }
