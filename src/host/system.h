// The process's environment and commands run by the system's shell.
//
// Program thread only. The environment is the process's own, inherited by every command
// SHELL starts (and by a chained program).
#pragma once
#include <cstdint>

struct RtString;  // strings/strings.h

// ENVIRON$(name): the value of the variable (case matters), or "" when it is not set; an
// empty name is error 5. ENVIRON$(n): the nth entry "NAME=value" counting from 1, "" past
// the last; n below 1 is error 5. Both give new temp strings and do not free the argument.
RtString* ENVIRON_VALUE(RtString* name);
RtString* ENVIRON_ENTRY(int32_t n);
// ENVIRON "name=value": sets the variable for this process and its commands; an empty value
// removes it. Blanks around the name are dropped. No "=", an empty name or a NUL byte is
// error 5.
void ENVIRON(RtString* assignment);

// SHELL command$: runs the command through /bin/sh -c and waits for it to end. The window
// keeps being presented meanwhile; a close request that arrives ends the program at the
// statement check after SHELL. Without a command (passed 0) it is error 5: a window program
// has no console to hand over. A command that cannot be started is error 75.
void SHELL(RtString* command, int32_t passed);
// The exit status of the last SHELL command: 0-255, 128 + the signal number when a signal
// ended it, -1 before the first SHELL or when it could not be started.
int32_t shell_exit_status();
