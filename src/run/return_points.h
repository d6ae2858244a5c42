// The program module's return-point stack: GOSUB pushes the code of its call site, RETURN
// pops it and resumes after that call site.
#pragma once
#include <cstdint>

// Pushes a return code. The stack starts with room for 16,384 codes and doubles when full;
// when it cannot grow, the critical error "Out of stack space" (256) ends the program.
void return_point_push(int32_t code);

// Pops the newest code. With an empty stack it raises "RETURN without GOSUB" (3) and
// returns -1, which no call site uses: the program then goes on after the RETURN.
int32_t return_point_pop();

// Codes waiting on the stack, and its current capacity.
int32_t return_point_depth();
int32_t return_point_capacity();

// Tests: drop every pending code (the storage is kept).
void return_points_clear();
