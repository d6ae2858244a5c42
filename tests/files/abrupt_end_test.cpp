// Held file writes when the process ends abruptly: a critical error (raised on the program
// thread or on another one) and the termination signals, each in a child process that has
// written lines with PRINT # just before.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "display/display.h"
#include "files/file_fixture.h"
#include "frame/error_codes.h"
#include "frame/timers.h"

namespace {

using namespace std::chrono_literals;

constexpr int LINES = 500;

enum class Ending { critical_here, critical_elsewhere, sigterm, sighup, sigint };

std::string expected_text() {
  std::string text;
  for (int i = 0; i < LINES; i++) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

class AbruptEnd : public FileTest {
 protected:
  // The child: writes the lines (they stay held in the buffer), tells the parent through
  // `ready`, then ends as `ending` says while it runs statement checks like a program.
  [[noreturn]] static void child(Ending ending, int ready);
};

void AbruptEnd::child(Ending ending, int ready) {
  fake_box_install();
  bool by_signal = ending != Ending::critical_here && ending != Ending::critical_elsewhere;
  if (by_signal) {
    watch_termination_signals();
    timers_expect_thread(true);
    std::thread(timer_thread_main).detach();
    std::thread([] {
      display_loop();
      shutdown_process();
    }).detach();
  }
  open("out", OPEN_OUTPUT, 1);
  for (int i = 0; i < LINES; i++) {
    uint32_t mark = string_mark();
    PRINT_FILE(1, lit("line " + std::to_string(i)), 0, 0, 1);
    string_cleanup(mark, 0);
  }
  if (ending == Ending::critical_here) critical_error(CRITICAL_FILE_TABLES);
  if (ending == Ending::critical_elsewhere)
    std::thread([] { critical_error(ERR_CRITICAL_OUT_OF_MEMORY); }).detach();
  char byte = 1;
  if (write(ready, &byte, 1) != 1) _exit(90);
  for (int i = 0; i < 10000; i++) {
    statement_end(i);
    std::this_thread::sleep_for(1ms);
  }
  _exit(91);  // nothing ended the program
}

// Waits up to 10 s for the child; its exit code, or -1 when it did not exit by itself.
int reap(pid_t pid) {
  int status = 0;
  for (int i = 0; i < 1000; i++) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(10ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

TEST_F(AbruptEnd, HeldLinesReachTheFile) {
  const struct {
    const char* what;
    Ending ending;
    int signal;
  } cases[] = {
      {"critical error on the program thread", Ending::critical_here, 0},
      {"critical error on another thread", Ending::critical_elsewhere, 0},
      {"SIGTERM", Ending::sigterm, SIGTERM},
      {"SIGHUP", Ending::sighup, SIGHUP},
      {"SIGINT", Ending::sigint, SIGINT},
  };
  for (const auto& c : cases) {
    std::filesystem::remove("out");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      child(c.ending, ready[1]);
    }
    close(ready[1]);
    char byte;
    bool told = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (c.signal != 0 && told) kill(pid, c.signal);
    EXPECT_EQ(reap(pid), 0) << c.what;
    EXPECT_EQ(read_file("out"), expected_text()) << c.what;
  }
}

}  // namespace
