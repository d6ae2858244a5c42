// The chain hand-over check at start-up: only a command line ending in the marker and a
// hand-over file name counts.
#include <gtest/gtest.h>

#include "frame/chain.h"
#include "frame/errors.h"
#include "run/program.h"

namespace {

void set_line(const char* text) {
  char program[] = "howl";
  char* argv[] = {program, const_cast<char*>(text), nullptr};
  set_command_line(text[0] ? 2 : 1, argv);
}

TEST(ChainReceive, MarkerTest) {
  const std::string marker = std::string(CHAIN_MARKER) + "chain123.tmp";
  struct Case {
    std::string line;
    bool present;
  } cases[] = {
      {"", false},
      {marker, true},
      {"a b " + marker, true},
      {marker.substr(1), false},                        // 31 characters ending in ".tmp"
      {std::string("x").append(marker, 0, 31) + "x", false},  // not ending in ".tmp"
      {std::string(CHAIN_MARKER) + "chaim123.tmp", false},
  };
  for (const Case& c : cases) EXPECT_EQ(chain_marker_present(c.line), c.present) << c.line;
}

TEST(ChainReceive, WithoutTheMarkerNothingChanges) {
  const std::string marker = std::string(CHAIN_MARKER) + "chain123.tmp";
  const std::string lines[] = {
      "",
      "some args.tmp",
      marker.substr(1),                   // 31 characters ending in ".tmp"
      marker + " more",                   // the marker not at the end
      std::string(CHAIN_MARKER) + "chain12.tmpx",
  };
  for (const std::string& line : lines) {
    set_line(line.c_str());
    chain_receive();
    EXPECT_EQ(command_line(), line);
    EXPECT_EQ(pending_error.load(), 0) << line;
  }
}

TEST(ChainReceive, TheMarkerIsTakenOffTheCommandLine) {
  set_line(("a b " + std::string(CHAIN_MARKER) + "chain123.tmp").c_str());
  chain_receive();
  EXPECT_EQ(command_line(), "a b");
  EXPECT_EQ(pending_error.load(), 73);  // the hand-over file cannot be read yet
  pending_error.store(0);
  event_pending.store(0);
  set_line((std::string(CHAIN_MARKER) + "chain999.tmp").c_str());
  chain_receive();
  EXPECT_EQ(command_line(), "");
  pending_error.store(0);
  event_pending.store(0);
}

}  // namespace
