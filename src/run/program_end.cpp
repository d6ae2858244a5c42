// END: closes the program's files, shows "Press any key to continue" on the bottom row of
// the visible page, waits for a key that reaches the keyboard buffer and hands the process
// to the display thread's shutdown.
#include "display/display.h"
#include "files/files.h"
#include "frame/events.h"
#include "frame/flags.h"
#include "input/keyboard.h"
#include "input/timing.h"
#include "platform/platform_threads.h"
#include "run/program.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "sound/sound.h"
#include "strings/strings.h"

namespace {

// The message goes to a one-row text view on the bottom row of the page the player sees;
// everything above it stays as the program left it.
void show_message() {
  set_write_page(display_page_slot());
  int32_t rows = image_rows(write_page);
  VIEW_PRINT(rows, rows, VIEW_PRINT_LINES);
  uint32_t mark = string_mark();
  print_line_end();  // the one-row view scrolls: the bottom row is cleared
  print_item(string_literal("Press any key to continue"));
  string_cleanup(mark, 0);
}

bool key_read(uint32_t mark) { return string_cleanup(mark, INKEY()->len) != 0; }

// Keys typed before END do not count: drain them, then wait for a fresh one. Between polls
// the thread sleeps on the key layer's arrival signal (woken at once by a key, a close
// request or the shutdown) instead of spinning; the rest's limit is only a safety net.
constexpr int KEY_REST_MS = 1000;

void wait_for_key() {
  uint32_t mark = string_mark();
  while (key_read(mark)) platform_sleep_ms(0);
  display_auto();
  for (;;) {
    uint32_t seen = key_arrivals();
    if (shutting_down.load(std::memory_order_acquire)) park_program_thread();
    if (key_read(mark)) return;
    if (keyboard_buffer_empty()) wait_key_arrival(seen, KEY_REST_MS);
  }
}

}  // namespace

void program_end() {
  sound_stop();
  files_close_all();
  exit_trapped.store(0, std::memory_order_release);
  display_wake();  // a close request recorded meanwhile now ends the display loop
  if (!window_hidden.load(std::memory_order_acquire)) {
    show_message();
    wait_for_key();
  }
  quit_request.store(1, std::memory_order_release);
  display_wake();
  park_program_thread();
}

void program_run(ProgramMain program) {
  program();
  program_end();
}
