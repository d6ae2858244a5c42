/*
 * Turns the text of one BASIC source file into a flat token vector in a single left-to-right scan.
 * The scan keeps a cursor, a line counter and the offset where the current line began, and every
 * token's line and column come from those three. Each token goes through one helper that also
 * records whether it is the first on its line. Newlines become end-of-line tokens, comments
 * vanish, and DATA keeps its raw text. Numbers carry their value and suffix, and a byte outside
 * the recognised set is reported through fail.
 */
#include "lexer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <unordered_set>

namespace {

// Spellings are upper case and include any $, and the lookup is exact, so words are upper-cased
// before the test: LEFT$ is a keyword, while LEFT alone stays a name.
const std::unordered_set<std::string> KEYWORDS = {
    "ABS", "ACCESS", "AND", "APPEND", "AS", "ASC", "ATN", "BASE", "BEEP", "BINARY", "BYVAL",
    "CALL", "CASE", "CDBL", "CHAIN", "CHR$", "CINT", "CIRCLE", "CLNG", "CLOSE", "CLS",
    "COLOR", "COMMAND$", "CONST", "COS", "CSNG", "CSRLIN", "CVD", "CVI", "CVL", "CVS", "DATA",
    "DATE$", "DECLARE", "DEF", "DEFDBL", "DEFINT", "DEFLNG", "DEFSNG", "DEFSTR", "DIM", "DO",
    "DOUBLE", "DRAW", "ELSE", "ELSEIF", "END", "EOF", "EQV", "ERASE", "ERL", "ERR", "ERROR",
    "EXIT", "EXP", "FIELD", "FIX", "FOR", "FREEFILE", "FUNCTION", "GET", "GOSUB", "GOTO",
    "HEX$", "IF", "IMP", "INKEY$", "INPUT", "INPUT$", "INSTR", "INT", "INTEGER", "IS", "KEY",
    "KILL", "LBOUND", "LCASE$", "LEFT$", "LEN", "LET", "LINE", "LOC", "LOCATE", "LOCK", "LOF",
    "LOG", "LONG", "LOOP", "LSET", "LTRIM$", "MID$", "MKD$", "MKI$", "MKL$", "MKS$", "MOD",
    "NEXT", "NOT", "OCT$", "OFF", "ON", "OPEN", "OPTION", "OR", "OUTPUT", "PAINT", "PALETTE",
    "PCOPY", "PEEK", "PMAP", "POINT", "POKE", "POS", "PRESET", "PRINT", "PSET", "PUT",
    "RANDOM", "RANDOMIZE", "READ", "REDIM", "REM", "RESTORE", "RESUME", "RETURN", "RIGHT$",
    "RND", "RSET", "RTRIM$", "SCREEN", "SEEK", "SEG", "SELECT", "SGN", "SHARED", "SIN",
    "SINGLE", "SLEEP", "SPACE$", "SPC", "SQR", "STATIC", "STEP", "STOP", "STR$", "STRING",
    "STRING$", "SUB", "SWAP", "SYSTEM", "TAB", "TAN", "THEN", "TIME$", "TIMER", "TO", "TYPE",
    "UBOUND", "UCASE$", "UNLOCK", "UNTIL", "USING", "VAL", "VARPTR$", "VIEW", "WEND", "WHILE",
    "WIDTH", "WINDOW", "WRITE", "XOR"};

// A name must begin with a letter; after that, digits, '.' and '_' may follow.
bool name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)); }
bool name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_';
}

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

bool is_keyword(const std::string& word) { return KEYWORDS.count(word) != 0; }

