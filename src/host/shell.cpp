// SHELL: a command run through the system's shell while the program thread waits. Only the
// program thread stops: the display and window threads go on presenting frames, and a close
// request is seen by the statement check after SHELL (the shutdown parks the thread there).
#include <string>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/events.h"
#include "host/system.h"
#include "platform/platform_env.h"
#include "strings/strings.h"

namespace {

int32_t last_status = -1;

}  // namespace

void SHELL(RtString* command, int32_t passed) {
  if (error_pending()) return;
  if (!passed || !command) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  std::string text(reinterpret_cast<const char*>(command->text), size_t(command->len));
  if (text.find('\0') != std::string::npos) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  flush_held_output();  // the command sees what the program wrote to its files
  last_status = pshell_run(text);
  if (last_status < 0) raise_error(ERR_PATH_FILE_ACCESS);
}

int32_t shell_exit_status() { return last_status; }
