// The process entry: start-up in its order, the program, timer and display threads, the
// window, and the shutdown that the display thread runs when the program is to end.
#include "display/display.h"
#include "display/frame_ring.h"
#include "display/window.h"
#include "files/files.h"
#include "frame/console.h"
#include "frame/errors.h"
#include "frame/random.h"
#include "frame/flags.h"
#include "frame/timers.h"
#include "frame/vars.h"
#include "graphics/graphics.h"
#include "host/memory.h"
#include "input/keyboard.h"
#include "input/line_input.h"
#include "input/mouse.h"
#include "input/timing.h"
#include "platform/platform_console.h"
#include "platform/platform_dialogs.h"
#include "platform/platform_process.h"
#include "platform/platform_signals.h"
#include "platform/platform_threads.h"
#include "platform/platform_window.h"
#include "run/program.h"
#include "screen/screen.h"
#include "strings/data.h"
#include "sound/sound.h"
#include "strings/strings.h"

namespace {

ProgramMain program_main = nullptr;

void program_thread() {
  program_thread_begin();
  program_run(program_main);
}

void display_thread() {
  display_loop();
  shutdown_process();
}

}  // namespace

void shutdown_process() {
  shutting_down.store(1, std::memory_order_release);
  event_pending.store(1, std::memory_order_release);
  timers_wake();
  key_wake_waiters();  // a program thread resting on the key signal sees the shutdown now
  while (threads_finished.load(std::memory_order_acquire) != 3) platform_sleep_ms(16);
  sound_shutdown();  // silence; the device is closed and the audio thread has ended
  // The program thread has parked: its files are closed here, on this thread.
  files_close_all();
  platform_exit(0);
}

void watch_termination_signals() {
  // The window's close button takes the same path: the close request and the wake of
  // everything waiting for keys; an untrapped request ends the display loop, whose
  // shutdown closes the files and exits 0.
  platform_watch_termination(on_close_request);
}

void program_thread_begin() {
  // The x87 control word belongs to each thread: set it on the one that runs the program.
  platform_set_extended_precision();
  platform_install_fpe_handler(division_by_zero);
}

void runtime_startup() {
  frame_ring_reset();
  timers_startup();
  vars_startup();
  strings_startup();  // low-memory string segment and the start-up strings
  set_time_origin();
  keyboard_startup();  // trap presets, held locks and modifiers, emptied key queues
  mouse_reset();
  input_connect();  // the window and display threads deliver keys and run lock sync
  display_init();
  screen_startup();  // image slots, palettes, fonts, the start-up SCREEN 0, auto-resize
}

void runtime_reset() {
  flags_reset();
  error_trap_reset();
  random_reset();
  data_reset();
  files_reset();       // closes what the last run left open
  memory_reset();
  line_input_reset();
  graphics_reset();
  sound_reset();
  // The last run's images go first, while the lock blocks their memory references point
  // into are still alive; vars_startup frees those blocks.
  screen_startup();
  timers_startup();
  vars_startup();
  strings_startup();
  keyboard_reset();
  mouse_reset();
  timing_reset();
  display_reset();
  screen_startup();
}

int runtime_main(int argc, char** argv, ProgramMain program, const char* about) {
  program_main = program;
  platform_init();
  if (int code = runtime_preflight(argc, argv, about); code >= 0) return code;
  watch_termination_signals();
  window_prepare();  // before any thread reads the environment
  // The window follows the frame size and cannot be resized (follow_frame 1, resize_mode 0).
  enter_module_directory();
  set_command_line(argc, argv);
  runtime_startup();

  timers_expect_thread(true);
  platform_start_thread(program_thread, "program");
  platform_start_thread(timer_thread_main, "timer");
  display_thread_started.store(1, std::memory_order_release);
  platform_start_thread(display_thread, "display");

  window_run(&argc, argv);
}

namespace {

// A console program's reports go to standard error; a report that would ask whether to
// continue ends the program (nobody can answer it), and the process exits with status 1.
BoxAnswer console_box(BoxKind, const std::string& title, const std::string& text) {
  std::string report = title + "\n" + text;
  const std::string ask = "\nContinue?";
  if (report.size() >= ask.size() && report.compare(report.size() - ask.size(), ask.size(), ask) == 0)
    report.resize(report.size() - ask.size());
  report += "\n";
  platform_console_error(report.data(), report.size());
  platform_console_set_failed();
  return BoxAnswer::no;
}

}  // namespace

int runtime_main_console(int argc, char** argv, ProgramMain program, const char* about) {
  int early = runtime_preflight(argc, argv, about, true);
  if (early >= 0) return early;
  watch_termination_signals();
  program_main = program;
  window_hidden.store(1, std::memory_order_release);  // END ends without its key wait
  enter_module_directory();
  set_command_line(argc, argv);
  runtime_startup();
  console_program = true;      // from here on SCREEN keeps the console page
  write_page->is_console = 1;  // the start-up text page is the console
  platform_set_message_box(console_box);

  timers_expect_thread(true);
  platform_start_thread(program_thread, "program");
  platform_start_thread(timer_thread_main, "timer");
  // This thread ends the process as the display thread does in a window program: when the
  // program ends (END, the end of the input, an error report) or a close is asked for.
  while (quit_request.load(std::memory_order_acquire) == 0 &&
         exit_request.load(std::memory_order_acquire) == 0)
    platform_sleep_ms(10);
  shutdown_process();
}
