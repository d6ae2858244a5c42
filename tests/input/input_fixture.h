// Shared set-up of the input suites: a fresh key layer, strings and run flags, and readers
// that drain the two key queues.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/flags.h"
#include "frame/lowmem.h"
#include "input/keyboard.h"
#include "input/timing.h"
#include "run/program.h"
#include "strings/strings.h"
#include "support/fake_platform.h"

inline std::string inkey() {
  uint32_t mark = string_mark();
  RtString* s = INKEY();
  std::string out(reinterpret_cast<const char*>(s->text), size_t(s->len));
  string_cleanup(mark, 0);
  return out;
}

// Every INKEY$ string until the buffer is empty.
inline std::vector<std::string> drain_inkey() {
  std::vector<std::string> out;
  for (std::string s = inkey(); !s.empty(); s = inkey()) out.push_back(s);
  return out;
}

// Every key-hit code until the ring is empty.
inline std::vector<int32_t> drain_hits() {
  std::vector<int32_t> out;
  for (int32_t c = next_key_hit(); c != 0; c = next_key_hit()) out.push_back(c);
  return out;
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_reset();
    wake_flag.store(0);
  }
  void TearDown() override {
    timing_set_sleep(nullptr);
    fake_clock_remove();
    flags_reset();
  }
};
