// The loan example's program module.
#pragma once

// The main module: asks for the figures, prints the yearly payment table, ends with END.
void loan_main();
