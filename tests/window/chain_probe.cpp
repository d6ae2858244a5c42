// A program module for the CHAIN window test. Started with "send" it draws a screen
// (SCREEN 12, text in two colours, a changed palette, a second page), writes the hand-over
// bytes of that screen to $CHAIN_PROBE_DIR/sent.bin and chains to itself. Started by CHAIN
// it takes the screen over, writes what it would hand over in turn to received.bin and
// waits at statement checks until it is closed.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/flags.h"
#include "platform/platform.h"
#include "run/chain.h"
#include "run/chain_format.h"
#include "run/program.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "strings/strings.h"

namespace {

void write_result(const char* name, const std::vector<uint8_t>& bytes) {
  const char* dir = std::getenv("CHAIN_PROBE_DIR");
  if (!dir) return;
  std::string path = std::string(dir) + "/" + name;
  FILE* f = std::fopen((path + ".part").c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  std::rename((path + ".part").c_str(), path.c_str());
}

void print(const char* s) { print_text(string_literal(s), 1); }

void chain_probe_main() {
  chain_receive();
  statement_end(10);
  if (command_line() == "send") {
    SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
    COLOR(14, 1, 0, COLOR_FOREGROUND | COLOR_BACKGROUND);
    LOCATE(5, 10, 0, 0, 0, LOCATE_ROW | LOCATE_COLUMN);
    print("Howl in the Hollow");
    PALETTE(1, 0x2A0015, PALETTE_ENTRY);
    SCREEN(0, 0, 1, 0, 0, SCREEN_ACTIVE | SCREEN_VISUAL);
    COLOR(3, 0, 0, COLOR_FOREGROUND | COLOR_BACKGROUND);
    print("second page");
    statement_end(20);
    write_result("sent.bin", chain_encode(platform_current_directory()));
    chain_send(string_literal(platform_executable_path().c_str()));
    statement_end(30);  // only when CHAIN failed: its error is reported here
  } else {
    write_result("received.bin", chain_encode(platform_current_directory()));
  }
  for (;;) {
    platform_sleep_ms(10);
    statement_end(40);
  }
}

}  // namespace

int main(int argc, char** argv) { return runtime_main(argc, argv, chain_probe_main); }
