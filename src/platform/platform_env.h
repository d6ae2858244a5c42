// The process environment, and commands run through the system shell.
#pragma once
#include <string>
#include <vector>

// Every "NAME=value" entry of the environment, in its order.
std::vector<std::string> penv_entries();
// The value of `name`; false when it is not set.
bool penv_get(const std::string& name, std::string* value);
// Sets `name` for this process and the commands it starts; an empty value removes it.
// False when the system refuses (a name with "=", no memory).
bool penv_set(const std::string& name, const std::string& value);

// Runs `command` with /bin/sh -c, with this process's standard input, output and error and
// no other descriptor, and waits for it. Its exit status (0-255), 128 + the signal number
// when a signal ended it, or -1 when it could not be started.
int pshell_run(const std::string& command);
