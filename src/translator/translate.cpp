#include "translate.h"

#include <cctype>

#include "check.h"
#include "emit.h"
#include "lexer.h"
#include "parser.h"

namespace {

// The comment on the file's first line (after its number, if any), REM or ', trimmed.
std::string first_line_comment(const std::string& text) {
  std::string first = text.substr(0, text.find_first_of("\r\n"));
  size_t at = first.find_first_not_of(" \t0123456789");
  if (at == std::string::npos) return "";
  std::string rest = first.substr(at);
  if (rest[0] == '\'') {
    rest.erase(0, 1);
  } else {
    std::string word = rest.substr(0, 3);
    for (char& c : word) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (word != "REM" || (rest.size() > 3 && rest[3] != ' ' && rest[3] != '\t')) return "";
    rest.erase(0, 3);
  }
  size_t begin = rest.find_first_not_of(" \t");
  size_t end = rest.find_last_not_of(" \t");
  return begin == std::string::npos ? "" : rest.substr(begin, end - begin + 1);
}

}  // namespace

Translation translate(const std::string& file_name, const std::string& text) {
  SourceFile file = source_from_text(file_name, text);
  Translation t;
  try {
    std::vector<Token> tokens = lex(file);
    Program program = parse(file, tokens);
    CheckedProgram checked = check(program);
    size_t slash = file_name.find_last_of('/');
    t.cpp = emit_module(checked, EmitOptions{slash == std::string::npos ? file_name : file_name.substr(slash + 1),
                                             first_line_comment(text)});
    t.ok = true;
  } catch (const TranslateError& e) {
    t.error = format_error(file, e);
  }
  return t;
}
