// Console input and output over file descriptors 0, 1 and 2.
#include "platform/platform_console.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// Output: one program thread writes; the shutdown flushes after it has parked.
char out_buffer[65536];
size_t out_held = 0;

// Input: read in blocks so a piped file is not read a byte per call.
int in_fd = 0;
char in_buffer[4096];
size_t in_next = 0, in_end = 0;
bool in_finished = false;

std::atomic<bool> failed{false};

void write_all(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a closed pipe: the output is lost, the program goes on
    bytes += n;
    length -= size_t(n);
  }
}

// Refills the input buffer; false at the end of input.
bool refill() {
  if (in_finished) return false;
  for (;;) {
    ssize_t n = ::read(in_fd, in_buffer, sizeof in_buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      in_finished = true;
      return false;
    }
    in_next = 0;
    in_end = size_t(n);
    return true;
  }
}

}  // namespace

void platform_console_write(const void* bytes, size_t length) {
  const char* p = static_cast<const char*>(bytes);
  if (out_held + length > sizeof out_buffer) {
    platform_console_flush();
    if (length > sizeof out_buffer) {
      write_all(1, p, length);
      return;
    }
  }
  std::memcpy(out_buffer + out_held, p, length);
  out_held += length;
  // A terminal sees each line as it is finished; a pipe or file gets whole blocks.
  static const bool terminal = ::isatty(1) == 1;
  if (terminal && std::memchr(p, '\n', length)) platform_console_flush();
}

void platform_console_flush() {
  if (out_held == 0) return;
  write_all(1, out_buffer, out_held);
  out_held = 0;
}

void platform_console_error(const char* text, size_t length) {
  platform_console_flush();
  write_all(2, text, length);
}

int platform_console_read() {
  platform_console_flush();
  if (in_next == in_end && !refill()) return CONSOLE_END;
  return static_cast<unsigned char>(in_buffer[in_next++]);
}

int platform_console_poll() {
  if (in_next < in_end) return static_cast<unsigned char>(in_buffer[in_next++]);
  if (in_finished) return CONSOLE_END;
  platform_console_flush();
  pollfd p = {in_fd, POLLIN, 0};
  int r = ::poll(&p, 1, 0);
  if (r <= 0) return CONSOLE_NO_BYTE;
  return platform_console_read();
}

void platform_console_set_failed() { failed.store(true, std::memory_order_relaxed); }
bool platform_console_failed() { return failed.load(std::memory_order_relaxed); }

void platform_console_set_input(int fd) {
  in_fd = fd;
  in_next = in_end = 0;
  in_finished = false;
}
