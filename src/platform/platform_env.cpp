// The environment through environ, getenv, setenv and unsetenv; commands through
// posix_spawn of /bin/sh with every descriptor above standard error closed in the child,
// default signal handling and an empty signal mask, then waitpid.
#include "platform/platform_env.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>

// Runs shell commands and wraps the C library's environment calls. pshell_run passes environ to
// the child, so names set through penv_set reach the commands it starts.
extern char** environ;

std::vector<std::string> penv_entries() {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) out.emplace_back(*e);
  return out;
}

bool penv_get(const std::string& name, std::string* value) {
  const char* v = std::getenv(name.c_str());
  if (!v) return false;
  *value = v;
  return true;
}

bool penv_set(const std::string& name, const std::string& value) {
  // An empty value removes the name instead of storing it, so penv_get then returns false for it.
  if (value.empty()) return unsetenv(name.c_str()) == 0;
  return setenv(name.c_str(), value.c_str(), 1) == 0;
}

int pshell_run(const std::string& command) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigfillset(&defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  // With the full set and POSIX_SPAWN_SETSIGDEF, every signal this process catches or ignores is
  // back to its default in the child.
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char sh[] = "/bin/sh", dash_c[] = "-c";
  // argv needs non-const char*, so the command is copied into text, which lives until the spawn is
  // done.
  std::string text = command;
  char* argv[] = {sh, dash_c, text.data(), nullptr};
  pid_t pid;
  int started = posix_spawn(&pid, "/bin/sh", &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (started != 0) return -1;
  int status = 0;
  // A signal that interrupts the wait retries it, so the child's status is still collected.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // For example, a command killed by signal 9 returns 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}
