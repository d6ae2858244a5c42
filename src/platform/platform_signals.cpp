// Termination signals (see platform_signals.h): the self-pipe between the handler and the
// watcher thread.
#include "platform/platform_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "platform/platform_threads.h"

namespace {

// The read end [0] is drained by watch() and the write end [1] is fed by on_signal; both stay -1
// until the pipe is made, which is also what makes the setup run only once.
int wake_pipe[2] = {-1, -1};
std::atomic<void (*)()> close_request{nullptr};

// errno is saved and restored because write may change it while the interrupted code could be
// about to read its own errno.
void on_signal(int number) {
  int saved = errno;
  char byte = char(number);
  ssize_t ignored = write(wake_pipe[1], &byte, 1);  // a full pipe has a wake pending already
  (void)ignored;
  errno = saved;
}

void watch() {
  for (;;) {
    char byte;
    ssize_t n = read(wake_pipe[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    // End of file or any other read error ends the watcher thread.
    if (n <= 0) return;
    if (auto request = close_request.load(std::memory_order_acquire)) request();
  }
}

}  // namespace

void platform_watch_termination(void (*request)()) {
  close_request.store(request, std::memory_order_release);
  // Already set up: only the request is replaced, and no second thread or handler appears.
  if (wake_pipe[0] >= 0) return;
  if (pipe2(wake_pipe, O_CLOEXEC) != 0) return;
  // A non-blocking write end keeps the handler from blocking when the pipe is full.
  fcntl(wake_pipe[1], F_SETFL, fcntl(wake_pipe[1], F_GETFL) | O_NONBLOCK);
  platform_start_thread(watch, "signals");
  for (int number : {SIGTERM, SIGHUP, SIGINT}) {
    struct sigaction old{};
    // A signal that was ignored at start stays ignored.
    if (sigaction(number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action{};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
  }
}
