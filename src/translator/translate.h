// The whole translation: source text to the C++ of its module, or the error report.
#pragma once
#include <string>

struct Translation {
  bool ok = false;
  std::string cpp;    // the module, when ok
  std::string error;  // FILE:LINE:COLUMN: message, the line and a caret, when not
};

// free_tree = false leaves the tokens and the syntax tree to the process's exit: the
// command-line translator exits right after writing the module, and freeing the nodes of a
// long program one by one would take a good part of its time.
Translation translate(const std::string& file_name, const std::string& text, bool free_tree = true);
