/*
 * Runs lex, parse, check and emit in that order, each stage reading the result of the one before.
 * The first TranslateError from any stage becomes the formatted report, and ok stays false.
 */
#include "translate.h"

#include <memory>

#include "check.h"
#include "emit.h"
#include "lexer.h"
#include "parser.h"

Translation translate(const std::string& file_name, const std::string& text, bool free_tree) {
  SourceFile file = source_from_text(file_name, text);
  Translation t;
  try {
    // Each made in place: the checked program points into the tree.
    std::unique_ptr<std::vector<Token>> tokens(new std::vector<Token>(lex(file)));
    std::unique_ptr<Program> program(new Program(parse(file, *tokens)));
    std::unique_ptr<CheckedProgram> checked(new CheckedProgram(check(*program)));
    // Only the part after the last slash is passed to emit, so "a/b/x.bas" gives "x.bas".
    size_t slash = file_name.find_last_of('/');
    t.cpp = emit_module(*checked, EmitOptions{slash == std::string::npos ? file_name : file_name.substr(slash + 1)});
    t.ok = true;
    // The owners let go of the three objects, so they are never destroyed. On an error the
    // unique_ptrs still free them.
    if (!free_tree) {  // left to the process's exit
      tokens.release();
      program.release();
      checked.release();
    }
  } catch (const TranslateError& e) {
    t.error = format_error(file, e);
  }
  return t;
}
