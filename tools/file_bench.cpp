// File statements against C stdio on the same disk, in one run:
//   PRINT # of 1,000,000 lines of 20 bytes        against fputs
//   LINE INPUT # over that file                    against fgets
//   INPUT # of 1,000,000 comma-separated numbers   against strtod over a buffered read
// Best of five runs each; the files go to the directory given (see USAGE).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "bench_util.h"
#include "files/files.h"
#include "frame/type_words.h"
#include "strings/strings.h"

namespace {

const char USAGE[] =
    "usage: file_bench [directory]\n"
    "PRINT # of 1,000,000 lines against fputs, LINE INPUT # over them against fgets, INPUT # of\n"
    "1,000,000 numbers against strtod (ratios; best of five). The files go to DIRECTORY\n"
    "(default: the current directory).\n";

constexpr int LINES = 1000000;
constexpr int NUMBERS = 1000000;

// Runs the body five times and returns the smallest wall-clock time in milliseconds.
double best_ms(const std::function<void()>& run) {
  double best = 1e300;
  for (int i = 0; i < 5; i++) {
    auto start = std::chrono::steady_clock::now();
    run();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
    if (ms < best) best = ms;
  }
  return best;
}

// Wraps a std::string as a runtime literal of its exact length.
RtString* text(const std::string& s) { return string_literal_len(s.data(), int32_t(s.size())); }

}  // namespace

int main(int argc, char** argv) {
  if (asks_for_help(argc, argv, USAGE)) return 0;
  std::filesystem::path dir = argc > 1 ? argv[1] : ".";
  std::error_code error;
  // Both checks run before any file is created, so a bad directory ends the run at once.
  if (!std::filesystem::is_directory(dir, error) || access(dir.c_str(), W_OK) != 0) {
    std::fprintf(stderr, "file_bench: %s is not a writable directory\n", dir.c_str());
    return 1;
  }
  std::string ours = (dir / "file_bench_ours.txt").string();
  std::string theirs = (dir / "file_bench_stdio.txt").string();
  std::string numbers = (dir / "file_bench_numbers.txt").string();
  strings_startup();
  // 18 characters and CR LF: 20 bytes a line.
  const std::string line = "0123456789abcdefgh";
  // The stdio file gets the same bytes that the comment above gives each PRINT # line.
  const std::string line_crlf = line + "\r\n";

  double print_ms = best_ms([&] {
    // The mark lets string_cleanup free the temporaries that text makes in each of the five runs.
    uint32_t mark = string_mark();
    OPEN(text(ours), OPEN_OUTPUT, OPEN_ACCESS_DEFAULT, OPEN_LOCK_DEFAULT, 1, 0, 0);
    RtString* t = text(line);
    for (int i = 0; i < LINES; i++) PRINT_FILE(1, t, 0, 0, 1);
    CLOSE(1, 1);
    string_cleanup(mark, 0);
  });
  double fputs_ms = best_ms([&] {
    FILE* f = std::fopen(theirs.c_str(), "wb");
    for (int i = 0; i < LINES; i++) std::fputs(line_crlf.c_str(), f);
    std::fclose(f);
  });

  // Bytes of line text read, compared at the end with the stdio count.
  size_t total = 0;
  double line_input_ms = best_ms([&] {
    uint32_t mark = string_mark();
    OPEN(text(ours), OPEN_INPUT, OPEN_ACCESS_DEFAULT, OPEN_LOCK_DEFAULT, 1, 0, 0);
    RtString* v = string_new(0, 0);
    total = 0;
    // Reads until EOF_FUNCTION reports the end, so the loop follows the file and not LINES.
    while (!EOF_FUNCTION(1)) {
      LINE_INPUT_FILE(1, v);
      total += size_t(v->len);
    }
    CLOSE(1, 1);
    string_free(v);
    string_cleanup(mark, 0);
  });
  size_t total_stdio = 0;
  double fgets_ms = best_ms([&] {
    FILE* f = std::fopen(theirs.c_str(), "rb");
    char buf[256];
    total_stdio = 0;
    while (std::fgets(buf, sizeof buf, f)) total_stdio += std::strlen(buf) - 2;
    std::fclose(f);
  });

  {
    FILE* f = std::fopen(numbers.c_str(), "wb");
    for (int i = 0; i < NUMBERS; i++)
      std::fprintf(f, "%d.%03d%s", int(int64_t(i) * 7919 % 100000), i % 1000, i % 10 == 9 ? "\r\n" : ",");
    std::fclose(f);
  }
  double sum = 0;
  double input_ms = best_ms([&] {
    uint32_t mark = string_mark();
    OPEN(text(numbers), OPEN_INPUT, OPEN_ACCESS_DEFAULT, OPEN_LOCK_DEFAULT, 1, 0, 0);
    sum = 0;
    for (int i = 0; i < NUMBERS; i++) {
      double x;
      // TYPE_DOUBLE tells INPUT_FILE the kind of variable that x is.
      INPUT_FILE(1, &x, TYPE_DOUBLE);
      sum += x;
    }
    CLOSE(1, 1);
    string_cleanup(mark, 0);
  });
  double sum_stdio = 0;
  double strtod_ms = best_ms([&] {
    FILE* f = std::fopen(numbers.c_str(), "rb");
    std::string data;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data.append(chunk, n);
    std::fclose(f);
    sum_stdio = 0;
    const char* p = data.c_str();
    char* end;
    for (int i = 0; i < NUMBERS; i++) {
      sum_stdio += std::strtod(p, &end);
      p = end;
      while (*p == ',' || *p == '\r' || *p == '\n') p++;
    }
  });

  std::printf("PRINT # %d lines: %.1f ms, fputs %.1f ms, ratio %.2f (target <= 1.5)\n", LINES,
              print_ms, fputs_ms, print_ms / fputs_ms);
  std::printf("LINE INPUT #: %.1f ms, fgets %.1f ms, ratio %.2f (target <= 1.5)%s\n",
              line_input_ms, fgets_ms, line_input_ms / fgets_ms,
              total == total_stdio ? "" : "  [byte counts differ!]");
  std::printf("INPUT # %d numbers: %.1f ms, strtod %.1f ms, ratio %.2f (target <= 2)%s\n",
              NUMBERS, input_ms, strtod_ms, input_ms / strtod_ms,
              sum == sum_stdio ? "" : "  [sums differ!]");
  // The three files are removed only after every measurement has printed.
  std::remove(ours.c_str());
  std::remove(theirs.c_str());
  std::remove(numbers.c_str());
  return 0;
}
