// Shared set-up of the sound suites: a fresh runtime, music strings made from program text,
// string and number variables in the low-memory segment and their reference bytes.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/lowmem.h"
#include "run/program.h"
#include "sound/sound.h"
#include "strings/strings.h"
#include "support/take_error.h"

class SoundTest : public ::testing::Test {
 public:
  void SetUp() override { runtime_reset(); }
  void TearDown() override {
    sound_reset();
    take_error();
  }

  static RtString* str(const std::string& s) {
    return string_from_bytes(s.data(), int32_t(s.size()));
  }
  static std::string ref(int code, uint16_t offset) {
    const char bytes[3] = {char(code), char(offset & 0xFF), char(offset >> 8)};
    return std::string(bytes, 3);
  }
  // A string variable in the low-memory segment holding s; returns its X reference.
  static std::string string_var(const std::string& s) {
    RtString* v = string_new_low(uint32_t(s.size()), 0);
    std::memcpy(v->text, s.data(), s.size());
    return ref(3, v->low_descriptor_offset);
  }
  // A 16-bit integer variable in the segment holding n; returns its "=" reference bytes.
  static std::string int_var(int16_t n) {
    RtString* v = string_new_low(2, 0);
    std::memcpy(v->text, &n, 2);
    return ref(2, uint16_t(v->text - (low_memory + 0x500)));
  }
};
