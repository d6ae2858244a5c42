// The process frame: start-up, the program thread and its parking, shutdown.
#pragma once
#include <cstdint>
#include <string>

using ProgramMain = void (*)();

// The whole process: start-up, the three threads, the window. Never returns in practice.
int runtime_main(int argc, char** argv, ProgramMain program);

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
