// A program module for the real-window key tests and the key-wait benchmark. It selects the
// 640 x 480 screen, prints "ready" on standard output and then, by its first argument:
//   echo   reads keys with INKEY$ in a polling loop and reports each string ("inkey" and
//          its bytes in hex) and every key-hit code ("hit N"); "s" also reports the bytes
//          waiting in the scan-code queue ("scan B..."), the held key codes other than its
//          own ("held C...") and then "snap"; "q" ends the loop with END
//   poll   reads keys with INKEY$ in a polling loop; reports "seen NS" (steady clock)
//   spin   for comparison, the bare polling of the keyboard buffer with only a yield between
//          empty polls; reports "seen NS" like poll
//   timer  reads keys with INKEY$ in a polling loop while ON TIMER runs a handler every
//          0.137 s; reports "late MS" (how long after its time each of 30 events ran), then
//          "timer done"
//   end    goes straight to END's wait; after a line "arm" on standard input it reports
//          "seen NS ARRIVED" as soon as END has taken its key (ARRIVED: when the key layer
//          had it)
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "frame/events.h"
#include "frame/flags.h"
#include "frame/timers.h"
#include "input/keyboard.h"
#include "input/timing.h"
#include "platform/platform.h"
#include "probe_report.h"
#include "run/program.h"
#include "screen/screen.h"
#include "screen/text.h"
#include "strings/strings.h"

namespace {

void show(const char* text) {
  uint32_t mark = string_mark();
  print_statement({string_literal(text)}, true);
  string_cleanup(mark, 0);
  statement_end(10);
}

// One INKEY$ poll; the key's bytes, empty when none.
std::string poll_key() {
  uint32_t mark = string_mark();
  RtString* k = INKEY();
  std::string s(reinterpret_cast<const char*>(k->text), size_t(k->len));
  string_cleanup(mark, 0);
  statement_end(20);
  return s;
}

// Every byte waiting in the scan-code queue. The queue never holds the same byte twice in a
// row, and an empty queue answers its last byte again: a repeated byte ends it.
std::string scan_bytes() {
  std::string line = "scan";
  for (int32_t last = -1;;) {
    int32_t b = read_scan_port();
    if (b == last) return line;
    line += " " + std::to_string(b);
    last = b;
  }
}

// The held key codes, apart from "s" itself.
std::string held_codes() {
  std::string line = "held";
  auto add = [&line](int32_t code) {
    if (code != 's' && key_held(code)) line += " " + std::to_string(code);
  };
  for (int32_t c = 1; c <= 255; c++) add(c);
  for (int32_t c = 256; c <= 0xFF00; c += 256) add(c);
  for (int32_t c = 100000; c <= 100400; c++) add(c);
  for (int32_t c = KEY_NAV0; c <= KEY_NUL; c++) add(c);
  return line;
}

void echo_loop() {
  for (;;) {
    std::string s = poll_key();
    for (int32_t hit = next_key_hit(); hit != 0; hit = next_key_hit()) say("hit " + std::to_string(hit));
    if (s.empty()) continue;
    std::string line = "inkey";
    char hex[4];
    for (unsigned char c : s) {
      std::snprintf(hex, sizeof hex, " %02x", c);
      line += hex;
    }
    say(line);
    if (s == "s") {
      say(scan_bytes());
      say(held_codes());
      say("snap");
    }
    if (s == "q") break;
  }
  say("end");
  program_end();
}

void poll_loop() {
  for (;;)
    if (!poll_key().empty()) say("seen " + std::to_string(now_ns()));
}

void spin_loop() {
  uint8_t character, scan;
  for (;;) {
    platform_sleep_ms(0);
    if (keyboard_buffer_take(&character, &scan)) say("seen " + std::to_string(now_ns()));
    statement_end(30);
  }
}

// The timer's events against their times. The scheduler keeps each event's time in the
// timer's last_fire (seconds of ms_tick); the handler's moment is read on the steady clock
// and put on the same scale through one observed tick edge, so lateness is finer than 1 ms.
int timer_number = 0;
int timer_events = 0;
long long edge_ns = 0;
int64_t edge_tick = 0;

void timer_handler(int, int32_t, int32_t) {
  double now_ms = double(edge_tick) + double(now_ns() - edge_ns) / 1e6;
  double due_ms = timer_table[timer_number].last_fire.load() * 1000;
  char line[64];
  std::snprintf(line, sizeof line, "late %.3f", now_ms - due_ms);
  say(line);
  if (++timer_events == 30) {
    timer_off(timer_number);
    say("timer done");
  }
}

void timer_loop() {
  int64_t t = platform_ms_tick();
  while ((edge_tick = platform_ms_tick()) == t) {
  }
  edge_ns = now_ns();
  events_set_handler_call(timer_handler);
  timer_number = timer_allocate();
  on_timer(timer_number, 0.137, 1, 0, 0);
  timer_on(timer_number);
  for (;;) poll_key();
}

void end_wait() {
  std::thread([] {
    std::string line;
    while (std::getline(std::cin, line) && line != "arm") {
    }
    // Also when the key layer had the key (to 0.1 ms), which splits the latency into the
    // X server's part and the runtime's.
    uint32_t before = key_arrivals();
    long long arrived = 0;
    while (quit_request.load(std::memory_order_acquire) == 0) {
      if (arrived == 0 && key_arrivals() != before) arrived = now_ns();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    long long seen = now_ns();
    say("seen " + std::to_string(seen) + " " + std::to_string(arrived ? arrived : seen));
  }).detach();
  program_end();
}

void probe_main() {
  SCREEN(12, 0, 0, 0, 0, SCREEN_MODE);
  show("key probe");
  std::string mode = command_line().substr(0, command_line().find(' '));
  say("ready");
  if (mode == "poll") poll_loop();
  if (mode == "spin") spin_loop();
  if (mode == "end") end_wait();
  if (mode == "timer") timer_loop();
  echo_loop();
}

}  // namespace

int main(int argc, char** argv) { return runtime_main(argc, argv, probe_main); }
