// The whole translation: source text to the C++ of its module, or the error report.
#pragma once
#include <string>

struct Translation {
  bool ok = false;
  std::string cpp;    // the module, when ok
  std::string error;  // FILE:LINE:COLUMN: message, the line and a caret, when not
};

Translation translate(const std::string& file_name, const std::string& text);
