// The window layer: runs on the window thread inside the FreeGLUT main loop, presents the
// newest frame of the frame ring and forwards keyboard, mouse and reshape notifications.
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

// Test views of the window layer's state (window thread values, read after the fact).
int32_t window_client_width();
int32_t window_client_height();
