// Error trapping: what the statement check hands to the program's handler, and what it
// still reports.
#include <gtest/gtest.h>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/flags.h"
#include "run/program.h"
#include "support/fake_platform.h"
#include "support/take_error.h"

namespace {

// Each test starts from runtime_reset with a fake box that answers yes to its first two reports;
// TearDown also resets the trap and the flags, so a handler switched on by one test never reaches
// the next.
class ErrorTrap : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_reset();
    fake_box_install({BoxAnswer::yes, BoxAnswer::yes});
  }
  void TearDown() override {
    fake_box_remove();
    error_trap_reset();
    flags_reset();
  }
};

TEST_F(ErrorTrap, HandlerTakesTheErrorInsteadOfTheReport) {
  on_error_goto(true);
  raise_error(ERR_TYPE_MISMATCH);
  // The statement check hands the pending error to the handler instead of showing a box, and
  // records the error number and the line it was given, here 40.
  statement_end(40);
  EXPECT_TRUE(fake_box_shown().empty());
  EXPECT_FALSE(error_pending());
  ASSERT_TRUE(error_trap_taken());
  EXPECT_EQ(ERR(), ERR_TYPE_MISMATCH);
  EXPECT_EQ(ERL(), 40);
  // Entering the handler clears the taken mark; until RESUME, errors are reported rather than
  // trapped.
  error_trap_enter();
  EXPECT_FALSE(error_trap_taken());
  // An error inside the handler is reported, with its own line.
  raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  statement_end(50);
  ASSERT_EQ(fake_box_shown().size(), 1u);
  EXPECT_EQ(fake_box_shown()[0].title, "Unhandled Error #5");
  // RESUME ends the handler; the next error is trapped again.
  EXPECT_TRUE(error_resume());
  EXPECT_EQ(ERR(), 0);
  raise_error(ERR_OUT_OF_DATA);
  statement_end(60);
  EXPECT_TRUE(error_trap_taken());
  EXPECT_EQ(ERL(), 60);
}

TEST_F(ErrorTrap, WithoutHandlerOrForCriticalNumbersTheReportStays) {
  struct Case {
    bool handler;
    int error;
  } cases[] = {{false, ERR_OVERFLOW}, {true, ERR_MEM_SOURCE_FREED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    on_error_goto(c.handler);
    raise_error(c.error);
    // In both cases error_trap_try declines and the error stays pending; take_error clears it so
    // the next case starts empty.
    EXPECT_FALSE(error_trap_try(10));
    EXPECT_TRUE(error_pending());
    EXPECT_FALSE(error_trap_taken());
    take_error();
  }
}

TEST_F(ErrorTrap, ResumeWithoutErrorAndNoResume) {
  EXPECT_FALSE(error_resume());
  EXPECT_EQ(take_error(), ERR_RESUME_WITHOUT_ERROR);
  on_error_goto(true);
  raise_error(ERR_SUBSCRIPT_OUT_OF_RANGE);
  ASSERT_TRUE(error_trap_try(7));
  error_trap_enter();
  error_trap_at_end();
  EXPECT_EQ(take_error(), ERR_NO_RESUME);
}

TEST_F(ErrorTrap, HandlerOffInsideTheHandlerReportsTheErrorBeingHandled) {
  on_error_goto(true);
  raise_error(ERR_BAD_FILE_MODE);
  ASSERT_TRUE(error_trap_try(3));
  error_trap_enter();
  // Switching the handler off inside it puts the error being handled back as the pending one.
  on_error_goto(false);
  EXPECT_EQ(take_error(), ERR_BAD_FILE_MODE);
}

}  // namespace
