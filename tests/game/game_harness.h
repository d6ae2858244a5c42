// Headless playthroughs of the game: the runtime started without a window, the display
// loop on a thread of its own, the game on a program thread, keys fed to the key layer as
// the window layer would, and the screen read back as text from the published frames.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The clock the runtime reads during a playthrough: real time plus an offset, or frozen.
void test_clock_run();                 // running from where it stands
void test_clock_freeze();              // stops at the current value
void test_clock_set_frozen(int64_t ms);
void test_clock_jump(int64_t ms);      // moves forward by ms, running or frozen
int64_t test_clock_now();

// TIMER(.001) at a given tick of the clock.
double timer_at_tick(int64_t tick);

// The 30 rows of 80 characters shown by the newest published frame (empty if none), and
// the colour of the first pixel set in a row (0 when the row is empty).
std::vector<std::string> frame_rows();
uint32_t frame_row_colour(int row);

class Playthrough {
 public:
  Playthrough();   // starts the runtime and the game
  ~Playthrough();  // stops both and puts the runtime's flags back

  // Keys as the window layer gives them: press and release of a character.
  void key(int character);
  void type(const std::string& text);          // every character, in order
  // Types the text at the prompt until the prompt row shows it (keys typed before the
  // prompt has emptied the key queues are lost, so it types again), then presses Enter.
  bool command(const std::string& text);
  // Waits until a new prompt reads keys (it echoes a probe letter, which is then erased).
  bool prompt_ready();
  // Waits until some row shows the prompt with `typed` (the echo of the typed line).
  bool wait_echo(const std::string& typed, int timeout_ms);

  // Polls the published frames until row `row` (1-based) equals `text` padded to 80
  // columns; false after the time-out. The rows seen last are kept for messages.
  bool wait_row(int row, const std::string& text, int timeout_ms = 5000);
  bool wait_row_prefix(int row, const std::string& prefix, int timeout_ms = 5000);
  // Presses `character` every 300 ms until row `row` starts with `prefix`.
  bool key_until(int character, int row, const std::string& prefix, int timeout_ms = 5000);

  // From the start: the introduction, a key, the first location screen.
  bool to_first_prompt();
  // A command at the prompt; waits for the location screen of `room_line` at row 20.
  bool move(const std::string& text, const std::string& room_line);

  bool parked() const;                          // the program thread ended with END
  bool wait_parked(int timeout_ms = 5000);
  // Presses "1" every 300 ms until the program thread has parked (END drains the keys
  // pending when it starts, so an early key would be lost).
  bool keys_until_parked(int timeout_ms = 5000);
  std::string screen() const;                   // the last rows seen, for failure messages

  std::vector<std::string> last_rows;
};

// Pads to the 80 columns of a screen row.
std::string row80(const std::string& text);
