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

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_reset();  // strings, the start-up text screen with auto-resize set, ...
  }
  void TearDown() override { flags_reset(); }

  // The pending error number (0 = none), cleared.
  static int take_error() {
    int e = pending_error.load();
    pending_error.store(0);
    event_pending.store(0);
    return e;
  }
  static void screen12() { SCREEN(12, 0, 0, 0, 0, 1); }
  static RtString* str(const std::string& s) {
    return string_from_bytes(s.data(), int32_t(s.size()));
  }
};
