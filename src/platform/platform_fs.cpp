// The file system on Linux: renameat2 without replacement (with a link-and-unlink fall-back
// for files on file systems that lack it), mkdir, rmdir, chdir, stat, directory listings
// through opendir and fnmatch, and statvfs.
#include "platform/platform_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// The directory part of a path ("." when there is none), to tell a missing entry from a
// missing directory on the way.
std::string parent_of(const std::string& path) {
  size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return "/";
  size_t slash = path.rfind('/', end);
  if (slash == std::string::npos) return ".";
  size_t keep = path.find_last_not_of('/', slash);
  return keep == std::string::npos ? "/" : path.substr(0, keep + 1);
}

FsResult from_errno(int e, const std::string& path) {
  switch (e) {
    case ENOENT:
      return pfs_kind(parent_of(path)) == 2 ? FsResult::not_found : FsResult::path_not_found;
    case ENOTDIR: return FsResult::path_not_found;
    case EEXIST: return FsResult::exists;
    case EACCES: case EPERM: case EROFS: return FsResult::denied;
    case EXDEV: return FsResult::other_device;
    default: return FsResult::access;  // ENOTEMPTY, EBUSY, EINVAL, EISDIR, ELOOP, ...
  }
}

}  // namespace

FsResult pfs_rename(const std::string& from, const std::string& to) {
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return from_errno(errno, from);
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return FsResult::ok;
  int e = errno;
  if (e == EEXIST) return FsResult::exists;
  if (e != EINVAL && e != ENOSYS) return from_errno(e, e == ENOENT ? to : from);
  // A file system without the no-replace rename (or a directory moved into itself, which
  // the plain rename refuses as well).
  if (S_ISDIR(st.st_mode)) {
    struct stat taken;
    if (lstat(to.c_str(), &taken) == 0) return FsResult::exists;
    return rename(from.c_str(), to.c_str()) == 0 ? FsResult::ok : from_errno(errno, to);
  }
  // A file: the new link is made exclusively, then the old name goes; if it cannot, the new
  // name is taken back, so the rename happens whole or not at all.
  if (link(from.c_str(), to.c_str()) != 0) return from_errno(errno, to);
  if (unlink(from.c_str()) != 0) {
    int u = errno;
    unlink(to.c_str());
    return from_errno(u, from);
  }
  return FsResult::ok;
}

FsResult pfs_make_directory(const std::string& path) {
  return mkdir(path.c_str(), 0777) == 0 ? FsResult::ok : from_errno(errno, path);
}

FsResult pfs_remove_directory(const std::string& path) {
  return rmdir(path.c_str()) == 0 ? FsResult::ok : from_errno(errno, path);
}

FsResult pfs_change_directory(const std::string& path) {
  return chdir(path.c_str()) == 0 ? FsResult::ok : from_errno(errno, path);
}

int pfs_kind(const std::string& path) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return 0;
  return S_ISDIR(st.st_mode) ? 2 : 1;
}

FsResult pfs_list(const std::string& directory, const std::string& pattern,
                  std::vector<FsEntry>* out) {
  std::string dir = directory.empty() ? "." : directory;
  DIR* d = opendir(dir.c_str());
  if (!d) return errno == ENOENT || errno == ENOTDIR ? FsResult::path_not_found
                                                      : from_errno(errno, dir);
  std::string base = dir.back() == '/' ? dir : dir + "/";
  std::string glob;  // "[" stands for itself
  for (char c : pattern) glob += c == '[' ? std::string("[[]") : std::string(1, c);
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (fnmatch(glob.c_str(), name.c_str(), FNM_NOESCAPE) != 0) continue;
    out->push_back(FsEntry{name, pfs_kind(base + name) == 2});
  }
  closedir(d);
  std::sort(out->begin(), out->end(),
            [](const FsEntry& a, const FsEntry& b) { return a.name < b.name; });
  return FsResult::ok;
}

int64_t pfs_free_bytes(const std::string& path) {
  struct statvfs v;
  if (statvfs(path.empty() ? "." : path.c_str(), &v) != 0) return -1;
  return int64_t(v.f_bavail) * int64_t(v.f_frsize);
}
