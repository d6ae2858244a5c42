// Headless playthroughs: runtime start-up without a window, the display loop and the
// game on threads of their own, keys into the key layer, frames read back as text.
#include "game_harness.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "display/display.h"
#include "display/frame_ring.h"
#include "frame/clock.h"
#include "frame/flags.h"
#include "frame/vars.h"
#include "run/return_points.h"
#include "input/keyboard.h"
#include "input/timing.h"
#include "platform/platform_threads.h"
#include "run/program.h"
#include "run/program_module.h"
#include "screen/screen.h"
#include "strings/strings.h"

namespace {

// ---- The test clock -------------------------------------------------------------------------

std::atomic<int64_t> clock_offset{0};
std::atomic<int64_t> frozen_at{-1};
const auto clock_base = std::chrono::steady_clock::now();

int64_t real_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now() - clock_base)
      .count();
}

int64_t test_clock() {
  int64_t frozen = frozen_at.load();
  return frozen >= 0 ? frozen : real_ms() + clock_offset.load();
}

// ---- Frames as text -------------------------------------------------------------------------

using CellBits = std::pair<uint64_t, uint64_t>;

// The 8 x 16 glyph of every character as 128 bits; printable characters win over look-alikes.
const std::map<CellBits, char>& glyph_lookup() {
  static const std::map<CellBits, char> lookup = [] {
    std::map<CellBits, char> m;
    auto add = [&](int c) {
      CellBits bits{0, 0};
      for (int i = 0; i < 128; i++) {
        if (glyphs_8x16[c * 128 + i]) (i < 64 ? bits.first : bits.second) |= uint64_t(1) << (i % 64);
      }
      m.emplace(bits, char(c));
    };
    add(' ');
    for (int c = 33; c < 127; c++) add(c);
    return m;
  }();
  return lookup;
}

constexpr uint32_t BLACK = 0xFF000000;

std::vector<std::string> rows_of(const TappedFrame& f) {
  std::vector<std::string> rows;
  if (f.width != 640 || f.height != 480) return rows;
  const auto& lookup = glyph_lookup();
  for (int r = 0; r < 30; r++) {
    std::string row;
    for (int c = 0; c < 80; c++) {
      CellBits bits{0, 0};
      for (int i = 0; i < 128; i++) {
        uint32_t px = f.pixels[size_t(r * 16 + i / 8) * 640 + size_t(c * 8 + i % 8)];
        if ((px | 0xFF000000) != BLACK) (i < 64 ? bits.first : bits.second) |= uint64_t(1) << (i % 64);
      }
      auto it = lookup.find(bits);
      row += it == lookup.end() ? '?' : it->second;
    }
    rows.push_back(row);
  }
  return rows;
}

// ---- Threads --------------------------------------------------------------------------------

std::atomic<bool> releaser_stop{false};
// The tap's copy of a frame and the release of old frames exclude each other, so that a
// frame the test is reading is released only after the copy (its reads then happen
// before the frame builder reuses the slot).
std::mutex tap_mutex;

