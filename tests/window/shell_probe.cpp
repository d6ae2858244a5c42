// A program module for the SHELL window test: runs the command given on its command line
// through SHELL, prints "returned" on standard output when SHELL comes back, then waits for
// a key at its statement checks.
#include <cstdio>
#include <string>

#include "host/system.h"
#include "platform/platform_threads.h"
#include "run/program.h"
#include "run/statements.h"
#include "strings/strings.h"

namespace {

void shell_main() {
  std::string command = command_line();
  uint32_t mark = string_mark();
  SHELL(string_from_bytes(command.data(), int32_t(command.size())), 1);
  std::printf("returned %d\n", shell_exit_status());
  std::fflush(stdout);
  statement_end_temps(mark, 10);
  for (;;) {
    platform_sleep_ms(10);
    statement_end(20);
  }
}

}  // namespace

int main(int argc, char** argv) { return runtime_main(argc, argv, shell_main); }
