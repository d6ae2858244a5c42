// ENVIRON$, ENVIRON and SHELL: the environment seen by commands, exit statuses, bad input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "frame/error_codes.h"
#include "host/system.h"
#include "run/program.h"
#include "strings/strings.h"
#include "support/take_error.h"

namespace {

// Each test starts from a reset runtime and gets its own writable directory under /tmp for command
// output. TearDown clears any error still pending, so it cannot leak into the next test, then
// deletes the directory and unsets the variable the tests set.
class HostSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_reset();
    // mkdtemp overwrites the XXXXXX suffix in place, so the name must be a writable array rather
    // than a string literal.
    char name[] = "/tmp/howl-host-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override {
    take_error();
    std::string rm = "rm -rf '" + dir + "'";
    std::system(rm.c_str());
    unsetenv("HOWL_TEST_VALUE");
  }
  std::string dir;

  // Both helpers pass the length explicitly, so strings with embedded NUL bytes are built and read
  // back whole rather than cut at the first zero.
  static RtString* lit(const std::string& s) { return string_from_bytes(s.data(), int32_t(s.size())); }
  static std::string str(const RtString* s) {
    return std::string(reinterpret_cast<const char*>(s->text), size_t(s->len));
  }
};

TEST_F(HostSystem, EnvironmentRoundTripThroughShell) {
  // The value holds spaces, a backslash, a two-byte UTF-8 sequence and an equals sign, so the
  // round trip shows none of them is split, escaped or trimmed.
  const std::string value = "a b\\c \xC3\xA9 = x";
  // The spaces around the name are dropped, since the value is read back under the bare name. The
  // value is everything after the first equals sign, including the later " = x".
  ENVIRON(lit(" HOWL_TEST_VALUE =" + value));
  ASSERT_EQ(take_error(), 0);
  EXPECT_EQ(str(ENVIRON_VALUE(lit("HOWL_TEST_VALUE"))), value);
  // The command sees the variable and writes it back; the program reads what it wrote.
  std::string out = dir + "/out.txt";
  // printf '%s' writes the value with no added newline and no backslash processing, so the file
  // can be compared byte for byte.
  SHELL(lit("printf '%s' \"$HOWL_TEST_VALUE\" > '" + out + "'"), 1);
  EXPECT_EQ(take_error(), 0);
  EXPECT_EQ(shell_exit_status(), 0);
  std::stringstream got;
  got << std::ifstream(out).rdbuf();
  EXPECT_EQ(got.str(), value);

  // ENVIRON$(n) walks the entries; the one set is among them.
  bool found = false;
  for (int n = 1;; ++n) {
    std::string entry = str(ENVIRON_ENTRY(n));
    if (entry.empty()) break;
    found = found || entry == "HOWL_TEST_VALUE=" + value;
  }
  EXPECT_TRUE(found);

  // An empty value removes the variable, for the program and its commands.
  ENVIRON(lit("HOWL_TEST_VALUE="));
  EXPECT_EQ(str(ENVIRON_VALUE(lit("HOWL_TEST_VALUE"))), "");
  // ${HOWL_TEST_VALUE+set} expands to "set" whenever the variable exists, even if it is empty.
  // test -z succeeding therefore means the child shell sees the variable unset, not merely empty.
  SHELL(lit("test -z \"${HOWL_TEST_VALUE+set}\""), 1);
  EXPECT_EQ(shell_exit_status(), 0);
  EXPECT_EQ(take_error(), 0);
}

// "kill -9 $$" makes the shell kill itself, so its status follows the shell rule of 128 plus the
// signal number. 127 is the shell's status for a command that is not found.
TEST_F(HostSystem, ShellExitStatus) {
  struct Case {
    std::string command;
    int32_t status;
  } cases[] = {{"exit 3", 3}, {"true", 0}, {"exit 255", 255}, {"kill -9 $$", 128 + 9},
               {"no-such-command-here 2>/dev/null", 127}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    SHELL(lit(c.command), 1);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(shell_exit_status(), c.status);
  }
}

// Each take_error both checks the error and clears it, so every case starts with no error pending.
TEST_F(HostSystem, BadInputIsError5) {
  SHELL(nullptr, 0);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  // This 7-byte command has a NUL after "true". It is rejected as a whole rather than run as its
  // first part.
  SHELL(lit(std::string("true\0rm", 7)), 1);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  // Rejected in turn: no equals sign, an empty name, a name made only of spaces, and a NUL inside
  // the text.
  for (const std::string& a : {std::string("NOEQUALS"), std::string("=value"),
                               std::string("  =value"), std::string("A=\0", 3)}) {
    ENVIRON(lit(a));
    EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL) << a;
  }
  ENVIRON_VALUE(lit(""));
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  ENVIRON_ENTRY(0);
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  // A name containing "=" and an index far past the end both give an empty string without setting
  // an error, as the check at 101 confirms.
  EXPECT_EQ(str(ENVIRON_VALUE(lit("A=B"))), "");
  EXPECT_EQ(str(ENVIRON_ENTRY(1 << 30)), "");
  EXPECT_EQ(take_error(), 0);
}

}  // namespace
