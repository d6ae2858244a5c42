// Source text, positions and translation errors: every message the translator gives is
// "FILE:LINE:COLUMN: message", then the source line and a caret under the column.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SourcePos {
  int32_t line = 0;    // 1-based line of the file
  int32_t column = 0;  // 1-based byte column
};

struct SourceFile {
  std::string name;
  std::string text;
  std::vector<size_t> line_starts;  // offset of each line's first byte
};

// Splits the text into lines (LF or CRLF ends).
SourceFile source_from_text(std::string name, std::string text);
std::string_view source_line(const SourceFile& file, int32_t line);

// The first error met ends the translation: the lexer, the parser and the checking pass
// throw it and the driver prints it.
struct TranslateError {
  SourcePos pos;
  std::string message;
};
[[noreturn]] void fail(SourcePos pos, std::string message);

// The whole report: the location, the message, the source line and a caret.
std::string format_error(const SourceFile& file, const TranslateError& error);
