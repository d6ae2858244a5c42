// A frame tap for the real-window tests: when HOWL_TAP_DIR names a directory, a thread answers
// each request file HOWL_TAP_DIR/request by writing the newest published frame to
// HOWL_TAP_DIR/frame.ppm and then removing the request. A test compares that frame with a
// screenshot.
#pragma once
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "display/display.h"

inline void serve_frame_taps(std::string dir) {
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

// Starts the tap thread when HOWL_TAP_DIR is set; does nothing otherwise.
inline void start_frame_tap() {
  if (const char* dir = std::getenv("HOWL_TAP_DIR")) std::thread(serve_frame_taps, std::string(dir)).detach();
}
