// The file tests' fixture: a fresh string engine and file layer in a temporary directory
// that is the working directory while a test runs, and small helpers over real files.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "files/files.h"
#include "frame/errors.h"
#include "frame/flags.h"
#include "run/program.h"
#include "strings/strings.h"
#include "support/fake_platform.h"

class FileTest : public ::testing::Test {
 protected:
  std::filesystem::path dir, old_dir;

  void SetUp() override {
    runtime_reset();
    char name[] = "/tmp/howl-files-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    old_dir = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    pending_error.store(0);
    files_reset();
    std::filesystem::current_path(old_dir);
    std::filesystem::remove_all(dir);
  }

  static void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The pending error, cleared.
  static int error() {
    int e = pending_error.exchange(0);
    event_pending.store(0);
    return e;
  }
  static RtString* lit(const std::string& s) {
    return string_from_bytes(s.data(), int32_t(s.size()));
  }
  static RtString* var() { return string_new(0, 0); }
  static std::string str(const RtString* s) {
    return std::string(reinterpret_cast<const char*>(s->text), size_t(s->len));
  }
  // OPEN name FOR mode AS #n.
  static void open(const std::string& name, OpenMode mode, int n, int64_t len = -1) {
    OPEN(lit(name), mode, OPEN_ACCESS_DEFAULT, OPEN_LOCK_DEFAULT, n, len, len != -1);
  }
};