std::vector<Token> lex(const SourceFile& file) {
  std::vector<Token> out;
  const std::string& s = file.text;
  // Programs average two to four bytes a token: one allocation instead of a growing copy
  // (the pages of a reservation beyond the last token are never touched).
  out.reserve(s.size() / 2 + 16);
  size_t i = 0;
  int32_t line = 1;
  size_t line_start = 0;
  bool at_line_start = true;
  // Columns count from 1: with line_start 10 and at 12 the column is 3.
  auto pos_of = [&](size_t at) { return SourcePos{line, int32_t(at - line_start + 1)}; };
  // The returned pointer is valid only until the next push, since push_back may reallocate;
  // callers finish with it first.
  auto push = [&](Tok kind, size_t at, std::string text) {
    Token t{kind, pos_of(at), std::move(text)};
    // An end-of-line token is never marked as a line start, so an empty line yields no marked
    // token; the newline branch re-arms the flag afterwards.
    t.line_start = at_line_start && kind != Tok::end_of_line;
    at_line_start = false;
    out.push_back(std::move(t));
    return &out.back();
  };
  auto skip_to_line_end = [&] {
    while (i < s.size() && s[i] != '\n') i++;
  };
  while (i < s.size()) {
    char c = s[i];
    if (c == '\n') {
      push(Tok::end_of_line, i, "");
      i++;
      line++;
      line_start = i;
      at_line_start = true;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      i++;
      continue;
    }
    if (c == '\0') fail(pos_of(i), "NUL byte in the source");
    size_t at = i;
    if (c == '\'') {
      skip_to_line_end();
      continue;
    }
    if (c == '"') {
      i++;
      size_t begin = i;
      while (i < s.size() && s[i] != '"' && s[i] != '\n') {
        if (s[i] == '\0') fail(pos_of(i), "NUL byte in the source");
        i++;
      }
      std::string text = s.substr(begin, i - begin);
      // The CR of a CRLF ending is dropped only when an unclosed string ran to the end of its
      // line; a CR inside a closed literal stays.
      if (!text.empty() && text.back() == '\r' && (i >= s.size() || s[i] == '\n')) text.pop_back();
      if (i < s.size() && s[i] == '"') i++;  // an unclosed string ends with its line
      push(Tok::string, at, std::move(text));
      continue;
    }
    // A point starts a number only when a digit follows, so a lone '.' falls through to the
    // operator table.
    if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      bool integral = true;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) i++;
      if (i < s.size() && s[i] == '.') {
        integral = false;
        i++;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) i++;
      }
      char exponent = 0;
      // E or D counts as an exponent only when digits follow an optional sign. Otherwise "1E"
      // stops at the E, which then starts a name. For example, "1.5D+3" is rewritten as "1.5E+3"
      // for strtod, giving 1500 with suffix '#'.
      if (i < s.size() && (std::toupper(static_cast<unsigned char>(s[i])) == 'E' || std::toupper(static_cast<unsigned char>(s[i])) == 'D')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) j++;
        if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
          exponent = char(std::toupper(static_cast<unsigned char>(s[i])));
          integral = false;
          i = j;
          while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) i++;
        }
      }
      std::string spelling = s.substr(at, i - at);
      std::string numeric = spelling;
      for (char& d : numeric)
        if (d == 'D' || d == 'd') d = 'E';
      Token* t = push(Tok::number, at, spelling);
      t->value = std::strtod(numeric.c_str(), nullptr);
      t->integral = integral;
      if (exponent == 'D') t->suffix = '#';
      // An explicit suffix overrides the '#' implied by D and is appended to the token text.
      if (i < s.size() && (s[i] == '%' || s[i] == '&' || s[i] == '!' || s[i] == '#')) {
        t->suffix = s[i];
        t->text += s[i];
        i++;
      }
      // strtod returns infinity for magnitudes such as 1E400.
      if (std::isinf(t->value)) fail(t->pos, "number too large: " + spelling);
      continue;
    }
    if (c == '&' && i + 1 < s.size() && std::strchr("HhOo", s[i + 1])) {
      bool hex = std::toupper(static_cast<unsigned char>(s[i + 1])) == 'H';
      i += 2;
      size_t begin = i;
      uint64_t v = 0;
      while (i < s.size() && (hex ? std::isxdigit(static_cast<unsigned char>(s[i])) : (s[i] >= '0' && s[i] <= '7'))) {
        v = v * (hex ? 16 : 8) + uint64_t(std::isdigit(static_cast<unsigned char>(s[i])) ? s[i] - '0' : std::toupper(static_cast<unsigned char>(s[i])) - 'A' + 10);
        // Checking after every digit keeps v at most 0xFFFFFFFF before the next multiply, so the
        // uint64 never wraps.
        if (v > 0xFFFFFFFFull) fail(pos_of(at), "number too large");
        i++;
      }
      if (i == begin) fail(pos_of(at), hex ? "hexadecimal digits expected after &H" : "octal digits expected after &O");
      Token* t = push(Tok::number, at, s.substr(at, i - at));
      t->integral = true;
      char suffix = 0;
      if (i < s.size() && (s[i] == '%' || s[i] == '&')) suffix = s[i++];
      // Four hex digits (or up to 177777 octal) are an INTEGER bit pattern, more a LONG one.
      if (suffix == '&' || v > 0xFFFF) {
        t->value = double(int32_t(uint32_t(v)));
        t->suffix = '&';
      } else {
        t->value = double(int16_t(uint16_t(v)));
        t->suffix = '%';
      }
      continue;
    }
    if (name_start(c)) {
      while (i < s.size() && name_char(s[i])) i++;
      // A name takes at most one type-suffix character.
      if (i < s.size() && std::strchr("%&!#$", s[i])) i++;
      std::string word = upper(s.substr(at, i - at));
      // REM must be the whole word: REMARK is upper-cased to a different word and becomes a name.
      if (word == "REM") {
        skip_to_line_end();
        continue;
      }
      if (is_keyword(word)) {
        Token* t = push(Tok::keyword, at, word);
        // DATA keeps the rest of its statement as written: the parser reads the raw text.
        if (word == "DATA") {
          size_t begin = i;
          bool quoted = false;
          // The scan stops at the line end or at a colon outside quotes, so a quoted colon stays
          // in the raw text.
          while (i < s.size() && s[i] != '\n' && (quoted || s[i] != ':')) {
            if (s[i] == '"') quoted = !quoted;
            if (s[i] == '\0') fail(pos_of(i), "NUL byte in the source");
            i++;
          }
          std::string raw = s.substr(begin, i - begin);
          if (!raw.empty() && raw.back() == '\r') raw.pop_back();
          t = push(Tok::string, begin, raw);
          // Suffix 'D' marks this string token as raw DATA text rather than a literal.
          t->suffix = 'D';
        }
        continue;
      }
      push(Tok::name, at, word);
      continue;
    }
    if (c == ':') {
      push(Tok::colon, at, ":");
      i++;
      continue;
    }
    // The two-character forms are tried before single characters so that "<>" is not split in two.
    // Reversed spellings are rewritten to one canonical form.
    static const char* const TWO[] = {"<>", "<=", ">=", "=<", "=>", "><"};
    bool two = false;
    for (const char* op : TWO)
      if (i + 1 < s.size() && s[i] == op[0] && s[i + 1] == op[1]) {
        std::string spelled = op;
        if (spelled == "=<") spelled = "<=";
        if (spelled == "=>") spelled = ">=";
        if (spelled == "><") spelled = "<>";
        push(Tok::op, at, spelled);
        i += 2;
        two = true;
        break;
      }
    if (two) continue;
    if (std::strchr("+-*/\\^=<>(),;#.", c)) {
      push(Tok::op, at, std::string(1, c));
      i++;
      continue;
    }
    // Control and non-ASCII bytes are shown as \x followed by two hex digits.
    fail(pos_of(at), std::string("unexpected character '") + (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126 ? std::string("\\x") + "0123456789ABCDEF"[(c >> 4) & 15] + "0123456789ABCDEF"[c & 15] : std::string(1, c)) + "'");
  }
  // This end-of-line closes a last line that has no trailing newline. The end-of-file token
  // bypasses push, so it is never marked as a line start.
  push(Tok::end_of_line, i, "");
  Token eof{Tok::end_of_file, pos_of(i), ""};
  out.push_back(eof);
  return out;
}
