// Hand-over files from the fuzz bytes: read strictly, and the screen of every accepted one
// restored; the screen then goes back to 640 x 480 for the next input.
#include <cstdlib>

#include "fuzz_common.h"
#include "run/chain_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_runtime_once();
  uint32_t mark = string_mark();
  ChainHandover h;
  int r = chain_decode(data, size, h);
  if (r != 0 && r != 5 && r != 62) std::abort();
  if (r == 0) {
    chain_apply(h);
    SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  }
  fuzz_input_end(mark);
  return 0;
}
