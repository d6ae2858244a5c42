// The loan example: a payment table from a name, a principal, an annual rate and a number
// of years typed at INPUT prompts.
#include "loan.h"
#include "run/program.h"

int main(int argc, char** argv) {
  return runtime_main(argc, argv, loan_main,
                      "the loan example: a table of monthly payments for a principal, a rate and a term");
}
