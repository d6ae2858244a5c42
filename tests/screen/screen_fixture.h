// Shared set-up of the screen suites: a fresh string engine and screen (start-up text
// screen, auto-resize set) for every test, and a way to take the pending error.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "frame/errors.h"
#include "frame/flags.h"
#include "run/program.h"
#include "screen/screen.h"
#include "strings/strings.h"
#include "support/fake_platform.h"
#include "support/take_error.h"

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_reset();  // strings, the start-up text screen with auto-resize set, ...
  }
  void TearDown() override { flags_reset(); }

  static void screen12() { SCREEN(12, 0, 0, 0, 0, SCREEN_MODE); }
  static RtString* str(const std::string& s) {
    return string_from_bytes(s.data(), int32_t(s.size()));
  }
};
