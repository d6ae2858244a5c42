// The main module of the loan example, statements 10 to 300:
//
//   10 SCREEN 12
//   20 PRINT "Loan payments"
//   30 PRINT
//   40 LINE INPUT "Your name: "; who$
//   50 INPUT "Principal"; principal#
//   60 INPUT "Annual rate in percent"; rate!
//   70 INPUT "Years"; years%
//   80 IF years% < 1 OR years% > 100 OR principal# <= 0 THEN
//        PRINT "Give a principal above 0 and 1 to 100 years.": GOTO 300
//   90 r# = rate! / 1200: months% = years% * 12
//  100 IF r# = 0 THEN payment# = principal# / months% ELSE
//        payment# = principal# * r# / (1 - (1 + r#) ^ -months%)
//  110 PRINT
//  120 PRINT USING "Monthly payment for &: $$########.##"; who$; payment#
//  130 PRINT
//  140 PRINT "Year       Interest      Repayment        Balance"
//  150 balance# = principal#
//  160 FOR year% = 1 TO years%
//  170   interest# = 0: repaid# = 0
//  180   FOR month% = 1 TO 12
//  190     part# = balance# * r#
//  200     interest# = interest# + part#: repaid# = repaid# + payment# - part#
//  210     balance# = balance# - (payment# - part#)
//  220   NEXT month%
//  230   IF ABS(balance#) < .005 THEN balance# = 0
//  240   PRINT USING " ###  ###########.##  ###########.##  ###########.##"; year%;
//          interest#; repaid#; balance#
//  250 NEXT year%
//  300 END
#include <cmath>
#include <cstdint>

#include "frame/vars.h"
#include "input/line_input.h"
#include "loan.h"
#include "run/program.h"
#include "run/statements.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "screen/using.h"
#include "strings/strings.h"

namespace {

// INPUT "prompt"; v  ->  the prompt with "? ", then the line into entry 1.
void input_one(uint32_t mark, RtString* prompt, int32_t type, void* target, int line) {
  print_statement({prompt}, false);
  input_item(1, type, target);
  line_input(1, 1);
  statement_end_temps(mark, line);
}

}  // namespace

void loan_main() {
  const uint32_t mark = string_mark();
  RtString* const who = string_new(0, 0);
  double& principal = *var_double();
  double& r = *var_double();
  double& payment = *var_double();
  double& balance = *var_double();
  double& interest = *var_double();
  double& repaid = *var_double();
  double& part = *var_double();
  float& rate = *var_single();
  auto& years = *static_cast<int16_t*>(var_alloc_aligned(2, 2));
  auto& months = *static_cast<int16_t*>(var_alloc_aligned(2, 2));
  auto& year = *static_cast<int16_t*>(var_alloc_aligned(2, 2));
  auto& month = *static_cast<int16_t*>(var_alloc_aligned(2, 2));
  years = months = year = month = 0;

  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  statement_end(10);
  print_statement({literal("Loan payments")}, true);
  statement_end_temps(mark, 20);
  print_statement({}, true);
  statement_end(30);

  // LINE INPUT "Your name: "; who$
  print_statement({literal("Your name: ")}, false);
  input_item(1, TYPE_STRING | TYPE_LINE_INPUT, who);
  line_input(1, 1);
  statement_end_temps(mark, 40);
  input_one(mark, literal("Principal? "), TYPE_DOUBLE, &principal, 50);
  input_one(mark, literal("Annual rate in percent? "), TYPE_SINGLE, &rate, 60);
  input_one(mark, literal("Years? "), TYPE_INTEGER, &years, 70);

  if (if_line(80, years < 1 || years > 100 || principal <= 0 ? -1 : 0)) {
    print_statement({literal("Give a principal above 0 and 1 to 100 years.")}, true);
    statement_end_temps(mark, 80);
    goto line_300;
  }
  r = double(rate) / 1200;
  statement_end(90);
  months = int16_t(years * 12);
  statement_end(90);
  if (r == 0) payment = principal / months;
  else payment = principal * r / (1 - std::pow(1 + r, -double(months)));
  statement_end(100);
  print_statement({}, true);
  statement_end(110);
  print_using_statement(literal("Monthly payment for &: $$########.##"), {who, payment}, true);
  statement_end_temps(mark, 120);
  print_statement({}, true);
  statement_end(130);
  print_statement({literal("Year       Interest      Repayment        Balance")}, true);
  statement_end_temps(mark, 140);
  balance = principal;
  statement_end(150);
  for (year = 1; year <= years; year++) {
    statement_end(160);
    interest = 0;
    repaid = 0;
    statement_end(170);
    for (month = 1; month <= 12; month++) {
      statement_end(180);
      part = balance * r;
      statement_end(190);
      interest = interest + part;
      repaid = repaid + payment - part;
      statement_end(200);
      balance = balance - (payment - part);
      statement_end(210);
    }
    statement_end(220);
    if (if_line(230, std::fabs(balance) < .005 ? -1 : 0)) balance = 0;
    print_using_statement(literal(" ###  ###########.##  ###########.##  ###########.##"),
                          {year, interest, repaid, balance}, true);
    statement_end_temps(mark, 240);
  }
  statement_end(250);

line_300:
  program_end();
}
