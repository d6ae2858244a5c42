// basic_translate: a BASIC program to the C++ text of its program module.
//   basic_translate FILE.bas -o OUT.cpp
// A translation error prints FILE:LINE:COLUMN: message, the line and a caret; exit 1.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "translate.h"

// Memory of the translator: one run allocates some tens of megabytes in small pieces (tokens,
// tree nodes, strings) and exits, so the pieces come from one region taken in order and are
// never given back. The region asks for huge pages: faulting in a long program's memory 4 KiB
// at a time cost more than lexing, parsing, checking and emitting it. When the region cannot
// be had (or runs out) the pieces come from malloc as usual. Sanitizer builds keep malloc.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HOWL_TRANSLATOR_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define HOWL_TRANSLATOR_MALLOC 1
#endif
#endif
#ifndef HOWL_TRANSLATOR_MALLOC
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr size_t REGION_BYTES = size_t(1) << 30;  // address space only, until touched
constexpr size_t HUGE_PAGE = size_t(2) << 20;
char* region_begin = nullptr;
char* region_next = nullptr;
char* region_end = nullptr;
bool region_tried = false;
char* region_populated = nullptr;
bool populate_works = true;

void* region_take(size_t n) {
  if (!region_tried) {
    region_tried = true;
    void* p = mmap(nullptr, REGION_BYTES + HUGE_PAGE, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p != MAP_FAILED) {
      region_begin = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(p) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1));
      region_next = region_begin;
      region_end = region_begin + REGION_BYTES;
      region_populated = region_begin;
      madvise(region_begin, REGION_BYTES, MADV_HUGEPAGE);
    }
  }
  n = (n + 15) & ~size_t(15);  // the alignment operator new promises
  if (size_t(region_end - region_next) < n) return nullptr;
  void* p = region_next;
  region_next += n;
#ifdef MADV_POPULATE_WRITE
  // Without huge pages the region is filled ahead a step at a time: one call instead of a
  // fault for each 4 KiB page (kernels before 5.14 refuse it, and then faults do it). A large
  // piece (a reservation may stay mostly unused) is left to fault in as it is used.
  if (n >= HUGE_PAGE) {
    char* step = region_begin + size_t(region_next - region_begin) / HUGE_PAGE * HUGE_PAGE;
    if (step > region_populated) region_populated = step;
  }
  while (region_populated < region_next && populate_works) {
    if (madvise(region_populated, HUGE_PAGE, MADV_POPULATE_WRITE) != 0) populate_works = false;
    region_populated += HUGE_PAGE;
  }
#endif
  return p;
}

}  // namespace

void* operator new(size_t n) {
  if (void* p = region_take(n)) return p;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  char* c = static_cast<char*>(p);
  if (!(c >= region_begin && c < region_end)) std::free(p);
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
