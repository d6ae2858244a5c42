// The lexer: BASIC source to tokens. Keywords are recognised in any case; names keep their
// type suffix; a line ends at LF or CRLF, statements are separated by ':'.
#pragma once
#include <string>
#include <vector>

#include "source.h"

enum class Tok { end_of_file, end_of_line, colon, number, string, name, keyword, op };

struct Token {
  Tok kind;
  SourcePos pos;
  std::string text;      // upper-cased for keywords and names (with the suffix), the bytes of
                         // a string literal, the spelling of a number or an operator
  double value = 0;      // numbers
  char suffix = 0;       // numbers: '%', '&', '!', '#' or 0
  bool integral = false; // numbers: written without a point or exponent (or in &H/&O)
  bool line_start = false;  // first token of its line
};

std::vector<Token> lex(const SourceFile& file);
bool is_keyword(const std::string& upper);
