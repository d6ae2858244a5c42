// File names from the fuzz bytes through the serial device name rule ("COMn:" and its
// settings): every name is an ordinary file name, a serial name or a bad serial name.
#include <cstdlib>

#include "files/files.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RtFile settings{};
  int32_t r = serial_name_parse(data, int32_t(size), &settings);
  if (r != 0 && r != 1 && r != FILE_BAD_DEVICE_NAME) std::abort();
  return 0;
}
