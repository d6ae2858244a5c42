// The chain hand-over check at start-up.
#include "frame/chain.h"

#include "frame/errors.h"
#include "run/program.h"

bool chain_marker_present(const std::string& command) {
  const size_t n = command.size();
  if (n < 32) return false;
  if (command.compare(n - 4, 4, ".tmp") != 0) return false;
  return command.compare(n - 32, 25, std::string(CHAIN_MARKER) + "chain") == 0;
}

void chain_receive() {
  const std::string& command = command_line();
  if (!chain_marker_present(command)) return;
  std::string rest = command.substr(0, command.size() - 32);
  if (!rest.empty()) rest.pop_back();  // the space before the marker
  raise_error(73);
  char program_name[] = "";
  char* argv[] = {program_name, rest.data(), nullptr};
  set_command_line(rest.empty() ? 1 : 2, argv);
}
