// The chain hand-over: the start-up check and CHAIN itself. The file's bytes are made and
// checked in chain_format.cpp; here they travel through files and processes.
#include "run/chain.h"

#include <cerrno>
#include <random>

#include "frame/errors.h"
#include "platform/platform.h"
#include "run/chain_format.h"
#include "run/program.h"
#include "strings/strings.h"

namespace {

constexpr size_t MARKER_LENGTH = 20;
constexpr size_t FILE_NAME_LENGTH = 12;
constexpr size_t TAIL_LENGTH = MARKER_LENGTH + FILE_NAME_LENGTH;

// ---- The file, whole ------------------------------------------------------------------------

// A system error number as the BASIC error a file statement would raise.
int file_error(int e) {
  return e == ENOENT ? 53 : e == EACCES || e == EPERM ? 70 : e == ENOSPC ? 61 : 75;
}

bool read_handover(const std::string& path, std::vector<uint8_t>& bytes) {
  int e = platform_read_whole_file(path, bytes);
  if (e) raise_error(file_error(e));
  return e == 0;
}

bool write_handover(const std::string& path, const std::vector<uint8_t>& bytes) {
  int e = platform_write_whole_file(path, bytes);
  if (e) raise_error(file_error(e));
  return e == 0;
}

void close_every_file() {}

bool delete_handover(const std::string& path) { return platform_remove_file(path); }

// ---- Finding the program --------------------------------------------------------------------

std::string find_program(std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.empty() || name.find('\0') != std::string::npos) return {};
  if (name.find('/') != std::string::npos) return platform_file_exists(name) ? name : std::string();
  const std::string dirs[] = {platform_current_directory(),
                              module_directory(platform_executable_path())};
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    std::string path = dir == "/" ? "/" + name : dir + "/" + name;
    if (platform_file_exists(path)) return path;
  }
  return {};
}

// Takes a free hand-over file name in the temporary directory by creating the file; empty
// when none could be created.
std::string reserve_file_name() {
  std::random_device seed;
  int first = int(seed() % 900);
  for (int i = 0; i < 900; ++i) {
    std::string name = "chain" + std::to_string(100 + (first + i) % 900) + ".tmp";
    int r = platform_create_new_file(chain_file_path(name));
    if (r == 0) return name;
    if (r < 0) break;
  }
  return {};
}

void drop_marker() {
  const std::string& command = command_line();
  std::string rest = command.substr(0, command.size() - TAIL_LENGTH);
  if (!rest.empty()) rest.pop_back();  // the space before the marker
  char program_name[] = "";
  char* argv[] = {program_name, rest.data(), nullptr};
  set_command_line(rest.empty() ? 1 : 2, argv);
}

}  // namespace

std::string chain_file_path(const std::string& file_name) {
  return platform_temp_directory() + "/" + file_name;
}

bool chain_marker_present(const std::string& command) {
  const size_t n = command.size();
  if (n < TAIL_LENGTH) return false;
  if (command.compare(n - 4, 4, ".tmp") != 0) return false;
  const std::string head = std::string(CHAIN_MARKER) + "chain";
  return command.compare(n - TAIL_LENGTH, head.size(), head) == 0;
}

void chain_receive() {
  const std::string& command = command_line();
  if (!chain_marker_present(command)) return;
  const std::string path = chain_file_path(command.substr(command.size() - FILE_NAME_LENGTH));
  drop_marker();
  if (error_pending()) return;
  std::vector<uint8_t> bytes;
  if (!read_handover(path, bytes)) return;
  ChainHandover handover;
  if (int e = chain_decode(bytes.data(), bytes.size(), handover)) {
    raise_error(e);
    return;
  }
  chain_apply(handover);
  if (error_pending()) return;
  delete_handover(path);
  platform_change_directory(handover.directory);  // a failure is ignored
}

void chain_send(const RtString* program) {
  if (error_pending() || !program) return;
  std::string target = find_program(
      std::string(reinterpret_cast<const char*>(program->text), size_t(program->len)));
  if (target.empty()) {
    raise_error(53);
    return;
  }
  std::vector<uint8_t> bytes = chain_encode(platform_current_directory());
  std::string name = reserve_file_name();
  if (name.empty()) {
    raise_error(75);
    return;
  }
  const std::string path = chain_file_path(name);
  if (!write_handover(path, bytes)) {
    delete_handover(path);
    return;
  }
  close_every_file();
  platform_exec(target, {std::string(CHAIN_MARKER) + name});
  delete_handover(path);
  raise_error(75);
}
