// The sketch example with a frame tap, for its real-window test: the example's own main
// module, and, when HOWL_TAP_DIR names a directory, a thread that answers each request file
// HOWL_TAP_DIR/request by writing the newest published frame to HOWL_TAP_DIR/frame.ppm.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "../../examples/sketch/sketch.cpp"
#include "display/display.h"

namespace {

void serve_taps(std::string dir) {
  const std::filesystem::path request = dir + "/request";
  const std::string frame = dir + "/frame.ppm";
  const std::string partial = dir + "/frame.part";
  for (;;) {
    std::error_code ec;
    if (std::filesystem::exists(request, ec)) {
      if (display_tap_write_ppm(partial.c_str())) std::filesystem::rename(partial, frame, ec);
      std::filesystem::remove(request, ec);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* dir = std::getenv("HOWL_TAP_DIR")) std::thread(serve_taps, std::string(dir)).detach();
  return runtime_main(argc, argv, sketch_main);
}
