// The parser: tokens to the syntax tree, by recursive descent. Errors carry the position
// of the token where the parse went wrong.
#pragma once
#include "ast.h"
#include "lexer.h"

Program parse(const SourceFile& file, const std::vector<Token>& tokens);

// Blocks and parentheses nest at most this deep; deeper source is refused with an error
// (the parser's recursion stays far inside the thread's stack).
constexpr int MAX_NESTING = 255;
