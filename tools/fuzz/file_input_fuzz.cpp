// Coverage-guided fuzzing of the sequential file readers: INPUT # into every target type,
// LINE INPUT #, EOF and INPUT$ over a file made of the fuzz bytes. Built and run by
// tools/fuzz/run.sh (clang's libFuzzer with ASan and UBSan).
//
// The input: byte 0 gives the script length (low 4 bits) and the mode (bit 7: BINARY, else
// INPUT); then the script, one byte per statement; then the file's bytes. The script runs
// again and again until the file is used up. Besides the sanitizers' findings, the harness
// stops on anything a reader must never do: write past its target, raise an error that
// reading cannot give, or return a line with a line end in it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/files.h"
#include "frame/flags.h"
#include "frame/type_words.h"
#include "run/program.h"
#include "strings/strings.h"

namespace {

struct Target {
  int32_t type;
  size_t bytes;  // storage the reader may write
};
const Target TARGETS[] = {
    {TYPE_BYTE, 1},      {TYPE_BYTE | TYPE_UNSIGNED, 1},      {TYPE_INTEGER, 2},
    {TYPE_INTEGER | TYPE_UNSIGNED, 2},                        {TYPE_LONG, 4},
    {TYPE_LONG | TYPE_UNSIGNED, 4},                           {TYPE_INTEGER64, 8},
    {TYPE_INTEGER64 | TYPE_UNSIGNED, 8},                      {TYPE_SINGLE, 4},
    {TYPE_DOUBLE, 8},    {TYPE_EXTENDED, 32},                 {TYPE_BIT_FIELD | 3, 0},
};
constexpr size_t TARGET_COUNT = sizeof TARGETS / sizeof TARGETS[0];
constexpr size_t STORAGE = 48;
constexpr uint8_t GUARD = 0xA5;

std::string path;

bool setup() {
  char dir[] = "/dev/shm/howl-fuzz-XXXXXX";  // memory-backed: the file is rewritten per input
  if (!mkdtemp(dir)) std::abort();
  path = std::string(dir) + "/data";
  runtime_reset();
  return true;
}

int take_error() {
  int e = pending_error.exchange(0);
  event_pending.store(0);
  return e;
}

void expect(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "harness check failed: %s\n", what);
  std::abort();
}

bool readable_error(int e) { return e == 0 || e == 5 || e == 6 || e == 54 || e == 62; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = setup();
  (void)ready;
  if (size == 0) return 0;
  size_t script_length = data[0] & 15;
  bool binary = (data[0] & 0x80) != 0;
  if (size < 1 + script_length || script_length == 0) return 0;
  const uint8_t* script = data + 1;
  const uint8_t* file = script + script_length;
  size_t file_size = size - 1 - script_length;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) std::abort();
  if (file_size) std::fwrite(file, 1, file_size, out);
  std::fclose(out);

  uint32_t mark = string_mark();
  OPEN(string_from_bytes(path.data(), int32_t(path.size())), binary ? OPEN_BINARY : OPEN_INPUT,
       OPEN_ACCESS_DEFAULT, OPEN_LOCK_DEFAULT, 1, -1, 0);
  expect(take_error() == 0, "OPEN of the fuzz file");
  RtString* variable = string_new(0, 0);
  bool done = false;
  for (size_t step = 0; step < 4 * file_size + 64 && !done; step++) {
    uint8_t op = script[step % script_length];
    uint32_t statement = string_mark();
    int e = 0;
    switch (op & 15) {
      case 12:
        INPUT_FILE(1, variable, TYPE_STRING);
        e = take_error();
        break;
      case 13:
        LINE_INPUT_FILE(1, variable);
        e = take_error();
        for (int32_t i = 0; e == 0 && i < variable->len; i++)
          expect(variable->text[i] != 13 && variable->text[i] != 10, "a line end in a line");
        break;
      case 14:
        done = EOF_FUNCTION(1) != 0;
        e = take_error();
        break;
      case 15: {
        int32_t count = op >> 4;
        RtString* s = INPUT_STRING(count, 1, 1);
        e = take_error();
        if (e == 0 && !binary) expect(s->len == count, "INPUT$ short without an error");
        expect(s->len <= count, "INPUT$ longer than asked");
        break;
      }
      default: {
        const Target& t = TARGETS[(op & 15) % TARGET_COUNT];
        uint8_t storage[STORAGE];
        std::memset(storage, GUARD, sizeof storage);
        INPUT_FILE(1, storage, t.type);
        e = take_error();
        for (size_t i = t.bytes; i < STORAGE; i++) expect(storage[i] == GUARD, "written past the target");
        if (e != 0) {
          for (size_t i = 0; i < t.bytes; i++) expect(storage[i] == GUARD, "changed on an error");
        }
        break;
      }
    }
    string_cleanup(statement, 0);
    expect(readable_error(e), "an error reading cannot give");
    if (e == 62) done = true;
  }
  CLOSE(1, 1);
  take_error();
  string_free(variable);
  string_cleanup(mark, 0);
  return 0;
}
