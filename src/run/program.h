// The process frame: start-up, the program thread and its parking, shutdown.
#pragma once
#include <cstdint>
#include <string>

using ProgramMain = void (*)();

// The whole process: start-up, the three threads, the window. Never returns in practice.
// `about` says in one line what the program is (its -h / --help text).
int runtime_main(int argc, char** argv, ProgramMain program, const char* about = nullptr);
// The same for a console program: no window and no display thread; the start-up text page
// is the console page (PRINT to standard output, keys and INPUT from standard input).
// Reports of runtime errors go to standard error and end the program with exit status 1.
int runtime_main_console(int argc, char** argv, ProgramMain program, const char* about = nullptr);

// Before start-up: -h or --help as the first argument prints what the program is and its
// options (exit code 0); a display that cannot be opened is one line on standard error
// that names DISPLAY and xvfb-run (exit code 1). -1: go on. A console program needs no
// display: it only answers -h and --help.
int runtime_preflight(int argc, char** argv, const char* about, bool console = false);

// The subsystems' start-up steps in their order (runtime_main and the game's test harness):
// frame ring, timers, variable storage, strings, time origin, keyboard, mouse, the input
// connection to the window and display loop, frame builder, screen.
void runtime_startup();

// The first steps of the thread that runs the program module: the x87 precision (a
// per-thread setting) and the division-by-zero handler.
void program_thread_begin();

// SIGTERM, SIGHUP and SIGINT become the close request of the window's close button (the
// normal shutdown: files closed, exit 0). runtime_main installs it first thing.
void watch_termination_signals();

// Tests: every subsystem's tables and words back at their start-up state. Every harness
// calls it before setting up what it tests.
void runtime_reset();

// The implicit or explicit END of the program module (program thread).
[[noreturn]] void program_end();
// Runs the program module on the program thread; a module that returns (past its last
// statement, without END) ends the program as END does.
[[noreturn]] void program_run(ProgramMain program);

// The command line: arguments 1 to argc-1 joined by single spaces (empty below 2).
// COMMAND$ returns a copy of command_line().
std::string join_arguments(int argc, char** argv);
void set_command_line(int argc, char** argv);
const std::string& command_line();
struct RtString;
RtString* COMMAND();  // COMMAND$: a new temp string with a copy of command_line()

// The directory part of an executable path: cut at the last slash or backslash (without
// it), or just after the last colon; a path without any of them stays whole.
std::string module_directory(const std::string& path);

// Start-up: sets time_origin_tick and time_of_day_origin (frame/clock.h) to the start of
// the current second of calendar time, back-dated from a millisecond wall clock so that
// start-up never waits for the next second.
void set_time_origin();

// Start-up: the working directory becomes the executable's directory (failure ignored).
void enter_module_directory();

// The display thread's end of the process: sets shutting_down and event_pending, waits
// until the program thread has parked and the timer thread has returned, then exits 0.
[[noreturn]] void shutdown_process();
