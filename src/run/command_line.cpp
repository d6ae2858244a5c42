// The command line as the program sees it, and the start-up working directory rule.
#include <string>

#include "frame/errors.h"
#include "platform/platform_process.h"
#include "run/program.h"
#include "strings/strings.h"

namespace {
std::string command_text;
}

std::string join_arguments(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; i++) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

void set_command_line(int argc, char** argv) { command_text = join_arguments(argc, argv); }
const std::string& command_line() { return command_text; }

RtString* COMMAND() {
  if (error_pending()) return string_from_bytes(nullptr, 0);
  return string_from_bytes(command_text.data(), int32_t(command_text.size()));
}

std::string module_directory(const std::string& path) {
  for (size_t i = path.size(); i-- > 0;) {
    char c = path[i];
    if (c == ':') return path.substr(0, i + 1);
    if (c == '/' || c == '\\') return path.substr(0, i);
  }
  return path;
}

void enter_module_directory() {
  // `howl.sh run` starts a cached executable for a .bas file: the program begins in the
  // directory of its source, which the command names here.
  const char* source_directory = platform_env("HOWL_SOURCE_DIRECTORY");
  if (source_directory && *source_directory) {
    platform_change_directory(source_directory);
    return;
  }
  // A failure leaves the program in the directory it was started in.
  platform_change_directory(module_directory(platform_executable_path()));
}
