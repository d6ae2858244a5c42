// The process frame: start-up, the program thread and its parking, shutdown.
#pragma once

using ProgramMain = void (*)();

// The whole process: start-up, the three threads, the window. Never returns in practice.
int runtime_main(int argc, char** argv, ProgramMain program);

// Program thread only: marks it finished and sleeps for good.
[[noreturn]] void park_program_thread();

// The implicit or explicit END of the program module (program thread).
[[noreturn]] void program_end();
