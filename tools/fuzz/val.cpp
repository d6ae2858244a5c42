// VAL of the fuzz bytes: never fails but with overflow (error 6), gives a finite value, and
// ignores whatever follows the number (a character that cannot continue one changes nothing).
#include <cmath>
#include <cstdlib>
#include <string>

#include "frame/error_codes.h"
#include "fuzz_common.h"
#include "run/basic_program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_runtime_once();
  uint32_t mark = string_mark();
  double v = string_value(fuzz_string(data, size));
  int error = pending_error.exchange(0);
  if (error != 0 && error != ERR_OVERFLOW) std::abort();
  if (!std::isfinite(v)) std::abort();
  std::string longer(reinterpret_cast<const char*>(data), size);
  longer += 'X';
  double w = string_value(fuzz_string(reinterpret_cast<const uint8_t*>(longer.data()), longer.size()));
  int error2 = pending_error.exchange(0);
  if (error2 != error || (error == 0 && !(v == w || (std::isnan(v) && std::isnan(w))))) std::abort();
  event_pending.store(0);
  string_cleanup(mark, 0);
  return 0;
}
