// basic_translate: a BASIC program to the C++ text of its program module.
//   basic_translate FILE.bas -o OUT.cpp
// A translation error prints FILE:LINE:COLUMN: message, the line and a caret; exit 1.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "translate.h"

// Memory of the translator: one run allocates some tens of megabytes in small pieces (tokens,
// tree nodes, strings) and exits, so the pieces are cut in order from large blocks and never
// given back: no bookkeeping per piece, and whole blocks for the system's huge pages (glibc
// backs them with huge pages under GLIBC_TUNABLES=glibc.malloc.hugetlb=1, which howl.sh
// sets: faulting in a long program's memory 4 KiB at a time costs more than lexing,
// parsing, checking and emitting it). Large pieces, and any beyond the blocks, come from
// malloc as usual. Sanitizer builds keep malloc for everything and free the tree.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HOWL_TRANSLATOR_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define HOWL_TRANSLATOR_MALLOC 1
#endif
#endif
#ifdef HOWL_TRANSLATOR_MALLOC
constexpr bool SANITIZED = true;  // frees its tree too, for the leak checker
#else
constexpr bool SANITIZED = false;
#include <cstdlib>
#include <new>

namespace {

constexpr size_t BLOCK_BYTES = size_t(64) << 20;   // address space only, until touched
constexpr size_t BLOCK_ALIGN = size_t(2) << 20;    // a huge page
constexpr size_t LARGE_PIECE = BLOCK_BYTES / 8;
constexpr int MAX_BLOCKS = 64;
char* blocks[MAX_BLOCKS];
int block_count = 0;
char* block_next = nullptr;
char* block_end = nullptr;

void* piece_take(size_t n) {
  n = (n + 15) & ~size_t(15);  // the alignment operator new promises
  if (n > LARGE_PIECE) return nullptr;
  if (size_t(block_end - block_next) < n) {
    if (block_count == MAX_BLOCKS) return nullptr;
    auto* block = static_cast<char*>(std::aligned_alloc(BLOCK_ALIGN, BLOCK_BYTES));
    if (!block) return nullptr;
    blocks[block_count++] = block;
    block_next = block;
    block_end = block + BLOCK_BYTES;
  }
  void* p = block_next;
  block_next += n;
  return p;
}

bool in_blocks(const void* p) {
  auto* c = static_cast<const char*>(p);
  for (int i = 0; i < block_count; i++)
    if (c >= blocks[i] && c < blocks[i] + BLOCK_BYTES) return true;
  return false;
}

}  // namespace

void* operator new(size_t n) {
  if (void* p = piece_take(n)) return p;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  if (!in_blocks(p)) std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
#endif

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
  Translation t = translate(input, text.str(), SANITIZED);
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
