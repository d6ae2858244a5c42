// The chain hand-over: the start-up check and CHAIN itself. The file's bytes are made and
// checked in chain_format.cpp; here they travel through files and processes.
#include "run/chain.h"

#include <cstring>
#include <random>

#include "files/files.h"
#include "frame/error_codes.h"
#include "frame/errors.h"
#include "platform/platform.h"
#include "run/chain_format.h"
#include "run/program.h"
#include "strings/strings.h"

namespace {

constexpr size_t MARKER_LENGTH = 20;
constexpr size_t FILE_NAME_LENGTH = 12;
constexpr size_t TAIL_LENGTH = MARKER_LENGTH + FILE_NAME_LENGTH;

// ---- The file, whole, through the file statements --------------------------------------

constexpr int32_t MODE_BINARY = 2;
constexpr int32_t ACCESS_READ = 2;
constexpr int32_t ACCESS_WRITE = 3;

// A file name as the file statements take it: a permanent string, freed when done.
struct FileName {
  RtString* string;
  explicit FileName(const std::string& path) : string(string_new(uint32_t(path.size()), 0)) {
    std::memcpy(string->text, path.data(), path.size());
  }
  ~FileName() { string_free(string); }
  FileName(const FileName&) = delete;
  FileName& operator=(const FileName&) = delete;
};

// Closes file number n even while an error is pending (CLOSE would return at once then).
void close_file(int32_t n) {
  if (!error_pending()) CLOSE(n, 1);
  else if (n > 0 && file_number_state(n) == 1) file_close(file_number_record(n));
}

bool read_handover(const std::string& path, std::vector<uint8_t>& bytes) {
  // OPEN for BINARY would make a missing file; a missing hand-over is "File not found".
  if (!platform_file_exists(path)) {
    raise_error(ERR_FILE_NOT_FOUND);
    return false;
  }
  FileName name(path);
  int32_t n = FREEFILE();
  OPEN(name.string, MODE_BINARY, ACCESS_READ, 0, n, 0, 0);
  int64_t size = LOF(n);
  if (!error_pending() && size > 0) {
    bytes.resize(size_t(size));
    file_byte_read(n, -1, bytes.data(), size);
    bytes.resize(size_t(file_bytes_read()));  // a file that shrank meanwhile reads short
  }
  close_file(n);
  return !error_pending();
}

bool write_handover(const std::string& path, const std::vector<uint8_t>& bytes) {
  FileName name(path);
  int32_t n = FREEFILE();
  OPEN(name.string, MODE_BINARY, ACCESS_WRITE, 0, n, 0, 0);
  file_byte_write(n, -1, bytes.data(), int64_t(bytes.size()));
  close_file(n);
  return !error_pending();
}

void close_every_file() { files_close_all(); }

void delete_handover(const std::string& path) {
  FileName name(path);
  KILL(name.string);
}

// ---- Finding the program --------------------------------------------------------------------

std::string find_program(std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.empty() || name.find('\0') != std::string::npos) return {};
  if (name.find('/') != std::string::npos)
    return platform_file_exists(name) ? name : std::string();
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
  const std::string file_name = command.substr(command.size() - FILE_NAME_LENGTH);
  const std::string path = chain_file_path(file_name);
  drop_marker();
  if (error_pending()) return;
  // Only names CHAIN writes: anything else in those three places could be a path or a
  // wildcard for the deletion below.
  for (size_t i = 5; i < 8; ++i)
    if (file_name[i] < '0' || file_name[i] > '9') {
      raise_error(ERR_BAD_FILE_NAME);
      return;
    }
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
    raise_error(ERR_FILE_NOT_FOUND);
    return;
  }
  std::vector<uint8_t> bytes = chain_encode(platform_current_directory());
  std::string name = reserve_file_name();
  if (name.empty()) {
    raise_error(ERR_PATH_FILE_ACCESS);
    return;
  }
  const std::string path = chain_file_path(name);
  if (!write_handover(path, bytes)) {
    platform_remove_file(path);  // KILL would do nothing with the error pending
    return;
  }
  close_every_file();
  platform_exec(target, {std::string(CHAIN_MARKER) + name});
  delete_handover(path);
  raise_error(ERR_PATH_FILE_ACCESS);
}
