// basic_translate: a BASIC program to the C++ text of its program module.
//   basic_translate FILE.bas -o OUT.cpp
// A translation error prints FILE:LINE:COLUMN: message, the line and a caret; exit 1.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "translate.h"

int main(int argc, char** argv) {
  std::string input, output;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "-o" && i + 1 < argc) output = argv[++i];
    else if (a == "-h" || a == "--help") {
      std::cout << "usage: basic_translate FILE.bas [-o OUT.cpp]\n";
      return 0;
    } else if (input.empty()) input = a;
    else {
      std::cerr << "basic_translate: unexpected argument " << a << "\n";
      return 2;
    }
  }
  if (input.empty()) {
    std::cerr << "usage: basic_translate FILE.bas [-o OUT.cpp]\n";
    return 2;
  }
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::cerr << input << ": cannot read the file\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  Translation t = translate(input, text.str(), false);
  if (!t.ok) {
    std::cerr << t.error;
    return 1;
  }
  if (output.empty() || output == "-") {
    std::cout << t.cpp;
    return 0;
  }
  std::ofstream out(output, std::ios::binary);
  out << t.cpp;
  if (!out) {
    std::cerr << output << ": cannot write the file\n";
    return 1;
  }
  return 0;
}
