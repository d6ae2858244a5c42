// A program module for the line-input benchmark: selects the 640 x 480 screen, prints "ready"
// on standard output and waits in LINE INPUT again and again ("q" alone ends it with END).
// A watcher thread reports "echo ARRIVED ECHOED" (steady clock, ns) for every echoed key:
// ARRIVED the last moment before the key layer had it, ECHOED when the cursor of the page
// had moved on by it.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "frame/flags.h"
#include "input/keyboard.h"
#include "input/line_input.h"
#include "probe_report.h"
#include "run/program.h"
#include "run/statements.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "strings/strings.h"

namespace {

// Polls about every 50 us, from a line "arm" on standard input on (so that it costs nothing
// while the benchmark measures the waiting program): a new key at the key layer, then the
// cursor of the shown page moving. The key arrived after the previous poll, so the figure
// reported is an upper bound: from that poll to the first poll that saw the cursor moved.
// A key with no echo within 50 ms (a release, Shift) reports nothing.
void watch() {
  std::string line;
  while (std::getline(std::cin, line) && line != "arm") {
  }
  RtImage* page = display_page();
  uint32_t seen = key_arrivals();
  long long polled = now_ns();
  int16_t col = image_load(page->cursor_col), row = image_load(page->cursor_row);
  for (;;) {
    std::this_thread::sleep_for(std::chrono::microseconds(50));
    uint32_t arrivals = key_arrivals();
    if (arrivals == seen) {
      polled = now_ns();
      col = image_load(page->cursor_col);
      row = image_load(page->cursor_row);
      continue;
    }
    long long arrived_after = polled;
    bool echoed = false;
    while (!echoed && now_ns() - arrived_after < 50000000LL) {
      echoed = image_load(page->cursor_col) != col || image_load(page->cursor_row) != row;
      if (!echoed) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    long long shown = now_ns();
    if (echoed) say("echo " + std::to_string(arrived_after) + " " + std::to_string(shown));
    seen = key_arrivals();
    polled = now_ns();
    col = image_load(page->cursor_col);
    row = image_load(page->cursor_row);
  }
}

void probe_main() {
  uint32_t mark = string_mark();
  RtString* line = string_new(0, 0);
  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  statement_end(10);
  say("ready");
  std::thread(watch).detach();
  for (;;) {
    print_statement({literal("? ")}, false);
    statement_end_temps(mark, 20);
    input_item(1, TYPE_STRING | TYPE_LINE_INPUT, line);
    line_input(1, 1);
    statement_end(30);
    if (if_line(40, string_equal(line, literal("q")))) break;
  }
  program_end();
}

}  // namespace

int main(int argc, char** argv) { return runtime_main(argc, argv, probe_main); }
