// Console programs: this test executable starts itself again as a console program (chosen
// by HOWL_CONSOLE_PROBE before main runs), feeds its standard input and reads what it
// writes to standard output and standard error, and its exit status.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/flags.h"
#include "input/line_input.h"
#include "input/timing.h"
#include "run/program.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "strings/number_text.h"
#include "strings/strings.h"

extern char** environ;

namespace {

// ---- The probe programs (run in the child) ----

void print_program() {
  print_statement({string_literal("Sum"), number_text_int(12), PRINT_COMMA, string_literal("x")}, true);
  print_statement({string_literal("no line end")}, false);
  print_statement({string_literal(" ok"), number_text_single(-1.5f)}, true);
  WRITE_statement({{string_literal("a,b"), true}, {number_text_int(7), false}});
  statement_end(10);
  program_end();
}

void input_program() {
  for (int line = 10;; line += 10) {  // reads names until the input ends
    RtString* name = string_new(0, 0);
    int32_t age = 0;
    print_text(string_literal("Name, age"), 0);
    input_item(1, TYPE_STRING, name);
    input_item(2, TYPE_LONG, &age);
    line_input(2, 1);
    statement_end(line);
    uint32_t mark = string_mark();
    print_statement({string_literal("[Hi "), name, number_text_int(age), string_literal("]")}, true);
    string_cleanup(mark, 0);
  }
}

void inkey_program() {
  for (int got = 0; got < 4;) {
    uint32_t mark = string_mark();
    RtString* k = INKEY();
    if (k->len == 1) {
      print_statement({number_text_int(k->text[0])}, false);
      got++;
    }
    string_cleanup(mark, 0);
    statement_end(20);
  }
  print_line_end();
  program_end();
}

void error_program() {
  print_statement({string_literal("before")}, true);
  raise_error(ERR_SUBSCRIPT_OUT_OF_RANGE);
  statement_end(120);
  print_statement({string_literal("after")}, true);  // never runs: the report ends it
  program_end();
}

void screen_program() {
  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  statement_end(30);
  program_end();
}

ProgramMain probe_program(const char* name) {
  std::string n = name;
  if (n == "print") return print_program;
  if (n == "input") return input_program;
  if (n == "inkey") return inkey_program;
  if (n == "error") return error_program;
  if (n == "screen") return screen_program;
  return nullptr;
}

// A probe child becomes the console program once main has started (the runtime's statics
// are constructed by then) and never returns.
struct ProbeStart : ::testing::Environment {
  void SetUp() override {
    const char* name = std::getenv("HOWL_CONSOLE_PROBE");
    if (!name) return;
    // The test runner has written its banner to descriptors 1 and 2 (sent nowhere); the
    // parent's pipes wait on 3 and 4.
    dup2(3, 1);
    dup2(4, 2);
    close(3);
    close(4);
    static char arg0[] = "probe";
    static char* argv[] = {arg0, nullptr};
    std::exit(runtime_main_console(1, argv, probe_program(name)));
  }
};
::testing::Environment* const probe_start = ::testing::AddGlobalTestEnvironment(new ProbeStart);

// ---- The parent side ----

struct ProbeRun {
  std::string out, err;
  int status = -1;
};

std::string slurp(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, size_t(n));
  close(fd);
  return s;
}

ProbeRun run_probe(const char* program, const std::string& input) {
  char in_path[] = "/tmp/howl_console_inXXXXXX";
  int in_fd = mkstemp(in_path);
  EXPECT_EQ(write(in_fd, input.data(), input.size()), ssize_t(input.size()));
  lseek(in_fd, 0, SEEK_SET);
  unlink(in_path);
  int out[2], err[2];
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 3);
  posix_spawn_file_actions_adddup2(&actions, err[1], 4);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string probe = std::string("HOWL_CONSOLE_PROBE=") + program;
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);  // no window needed
  env.push_back(probe.data());
  env.push_back(nullptr);
  char self[] = "/proc/self/exe";
  char* argv[] = {self, nullptr};
  pid_t pid;
  EXPECT_EQ(posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, env.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(in_fd);
  close(out[1]);
  close(err[1]);
  ProbeRun r;
  r.out = slurp(out[0]);
  r.err = slurp(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

TEST(Console, PrintWritesStandardOutput) {
  ProbeRun r = run_probe("print", "");
  EXPECT_EQ(r.out,
            "Sum 12        x\n"
            "no line end ok-1.5\n"
            "\"a,b\",7\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST(Console, InputReadsLinesAndEndsWithTheInput) {
  // CR LF, LF and a last line without its end; no echo of the typed text.
  ProbeRun r = run_probe("input", "Ann,31\r\n\"Smith, J\",40\nBo");
  EXPECT_EQ(r.out,
            "Name, age[Hi Ann 31]\n"
            "Name, age[Hi Smith, J 40]\n"
            "Name, age");  // the input ended while the third INPUT waited
  EXPECT_EQ(r.status, 0);
}

TEST(Console, InkeyTakesBytesWithLineEndsFolded) {
  ProbeRun r = run_probe("inkey", "a\r\nb\n");
  EXPECT_EQ(r.out, " 97 13 98 13\n");
  EXPECT_EQ(r.status, 0);
}

TEST(Console, ErrorsAreReportedOnStandardError) {
  ProbeRun r = run_probe("error", "");
  EXPECT_EQ(r.out, "before\n");
  EXPECT_EQ(r.err, "Unhandled Error #9\nLine:120\nSubscript out of range\n");
  EXPECT_EQ(r.status, 1);
  r = run_probe("screen", "");
  EXPECT_EQ(r.err, "Unhandled Error #5\nLine:30\nIllegal function call\n");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
