/*
 * Builds each file's table of line starts once, so that a line is found by index instead of by
 * scanning the text. format_error uses that table to turn a TranslateError into the location
 * header, the source line and a caret line.
 */
#include "source.h"

SourceFile source_from_text(std::string name, std::string text) {
  SourceFile file{std::move(name), std::move(text), {}};
  file.line_starts.push_back(0);
  for (size_t i = 0; i < file.text.size(); i++)
    if (file.text[i] == '\n') file.line_starts.push_back(i + 1);
  return file;
}

std::string_view source_line(const SourceFile& file, int32_t line) {
  // Valid lines run from 1 to line_starts.size(). Any other number gives an empty view, so the
  // report still prints with an empty line.
  if (line < 1 || size_t(line) > file.line_starts.size()) return {};
  size_t start = file.line_starts[line - 1];
  size_t end = file.text.find('\n', start);
  if (end == std::string::npos) end = file.text.size();
  if (end > start && file.text[end - 1] == '\r') end--;
  return std::string_view(file.text).substr(start, end - start);
}

void fail(SourcePos pos, std::string message) { throw TranslateError{pos, std::move(message)}; }

std::string format_error(const SourceFile& file, const TranslateError& error) {
  std::string out = file.name + ":" + std::to_string(error.pos.line) + ":" +
                    std::to_string(error.pos.column) + ": " + error.message + "\n";
  std::string_view line = source_line(file, error.pos.line);
  // Long lines are shown around the column, control bytes as spaces.
  size_t from = 0, column = size_t(error.pos.column > 0 ? error.pos.column - 1 : 0);
  // Example: column 200 on a 300-byte line gives from = 120. That shows bytes 120 to 279, with the
  // caret at offset 80.
  if (line.size() > 160 && column > 80) from = column - 80;
  std::string shown(line.substr(from, 160));
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 32 && c != '\t') c = ' ';
  out += "  " + shown + "\n  ";
  // Tabs are copied into the padding so that the caret lines up under tabbed text.
  for (size_t i = from; i < column && i - from < shown.size(); i++) out += shown[i - from] == '\t' ? '\t' : ' ';
  out += "^\n";
  return out;
}
