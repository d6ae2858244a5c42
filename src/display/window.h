// The window layer: runs on the window thread in its own event loop (a pass of FreeGLUT's
// event processing, then an idle wait in the platform layer until an X event or a wake-up),
// presents the newest frame of the frame ring and forwards keyboard, mouse and reshape
// notifications to the key and mouse layers.
#pragma once
#include <atomic>
#include <cstdint>

// Start-up, before the other threads exist: settings the GL driver reads from the
// environment.
void window_prepare();

// Creates the window (after the window gate) and runs the window thread's event loop.
// Never returns: the process ends through the display thread's shutdown.
[[noreturn]] void window_run(int* argc, char** argv);

// Stores the title; once the window exists the window thread applies it at once.
void set_window_title(const char* title);
// The title the window has or will be created with ("Untitled" when none was set).
const char* window_title();

// Window-size policy (start-up build options): follow_frame 1 resizes the window to every
// new frame size; resize_mode 0 fixed size, 1 user-resizable nearest-pixel, 2 smooth.
extern std::atomic<int32_t> follow_frame;
extern std::atomic<int32_t> resize_mode;

// Show and hide the window (program thread; applied by the window thread). Showing also
// opens the window gate for a program that started hidden.
void window_show();
void window_hide();

// Full screen: -1 none, 0 leave, 1 stretched, 2 aspect kept (taken by the display callback).
extern std::atomic<int32_t> fullscreen_request;
extern std::atomic<int32_t> fullscreen_smooth;
extern std::atomic<int32_t> fullscreen_mode;   // 0 windowed
// The full-screen statement: waits for a free request slot and the next frame, then asks.
// mode 0 windowed, 1 and 3 stretched, 2 aspect kept.
void request_fullscreen(int mode, bool smooth);

// The size last reported by the reshape callback (resize_width / resize_height queries)
// and whether a resize happened since the last resize_take_pending().
int32_t resize_width();
int32_t resize_height();
bool resize_take_pending();

// Pointer mapping from window coordinates to frame pixels, written by the display callback
// each time it draws: frame x = (window x + offset_x) * scale_x, clamped to 0..max_x.
struct PointerMapping {
  std::atomic<int32_t> offset_x, offset_y;
  std::atomic<float> scale_x, scale_y;
  std::atomic<int32_t> max_x, max_y;
};
extern PointerMapping pointer_mapping;
// A window position in frame pixels through the current pointer mapping (any thread).
void pointer_to_frame(int32_t window_x, int32_t window_y, int32_t* frame_x, int32_t* frame_y);

// ---- Where the window delivers input -------------------------------------------------------
// The key and mouse layers (above this one) hand their window-thread entry points to the
// window layer at start-up (input_connect, input/keyboard.h), before the window thread
// starts; an event that finds its entry null is dropped.
struct WindowInput {
  // A character as the window library reports it (modifiers: Shift 1, Ctrl 2, Alt 4).
  void (*char_key)(int k, bool down, int modifiers);
  void (*special_key)(int key, bool down);            // FreeGLUT special-key numbers
  // Keys the window library does not report, from the window system's own events.
  void (*back_tab)(bool down);                        // Tab with Shift
  void (*pause_key)(bool down);
  void (*break_key)(bool down);
  void (*close_request)();                            // the close button
  void (*window_lost)();      // destroyed by another program, or the X connection broken
  void (*raw_motion)(int dx, int dy);                 // raw relative mouse movement
  // The lock states, when the window system reports a change (and once at the start).
  void (*lock_states)(bool scroll_lock, bool caps_lock, bool num_lock);
  // Buttons are FreeGLUT numbers: 0 left, 1 middle, 2 right.
  void (*button_down)(int button, int x, int y);
  void (*button_up)(int button, int x, int y);
  void (*wheel_step)(int direction, int x, int y);    // > 0 one notch forward
  void (*motion)(int x, int y);
};
void window_connect_input(const WindowInput& input);
