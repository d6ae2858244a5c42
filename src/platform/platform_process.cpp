// The process on Linux: the executable's path, the working and temporary directories,
// creating a file that must not exist yet, replacing the process with another program, the
// environment and the exit.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform_console.h"
#include "platform/platform_process.h"

std::string platform_current_directory() {
  std::string dir(256, '\0');
  for (;;) {
    if (getcwd(dir.data(), dir.size())) {
      dir.resize(std::char_traits<char>::length(dir.c_str()));
      return dir;
    }
    if (errno != ERANGE || dir.size() > (1u << 20)) return {};
    dir.resize(dir.size() * 2);
  }
}

std::string platform_temp_directory() {
  const char* env = std::getenv("TMPDIR");
  struct stat st;
  if (env && env[0] == '/' && stat(env, &st) == 0 && S_ISDIR(st.st_mode)) {
    std::string dir = env;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
  }
  return "/tmp";
}

int platform_create_new_file(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return errno == EEXIST ? 1 : -1;
  close(fd);
  return 0;
}

bool platform_file_exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool platform_remove_file(const std::string& path) { return unlink(path.c_str()) == 0; }

namespace {

// Marks every descriptor above standard error close-on-exec, so that they close only
// when the replacement succeeds.
void close_on_exec_all() {
#ifdef CLOSE_RANGE_CLOEXEC
  if (close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
  DIR* d = opendir("/proc/self/fd");
  if (!d) return;
  int own = dirfd(d);
  while (dirent* e = readdir(d)) {
    char* end;
    long fd = std::strtol(e->d_name, &end, 10);
    if (*end || end == e->d_name || fd <= 2 || fd == own) continue;
    int flags = fcntl(int(fd), F_GETFD);
    if (flags >= 0) fcntl(int(fd), F_SETFD, flags | FD_CLOEXEC);
  }
  closedir(d);
}

}  // namespace

bool platform_exec(const std::string& path, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  close_on_exec_all();
  execv(path.c_str(), argv.data());
  return false;
}

std::string platform_executable_path() {
  std::vector<char> buf(65536);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return std::string();
  return std::string(buf.data(), size_t(n));
}

bool platform_change_directory(const std::string& dir) {
  return chdir(dir.c_str()) == 0;
}

// The process ends while the window thread still runs the FreeGLUT main loop; running the
// exit handlers under it would tear FreeGLUT down mid-loop (and FreeGLUT then ends the
// process itself with code 1). So the output streams are flushed and the process ends at
// once with the given code.
void platform_exit(int code) {
  platform_console_flush();
  if (code == 0 && platform_console_failed()) code = 1;
  std::fflush(nullptr);
  _exit(code);
}

void platform_env_default(const char* name, const char* value) { setenv(name, value, 0); }
const char* platform_env(const char* name) { return getenv(name); }
