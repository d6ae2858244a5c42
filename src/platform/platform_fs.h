// The file system beyond open files: renaming, directories, existence, listings and free
// space. Paths are already in this system's form. Every call that can fail returns one of
// the results below, sorted from the system's error number.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class FsResult {
  ok,
  not_found,       // the named entry does not exist
  path_not_found,  // a directory on the way does not exist or is not a directory
  exists,          // the new name is taken
  access,          // the entry cannot be used so (not empty, busy, a directory, in itself)
  denied,          // permission denied, read-only file system
  other_device,    // a rename to another file system
};

// Renames without ever replacing an existing entry: either the entry has its new name and
// the old one is gone, or nothing changed.
FsResult pfs_rename(const std::string& from, const std::string& to);
FsResult pfs_make_directory(const std::string& path);
FsResult pfs_remove_directory(const std::string& path);  // empty directories only
FsResult pfs_change_directory(const std::string& path);

// 0 nothing there (or not reachable), 1 a file (anything but a directory), 2 a directory;
// symbolic links are followed.
int pfs_kind(const std::string& path);

struct FsEntry {
  std::string name;
  bool directory;
};
// The entries of `directory` (empty: the working directory) whose names match `pattern`
// with "*" and "?" (brackets are ordinary bytes), sorted by name, "." and ".." left out.
FsResult pfs_list(const std::string& directory, const std::string& pattern,
                  std::vector<FsEntry>* out);
// Bytes free to this user on the file system of `path`; -1 when the system cannot tell.
int64_t pfs_free_bytes(const std::string& path);
