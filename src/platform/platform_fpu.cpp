// Floating-point control: the x87 precision field and the SIGFPE handler.
#include "platform/platform_process.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<void (*)()> fpe_handler{nullptr};

void on_sigfpe(int) {
  auto h = fpe_handler.load(std::memory_order_acquire);
  if (h) h();
  // The handler ends the process; if it returned, the faulting instruction would run again.
  _exit(0);
}

}  // namespace

void platform_set_extended_precision() {
#if defined(__x86_64__) || defined(__i386__)
  // Precision control (bits 8-9 of the x87 control word): 11 = 64-bit mantissa.
  unsigned short cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  cw = static_cast<unsigned short>(cw | 0x0300);
  __asm__ volatile("fldcw %0" : : "m"(cw));
#endif
}

void platform_install_fpe_handler(void (*handler)()) {
  fpe_handler.store(handler, std::memory_order_release);
  struct sigaction sa = {};
  sa.sa_handler = on_sigfpe;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGFPE, &sa, nullptr);
}
