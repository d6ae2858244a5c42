// The forms a program module's statements are written in: string literals of program text,
// the end of a statement with its event check and string cleanup, IF lines, and the key
// wait of classic programs. Every program module uses them.
#pragma once
#include <cstdint>

#include "frame/flags.h"
#include "input/timing.h"
#include "strings/strings.h"

// The string literal of program text, as the program module makes every literal.
template <int32_t N>
inline RtString* literal(const char (&text)[N]) {
  return string_literal_len(text, N - 1);
}

// End of a statement that made temp strings: release them to the procedure's mark, then
// the statement's event check.
inline void statement_end_temps(uint32_t mark, int line) {
  string_cleanup(mark, 0);
  statement_end(line);
}

// An IF line: the event check of the line, then its condition (-1 true, 0 false) decides.
inline bool if_line(int line, int32_t condition) {
  statement_end(line);
  return condition != 0;
}
