// The game with a frame tap, for the real-window tests: the same program module as howl,
// and, when HOWL_TAP_DIR names a directory, a thread that answers each request file
// HOWL_TAP_DIR/request by writing the newest published frame to HOWL_TAP_DIR/frame.ppm
// and then removing the request. A test compares that frame with a screenshot.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "display/display.h"
#include "game/game.h"
#include "run/program.h"

namespace {

void serve_taps(std::string dir) {
  const std::filesystem::path request = dir + "/request";
  const std::string frame = dir + "/frame.ppm";
  const std::string partial = dir + "/frame.part";
  for (;;) {
    std::error_code ec;
    if (std::filesystem::exists(request, ec)) {
      // Written under another name first, so the test never reads half a picture.
      if (display_tap_write_ppm(partial.c_str())) std::filesystem::rename(partial, frame, ec);
      std::filesystem::remove(request, ec);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* dir = std::getenv("HOWL_TAP_DIR")) std::thread(serve_taps, std::string(dir)).detach();
  return runtime_main(argc, argv, game_main);
}