// Stands in for the window layer: every published frame older than the newest is released
// (never a slot the builder is still filling, which it could otherwise reuse while a copy
// of it is being read).
void release_frames() {
  while (!releaser_stop.load()) {
    {
      std::lock_guard<std::mutex> hold(tap_mutex);
      int oldest = ring_oldest.load(std::memory_order_acquire);
      int newest = ring_newest.load(std::memory_order_acquire);
      for (int s = oldest, n = 0; oldest != 0 && s != newest && n < FRAME_RING_SLOTS;
           s = ring_next(s), n++) {
        frame_ring[s].released.store(1, std::memory_order_release);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::thread display_thread;
std::thread releaser_thread;

void start_runtime() {
  platform_set_clock(test_clock);
  frozen_at.store(-1);
  clock_offset.store(0);
  runtime_reset();
  program_forget();
  return_points_clear();
  runtime_startup();  // the start-up order of runtime_main
  // A playthrough's night lies at noon: TIMER wraps at midnight, and a night that crossed
  // it would end about 86,400 s late (the game leaves that open).
  time_of_day_origin = 12 * 3600 * 1000;
  releaser_stop.store(false);
  releaser_thread = std::thread(release_frames);
  display_thread_started.store(1);
  display_thread = std::thread(display_loop);
  platform_start_thread([] {
    program_thread_begin();
    program_main();
  });
}

// Ends the playthrough: the program thread parks at its next statement check (or has
// parked in END), the display loop leaves, the frame releaser stops.
// The runtime's tables are put back only once the program thread has parked: a program
// thread still running would draw into frames freed under it.
void stop_runtime() {
  if (!(threads_finished.load() & 1)) {
    shutting_down.store(1);
    event_pending.store(1);
    for (int i = 0; i < 6000 && !(threads_finished.load() & 1); i++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  const bool parked = (threads_finished.load() & 1) != 0;
  quit_request.store(1);
  display_wake();  // a resting display thread leaves at once
  display_thread.join();
  releaser_stop.store(true);
  releaser_thread.join();
  if (!parked) {
    std::fprintf(stderr, "the program thread did not stop within a minute\n");
    std::abort();
  }
  runtime_reset();  // the frames left in the ring go back with the playthrough
  platform_set_clock(nullptr);
}

}  // namespace

void test_clock_run() {
  int64_t frozen = frozen_at.load();
  if (frozen < 0) return;
  clock_offset.store(frozen - real_ms());
  frozen_at.store(-1);
}
void test_clock_freeze() { frozen_at.store(test_clock()); }
void test_clock_set_frozen(int64_t ms) { frozen_at.store(ms); }
void test_clock_jump(int64_t ms) {
  int64_t frozen = frozen_at.load();
  if (frozen >= 0) {
    frozen_at.store(frozen + ms);
  } else {
    clock_offset.fetch_add(ms);
  }
}
int64_t test_clock_now() { return test_clock(); }

double timer_at_tick(int64_t tick) {
  uint32_t ms = (uint32_t(tick) - uint32_t(time_origin_tick) + uint32_t(time_of_day_origin)) %
                86400000u;
  return double(std::llrint(double(ms) / 1000 * 1000)) / 1000;
}

static bool tap(TappedFrame& f) {
  std::lock_guard<std::mutex> hold(tap_mutex);
  return display_tap_frame(f);
}

std::vector<std::string> frame_rows() {
  TappedFrame f;
  if (!tap(f)) return {};
  return rows_of(f);
}

uint32_t frame_row_colour(int row) {
  TappedFrame f;
  if (!tap(f) || f.height != 480) return 0;
  for (int y = (row - 1) * 16; y < row * 16; y++) {
    for (int x = 0; x < 640; x++) {
      uint32_t px = f.pixels[size_t(y) * 640 + size_t(x)];
      if (px != BLACK) return px;
    }
  }
  return 0;
}

std::string row80(const std::string& text) {
  std::string r = text;
  r.resize(80, ' ');
  return r;
}

Playthrough::Playthrough() { start_runtime(); }
Playthrough::~Playthrough() { stop_runtime(); }

void Playthrough::key(int character) {
  on_char_key(character, true, 0);
  on_char_key(character, false, 0);
}

void Playthrough::type(const std::string& text) {
  for (char c : text) key(static_cast<unsigned char>(c));
}

// The prompt's echo of a typed text: letters in capitals, spaces, nothing else.
std::string echo_of(const std::string& text) {
  std::string echo = "> ";
  for (char c : text) {
    if (c >= 'a' && c <= 'z') echo += char(c - 32);
    if ((c >= 'A' && c <= 'Z') || c == ' ') echo += c;
  }
  return row80(echo);
}

// A frame the display thread composed while the program was still drawing can show a mix
// of the old and the new screen; two more passes of the display loop give a frame of the
// finished drawing (a pass builds a frame whenever the page changed).
static void settle_frames() {
  const int32_t start = frame_counter.load();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (frame_counter.load() - start < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Polls the published frames until `match` accepts one, and again after the frames have
// settled; last_rows keeps the rows seen last.
template <typename Match>
static bool wait_frame(std::vector<std::string>& last_rows, int timeout_ms, Match match) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  do {
    std::vector<std::string> rows = frame_rows();
    if (!rows.empty()) last_rows = rows;
    if (!rows.empty() && match(rows)) {
      settle_frames();
      rows = frame_rows();
      if (!rows.empty()) last_rows = rows;
      if (!rows.empty() && match(rows)) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

bool Playthrough::wait_echo(const std::string& typed, int timeout_ms) {
  const std::string want = echo_of(typed);
  return wait_frame(last_rows, timeout_ms, [&](const std::vector<std::string>& rows) {
    for (const std::string& r : rows) {
      if (r == want) return true;
    }
    return false;
  });
}

bool Playthrough::prompt_ready() {
  // The prompt is reading keys once it echoes a probe letter; the probe is then taken back.
  // No command of the tests is "Z", so an old prompt line never shows the probe's echo.
  for (int attempt = 0; attempt < 10; attempt++) {
    for (int i = 0; i < 3; i++) key(8);
    key('Z');
    if (wait_echo("Z", 800)) {
      key(8);
      if (wait_echo("", 800)) return true;
    }
  }
  return false;
}

bool Playthrough::command(const std::string& text) {
  if (!prompt_ready()) return false;
  type(text);
  if (!wait_echo(text, 2000 + 60 * int(text.size()))) return false;
  key(13);
  return true;
}

bool Playthrough::wait_row_prefix(int row, const std::string& prefix, int timeout_ms) {
  return wait_frame(last_rows, timeout_ms, [&](const std::vector<std::string>& rows) {
    return rows[size_t(row - 1)].compare(0, prefix.size(), prefix) == 0;
  });
}

bool Playthrough::wait_row(int row, const std::string& text, int timeout_ms) {
  return wait_row_prefix(row, row80(text), timeout_ms);
}

bool Playthrough::key_until(int character, int row, const std::string& prefix, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  do {
    key(character);
    if (wait_row_prefix(row, prefix, 300)) return true;
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

bool Playthrough::to_first_prompt() {
  if (!wait_row_prefix(5, "Do you have what it takes")) return false;
  return key_until('1', 20, "You are standing in your backyard.");
}

bool Playthrough::move(const std::string& text, const std::string& room_line) {
  return command(text) && wait_row_prefix(20, room_line);
}

bool Playthrough::parked() const { return (threads_finished.load() & 1) != 0; }

bool Playthrough::wait_parked(int timeout_ms) {
  for (int i = 0; i < timeout_ms / 10 && !parked(); i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return parked();
}

bool Playthrough::keys_until_parked(int timeout_ms) {
  for (int waited = 0; waited < timeout_ms && !parked(); waited += 300) {
    key('1');
    wait_parked(300);
  }
  return parked();
}

std::string Playthrough::screen() const {
  std::string s;
  for (size_t i = 0; i < last_rows.size(); i++) {
    s += (i < 9 ? " " : "") + std::to_string(i + 1) + "|" + last_rows[i] + "|\n";
  }
  return s;
}
