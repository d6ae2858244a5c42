// The process: its executable and directories, files it creates for itself, replacing it
// with another program, its environment, its exit, and the floating-point unit.
#pragma once
#include <string>
#include <vector>

std::string platform_executable_path();
bool platform_change_directory(const std::string& dir);
std::string platform_current_directory();     // empty when it cannot be told
// Flushes the output streams and ends the process at once with `code` (no exit handlers:
// they would tear the window library down under its own loop).
[[noreturn]] void platform_exit(int code);

// The directory for temporary files: TMPDIR when it names a directory by an absolute
// path, /tmp otherwise. No trailing slash.
std::string platform_temp_directory();
// Creates `path` as a new empty file readable and writable by the user only, never
// opening one that exists. 0 created, 1 the name is taken, -1 any other failure.
int platform_create_new_file(const std::string& path);
bool platform_file_exists(const std::string& path);  // any kind of file
bool platform_remove_file(const std::string& path);
// Replaces this process with the program at `path` (no shell, no search), `args` its
// arguments after the program name. Every descriptor above standard error is closed by the
// replacement. Returns only on failure, with false.
bool platform_exec(const std::string& path, const std::vector<std::string>& args);

// Sets an environment variable for libraries that read it later (the GL driver), unless the
// user has set it.
void platform_env_default(const char* name, const char* value);
// The value of an environment variable, or null.
const char* platform_env(const char* name);

// Floating point: 64-bit mantissa precision (per thread) and the division-by-zero signal.
void platform_set_extended_precision();
void platform_install_fpe_handler(void (*handler)());
