// Error rules: what reaches the report box, its title and text, and what each answer does.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/flags.h"
#include "platform/platform.h"
#include "run/program.h"
#include "support/fake_platform.h"

namespace {

// raised lists the numbers raised before one statement check; the rows show that only the first
// pending number is reported, and that 0 or a negative number is reported as 5.
struct ReportCase {
  std::vector<int> raised;
  int line;
  const char* title;
  const char* text;
};

class ErrorReport : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_reset();
    fake_box_install();
  }
  void TearDown() override {
    fake_box_remove();
    flags_reset();
  }
};

TEST_F(ErrorReport, RulesAsTable) {
  const ReportCase cases[] = {
      {{9}, 120, "Unhandled Error #9", "Line:120\nSubscript out of range\nContinue?"},
      {{9, 13}, 7, "Unhandled Error #9", "Line:7\nSubscript out of range\nContinue?"},
      {{0}, 1, "Unhandled Error #5", "Line:1\nIllegal function call\nContinue?"},
      {{-3}, 2, "Unhandled Error #5", "Line:2\nIllegal function call\nContinue?"},
      {{2000}, 44, "Unhandled Error #2000", "Line:44\nUnprintable error\nContinue?"},
      {{258}, 0, "Unhandled Error #258", "Line:0\nInvalid handle\nContinue?"},
      {{76, 5}, 99999, "Unhandled Error #76", "Line:99999\nPath not found\nContinue?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Resetting the flags and installing a box with a single yes answer for each case keeps each
    // case's report apart from the previous one's.
    flags_reset();
    fake_box_install({BoxAnswer::yes});
    for (int n : c.raised) raise_error(n);
    EXPECT_TRUE(error_pending());
    statement_end(c.line);
    auto shown = fake_box_shown();
    ASSERT_EQ(shown.size(), 1u);
    // A report the program may continue from is a system-modal yes/no box whose text ends with the
    // question.
    EXPECT_EQ(shown[0].kind, BoxKind::yes_no_system_modal);
    EXPECT_EQ(shown[0].title, c.title);
    EXPECT_EQ(shown[0].text, c.text);
    // Yes: the error is gone and the program goes on with the next statement.
    EXPECT_FALSE(error_pending());
    EXPECT_EQ(event_pending.load(), 0);
    EXPECT_EQ(quit_request.load(), 0);
    // A second check with nothing pending shows no further box, so a yes answer leaves nothing
    // behind.
    statement_end(c.line + 1);
    EXPECT_EQ(fake_box_shown().size(), 1u);
  }
}

TEST_F(ErrorReport, MessagesOfTheTable) {
  EXPECT_STREQ(error_message(7), "Out of memory");
  EXPECT_STREQ(error_message(69), "Communication-buffer overflow");
  EXPECT_STREQ(error_message(313), "Source and destination memory have been freed");
  EXPECT_STREQ(error_message(11), "Unprintable error");
  EXPECT_STREQ(error_message(77), "Unprintable error");
  EXPECT_EQ(error_report_text(305, 3), "Line:3\nSource memory has been freed");
  EXPECT_EQ(error_report_title(300), "Critical Error #300");
  EXPECT_EQ(error_report_title(299), "Unhandled Error #299");
  EXPECT_EQ(error_report_title(314), "Unhandled Error #314");
}

TEST_F(ErrorReport, NoEndsTheProgramAndParksIt) {
  fake_box_install({BoxAnswer::no});
  raise_error(ERR_TYPE_MISMATCH);
  std::thread program([] { statement_end(50); });
  program.detach();  // a parked thread never returns
  // Bit 0 of threads_finished marks the program thread as parked; the loop waits up to about five
  // seconds (500 rounds of 10 ms) for it.
  for (int i = 0; i < 500 && (threads_finished.load() & 1) == 0; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(threads_finished.load() & 1, 1);
  EXPECT_EQ(quit_request.load(), 1);
  ASSERT_EQ(fake_box_shown().size(), 1u);
  EXPECT_EQ(fake_box_shown()[0].text, "Line:50\nType mismatch\nContinue?");
}

TEST_F(ErrorReport, PauseHoldsAtTheStatementBoundary) {
  std::atomic<int> done{0};
  // With pause and an event both set, the statement check must wait until pause_flag is cleared;
  // the 50 ms sleep gives it time to finish if it did not wait.
  pause_flag.store(1);
  event_pending.store(1);
  std::thread program([&] {
    statement_end(10);
    done.store(1);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(done.load(), 0);
  pause_flag.store(0);
  program.join();
  EXPECT_EQ(done.load(), 1);
  EXPECT_TRUE(fake_box_shown().empty());
}

// In a child process: a box that prints what it shows, so the parent can match it.
BoxAnswer printing_box(BoxKind kind, const std::string& title, const std::string& text) {
  // Newlines turn into slashes so a whole report lands on one stderr line, which the death-test
  // patterns below match; the box always answers yes.
  std::string flat = text;
  for (auto& ch : flat)
    if (ch == '\n') ch = '/';
  std::fprintf(stderr, "[%s] %s|%s\n", kind == BoxKind::ok ? "OK" : "YESNO", title.c_str(), flat.c_str());
  return BoxAnswer::yes;
}

using ErrorDeath = ErrorReport;

TEST_F(ErrorDeath, CriticalReportShowsOkBoxAndExitsZero) {
  // The threadsafe style runs the child from a fresh start of the test binary rather than a plain
  // fork of this multithreaded process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        platform_set_message_box(printing_box);
        raise_error(ERR_MEM_SOURCE_FREED);
        statement_end(12);
      },
      ::testing::ExitedWithCode(0),
      "\\[OK\\] Critical Error #305\\|Line:12/Source memory has been freed\n");
}

TEST_F(ErrorDeath, ImmediateCriticalErrorsEndAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Row {
    int n;
    const char* expected;
  };
  // Each of these numbers ends the process inside raise_error, with no statement check; several
  // titles carry no number, and the out-of-memory rows carry #1, #2 and #18.
  const Row rows[] = {
      {11, "Critical Error\\|Division by zero"},
      {256, "Critical Error\\|Out of stack space"},
      {257, "Critical Error #1\\|Out of memory"},
      {259, "Critical Error\\|Cannot find dynamic library file"},
      {261, "Critical Error\\|Sub/Function does not exist in dynamic library"},
      {263, "Critical Error\\|Paths/Filename illegal in NIMBO"},
      {270, "Critical Error\\|_GL command called outside of SUB _GL's scope"},
      {271, "Critical Error\\|END/SYSTEM called within SUB _GL's scope"},
      {502, "Critical Error #2\\|Out of memory"},
      {518, "Critical Error #18\\|Out of memory"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.n);
    // Even with an error already pending, the immediate numbers are not dropped.
    EXPECT_EXIT(
        {
          platform_set_message_box(printing_box);
          raise_error(ERR_SUBSCRIPT_OUT_OF_RANGE);
          raise_error(r.n);
        },
        ::testing::ExitedWithCode(0), std::string("\\[OK\\] ") + r.expected + "\n");
  }
}

// Being volatile, the divisor is read at run time, so the compiler cannot fold or drop the
// division.
volatile int zero_divisor = 0;

// Unsanitized and never inlined, the division reaches the processor and traps, rather than being
// reported by the sanitizer.
__attribute__((no_sanitize("integer-divide-by-zero"), noinline)) int divide(int a, int b) { return a / b; }

TEST_F(ErrorDeath, IntegerDivisionByZeroShowsTheBox) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The fault goes through the handler installed with division_by_zero and ends in the same
  // critical OK box as error 11.
  EXPECT_EXIT(
      {
        platform_set_message_box(printing_box);
        platform_install_fpe_handler(division_by_zero);
        std::fprintf(stderr, "%d\n", divide(10, zero_divisor));
      },
      ::testing::ExitedWithCode(0), "\\[OK\\] Critical Error\\|Division by zero\n");
}

}  // namespace
