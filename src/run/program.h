// The process frame: start-up, the program thread and its parking, shutdown.
#pragma once
#include <cstdint>
#include <string>

using ProgramMain = void (*)();

// The whole process: start-up, the three threads, the window. Never returns in practice.
int runtime_main(int argc, char** argv, ProgramMain program);

// Program thread only: marks it finished and sleeps for good.
[[noreturn]] void park_program_thread();

// The implicit or explicit END of the program module (program thread).
[[noreturn]] void program_end();

// The command line: arguments 1 to argc-1 joined by single spaces (empty below 2).
// COMMAND$ returns a copy of command_line().
std::string join_arguments(int argc, char** argv);
void set_command_line(int argc, char** argv);
const std::string& command_line();

// The directory part of an executable path: cut at the last slash or backslash (without
// it), or just after the last colon; a path without any of them stays whole.
std::string module_directory(const std::string& path);

// The time origin, taken once at start-up: the start of the current second of calendar
// time. time_origin_tick is the low 32 bits of ms_tick at that instant (it may be a little
// below 0 when that second began before the process); time_of_day_origin is the local time
// of day of that second in milliseconds (0 when the local time is unknown). TIMER and the
// BIOS tick count are time_of_day_origin + (ms_tick - time_origin_tick).
extern int32_t time_origin_tick;
extern int32_t time_of_day_origin;
void set_time_origin();

// Start-up: the working directory becomes the executable's directory (failure ignored).
void enter_module_directory();
