// The key and mouse layers' connection to the window layer and the display loop below them.
#include "display/display.h"
#include "display/window.h"
#include "input/keyboard.h"
#include "input/mouse.h"

void input_connect() {
  window_connect_input(WindowInput{on_window_char, on_special_key, on_back_tab, on_pause_key,
                                   on_break_key, on_close_request, on_window_lost, mouse_raw_move,
                                   on_lock_states,
                                   mouse_button_down, mouse_button_up, mouse_wheel_step,
                                   mouse_motion});
  display_set_lock_sync(lock_sync_step);
}
