// Termination signals: SIGTERM, SIGHUP and SIGINT (a logout, `kill`, Ctrl+C in the terminal
// that started the program) as a request to close.
#pragma once

// Installs the handlers (once; a signal the process was started with ignored stays
// ignored). The handler itself only writes a byte to a pipe, which is all a signal handler
// may safely do; a watcher thread of its own then calls
// `request` for each signal received, outside the handler.
void platform_watch_termination(void (*request)());
