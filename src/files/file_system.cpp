// The file-system statements: NAME, MKDIR, RMDIR, CHDIR, FILES, the existence tests and the
// working directory, over the platform's file-system calls.
#include <string>
#include <vector>

#include "files/files.h"
#include "frame/error_codes.h"
#include "frame/errors.h"
#include "platform/platform_process.h"
#include "platform/platform_fs.h"
#include "screen/text.h"
#include "strings/strings.h"

namespace {

constexpr int32_t FILES_COLUMN = 18;

// The system's form of a program's name: "\" becomes "/". False (with error 64 raised) for
// an empty name or one with a NUL byte.
bool mapped(const RtString* name, std::string* path) {
  // The comma expression raises error 64 and then returns false.
  if (!name || name->len == 0) return raise_error(ERR_BAD_FILE_NAME), false;
  path->assign(reinterpret_cast<const char*>(name->text), size_t(name->len));
  // Checks for NUL and maps backslashes in a single pass over the copy.
  for (char& c : *path) {
    if (c == '\0') return raise_error(ERR_BAD_FILE_NAME), false;
    if (c == '\\') c = '/';
  }
  return true;
}

// Raises the error of a failed call; `missing` is what a missing entry means to it.
void raise_result(FsResult r, int missing) {
  // Only a missing entry depends on the caller: NAME passes 53, the directory statements pass 76.
  switch (r) {
    case FsResult::ok: return;
    case FsResult::not_found: return raise_error(missing);
    case FsResult::path_not_found: return raise_error(ERR_PATH_NOT_FOUND);
    case FsResult::exists: return raise_error(ERR_FILE_ALREADY_EXISTS);
    case FsResult::access: return raise_error(ERR_PATH_FILE_ACCESS);
    case FsResult::denied: return raise_error(ERR_PERMISSION_DENIED);
    case FsResult::other_device: return raise_error(ERR_RENAME_ACROSS_DISKS);
  }
}

// Each call makes a temp string; the callers release it with string_cleanup.
void print_piece(const std::string& text) { print_item(string_from_bytes(text.data(), int32_t(text.size()))); }

}  // namespace

void NAME(RtString* old_name, RtString* new_name) {
  if (error_pending()) return;
  std::string from, to;
  if (!mapped(old_name, &from) || !mapped(new_name, &to)) return;
  raise_result(pfs_rename(from, to), ERR_FILE_NOT_FOUND);
}

void MKDIR(RtString* path) {
  if (error_pending()) return;
  std::string p;
  if (!mapped(path, &p)) return;
  FsResult r = pfs_make_directory(p);
  // An existing name is reported as a path/file access error (75) rather than "file already
  // exists".
  raise_result(r == FsResult::exists ? FsResult::access : r, ERR_PATH_NOT_FOUND);
}

void RMDIR(RtString* path) {
  if (error_pending()) return;
  std::string p;
  if (!mapped(path, &p)) return;
  raise_result(pfs_remove_directory(p), ERR_PATH_NOT_FOUND);
}

void CHDIR(RtString* path) {
  if (error_pending()) return;
  std::string p;
  if (!mapped(path, &p)) return;
  raise_result(pfs_change_directory(p), ERR_PATH_NOT_FOUND);
}

void FILES(RtString* pattern, int32_t passed) {
  if (error_pending()) return;
  std::string dir, name = "*";
  if (passed) {
    std::string p;
    if (!mapped(pattern, &p)) return;
    bool wild = p.find_first_of("*?") != std::string::npos;
    // A non-wild pattern naming a directory (kind 2) lists all of that directory. Otherwise the
    // pattern splits at the last "/". Example: "docs\*.BAS" gives dir "docs/" and name "*.BAS",
    // while "docs/" keeps name "*".
    if (!wild && pfs_kind(p) == 2) {
      dir = p;
    } else {
      size_t slash = p.rfind('/');
      if (slash == std::string::npos) {
        name = p;
      } else {
        dir = p.substr(0, slash + 1);
        if (slash + 1 < p.size()) name = p.substr(slash + 1);
      }
    }
  }
  std::vector<FsEntry> entries;
  FsResult r = pfs_list(dir, name, &entries);
  if (r != FsResult::ok) return raise_result(r, ERR_PATH_NOT_FOUND);
  if (entries.empty()) return raise_error(ERR_FILE_NOT_FOUND);

  uint32_t mark = string_mark();
  // An empty or relative dir is shown under the working directory; an absolute one is shown as it
  // is. Example: working directory "/work" with dir "docs/" gives "/work/docs/", then
  // "/work/docs".
  std::string shown = dir.empty() || dir[0] != '/' ? platform_current_directory() : "";
  if (!dir.empty()) shown += (shown.empty() || shown.back() == '/' ? "" : "/") + dir;
  // The size check keeps a root "/" from being emptied.
  if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  print_piece(shown);
  print_line_end();
  for (const FsEntry& e : entries) {
    std::string text = e.directory ? e.name + " <DIR>" : e.name;
    // Pads to the next multiple of 18, always adding at least one space. "A.BAS" gets 13 spaces;
    // an 18-character name gets 18.
    text.append(size_t(FILES_COLUMN - int32_t(text.size()) % FILES_COLUMN), ' ');
    print_piece(text);  // a new line first when it does not fit
    // Releases the entry's temp straight away, so a long listing does not pile up temps.
    string_cleanup(mark, 0);
  }
  print_line_end();
  int64_t free_bytes = pfs_free_bytes(dir);
  // A negative count from the platform is shown as "?".
  print_piece((free_bytes < 0 ? std::string("?") : std::to_string(free_bytes)) + " Bytes free");
  print_line_end();
  string_cleanup(mark, 0);
}

int32_t file_exists(RtString* name) {
  // Applies the same mapping as `mapped` but never raises: a null name or one with a NUL byte is
  // just 0.
  if (error_pending() || !name) return 0;
  std::string p(reinterpret_cast<const char*>(name->text), size_t(name->len));
  for (char& c : p) {
    if (c == '\0') return 0;
    if (c == '\\') c = '/';
  }
  return pfs_kind(p) == 1 ? -1 : 0;
}

int32_t directory_exists(RtString* name) {
  if (error_pending() || !name) return 0;
  std::string p(reinterpret_cast<const char*>(name->text), size_t(name->len));
  for (char& c : p) {
    if (c == '\0') return 0;
    if (c == '\\') c = '/';
  }
  return pfs_kind(p) == 2 ? -1 : 0;
}

RtString* current_directory() {
  // While an error is pending, the result is an empty literal rather than a platform call.
  if (error_pending()) return string_literal("");
  std::string d = platform_current_directory();
  return string_from_bytes(d.data(), int32_t(d.size()));
}
