// The text of a WRITE statement: items separated by commas, strings in double quotes,
// numbers as their STR$ text without the leading space. WRITE (screen) and WRITE # (files)
// print this text with a line end.
#pragma once
#include <initializer_list>

#include "strings/strings.h"

struct WriteItem {
  RtString* text;   // a string value, or a number's STR$ text
  bool is_string;   // quote it; otherwise strip one leading space
};

// The whole line as a new temp string (without the line end).
RtString* write_text(std::initializer_list<WriteItem> items);
