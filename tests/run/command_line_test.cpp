// The command line, the module directory rule and the time origin.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "frame/error_codes.h"
#include "frame/flags.h"
#include "input/timing.h"
#include "platform/platform.h"
#include "run/program.h"
#include "strings/strings.h"
#include "support/fake_platform.h"

namespace {

TEST(CommandLine, JoinsArgumentsWithSingleSpaces) {
  struct Case {
    std::vector<const char*> args;
    const char* expected;
  };
  // argv[0] is dropped and empty arguments still take a separator, so {"howl", "", ""} joins two
  // empty strings into one space.
  const Case cases[] = {
      {{"howl"}, ""},
      {{"howl", "a", "b"}, "a b"},
      {{"howl", "a", "", "b"}, "a  b"},
      {{"howl", ""}, ""},
      {{"howl", "", ""}, " "},
      {{"howl", "one two"}, "one two"},
  };
  strings_startup();
  for (const auto& c : cases) {
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    EXPECT_EQ(join_arguments(int(argv.size()), argv.data()), c.expected);
    // COMMAND() is checked against set_command_line on the same argv, so both paths must agree on
    // every case.
    set_command_line(int(argv.size()), argv.data());
    RtString* s = COMMAND();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->text), size_t(s->len)), c.expected);
    EXPECT_NE(COMMAND(), s);  // a fresh copy each time
  }
  EXPECT_EQ(join_arguments(0, nullptr), "");

  // Like every operation, COMMAND$ gives the empty string while an error is pending.
  pending_error.store(ERR_ILLEGAL_FUNCTION_CALL);
  EXPECT_EQ(COMMAND()->len, 0);
  pending_error.store(0);
  EXPECT_EQ(COMMAND()->len, 7);  // "one two", the last command line set
}

TEST(ModuleDirectory, CutsAtTheLastSeparatorOrAfterAColon) {
  struct Case {
    const char* path;
    const char* dir;
  };
  // The cut keeps a colon but drops a slash or backslash: "C:howl.exe" keeps "C:", "/howl" gives
  // "", and a path with neither, like "howl", comes back whole.
  const Case cases[] = {
      {"/usr/games/howl", "/usr/games"},
      {"C:\\games\\howl.exe", "C:\\games"},
      {"C:howl.exe", "C:"},
      {"howl", "howl"},
      {"/howl", ""},
      {"a/b:c", "a/b:"},
  };
  for (const auto& c : cases) EXPECT_EQ(module_directory(c.path), c.dir) << c.path;
}

TEST(ModuleDirectory, StartedElsewhereRunsInTheExecutablesDirectory) {
  char before[PATH_MAX];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(chdir("/"), 0);
  enter_module_directory();
  char now[PATH_MAX];
  ASSERT_NE(getcwd(now, sizeof now), nullptr);
  std::string exe = platform_executable_path();
  EXPECT_EQ(std::string(now), exe.substr(0, exe.rfind('/')));
  ASSERT_EQ(chdir(before), 0);
}

TEST(TimeOrigin, AlignedToTheStartOfTheCurrentSecond) {
  // With the fake tick clock at 5000, an origin set 250 ms into a second becomes 4750.
  fake_clock_install(5000);
  int64_t wall_before = platform_calendar_time_ms();
  set_time_origin();
  int64_t wall_after = platform_calendar_time_ms();
  fake_clock_remove();
  // The bounds only hold when both wall readings fall in the same second.
  if (wall_before / 1000 != wall_after / 1000) GTEST_SKIP() << "a second boundary passed";
  // The origin lies as far before "now" as the current second had run.
  EXPECT_GE(5000 - time_origin_tick, wall_before % 1000);
  EXPECT_LE(5000 - time_origin_tick, wall_after % 1000);
  int h, m, s;
  ASSERT_TRUE(platform_local_time(wall_before / 1000, &h, &m, &s));
  // At 01:02:03 local time this origin is 3723000 milliseconds after midnight, with no fraction of
  // the second.
  EXPECT_EQ(time_of_day_origin, (h * 3600 + m * 60 + s) * 1000);
}

}  // namespace
