// The steps line_input is made of, for the input modules and their tests: a call's working
// state, its start, one key, the cursor and its end. line_input itself is start, then keys
// from the key wait until Enter, then end.
#pragma once
#include <cstdint>
#include <string>

#include "frame/type_words.h"

struct LineInputCall {
  int32_t count = 0;
  bool line_mode = false;     // LINE INPUT: the whole line is one field, commas and quotes kept
  std::string typed;          // the line as the page shows it
  std::string accepted;       // the last text that passed validation
  int32_t tab_pending = 0;    // spaces still to be fed after a Tab
  int32_t snapshot = 0;       // handles of the two page copies
  int32_t work = 0;
  int32_t saved_read = 0;     // read page (slot) before the call
  int32_t saved_mode = 1;     // display mode before the call
  int16_t saved_col = 1, saved_row = 1;
  uint8_t saved_held = 0;
  uint8_t saved_visible = 0;
  uint32_t mark = 0;          // temp-string mark at the start
  bool cursor_shown = false;
  int32_t cursor_x = 0, cursor_y = 0, cursor_w = 0, cursor_h = 0;  // where it was drawn
};

// Start steps: checks the variable list, selects pages, takes the page copies, resets the
// targets and settles the empty line. False when nothing is to be done (an error is pending
// or was raised).
bool line_input_start(LineInputCall& call, int32_t count);

// Acts on one key byte (a Tab also feeds its spaces). True when the key was Enter.
bool line_input_key(LineInputCall& call, uint8_t key);

// The cursor of pixel pages while a key is awaited: shown or hidden as the blink phase of
// `now_ms` wants (hide = true removes it whatever the phase). Text pages draw nothing.
void line_input_cursor(LineInputCall& call, int64_t now_ms, bool hide);

// End steps after Enter: the line end when newline is 1, the page copies freed, the display
// mode and the read page restored.
void line_input_end(LineInputCall& call, uint8_t newline);
