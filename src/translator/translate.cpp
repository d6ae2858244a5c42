#include "translate.h"

#include "check.h"
#include "emit.h"
#include "lexer.h"
#include "parser.h"

Translation translate(const std::string& file_name, const std::string& text) {
  SourceFile file = source_from_text(file_name, text);
  Translation t;
  try {
    std::vector<Token> tokens = lex(file);
    Program program = parse(file, tokens);
    CheckedProgram checked = check(program);
    size_t slash = file_name.find_last_of('/');
    t.cpp = emit_module(checked, EmitOptions{slash == std::string::npos ? file_name : file_name.substr(slash + 1)});
    t.ok = true;
  } catch (const TranslateError& e) {
    t.error = format_error(file, e);
  }
  return t;
}
