// The operating-system layer: everything the runtime needs from the system, in one place.
// Only this folder talks to the OS and X11. Tests may replace the clock and the message box.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Start-up, before any other thread exists: makes the X library safe for the several
// threads that open their own connections (window, message boxes, key watch).
void platform_init();

// Threads and waits.
// Detached, default stack, no argument; `name` (up to 15 characters) shows in the system's
// thread lists.
void platform_start_thread(void (*entry)(), const char* name = nullptr);
void platform_sleep_ms(int ms);                // 0 yields the processor
// Sleeps while `word` holds `seen`, until platform_wake_word on it, or for timeout_ms (-1:
// no limit). May return early; the caller looks again. Both are async-signal-safe.
void platform_wait_word(const std::atomic<uint32_t>& word, uint32_t seen, int timeout_ms);
void platform_wake_word(const std::atomic<uint32_t>& word);  // wakes every waiter
// A full memory barrier on every thread of the process, so that what any thread stored
// before its next load is visible once this returns (the other threads need no fence of
// their own). False when the system cannot do it.
bool platform_barrier_all_threads();
// Milliseconds of the monotonic clock, never the replacement clock of the tests.
int64_t platform_real_ms();

// Clock: milliseconds since the process started (monotonic, never CPU time).
int64_t platform_ms_tick();
// Tests install a replacement clock; nullptr restores the real one.
void platform_set_clock(int64_t (*clock)());

// Calendar time in seconds (-1 if unavailable) and the local time of day of a calendar time.
int64_t platform_calendar_time();
int64_t platform_calendar_time_ms();          // the same in milliseconds
bool platform_local_time(int64_t t, int* hours, int* minutes, int* seconds);

// Process.
std::string platform_executable_path();
bool platform_change_directory(const std::string& dir);
[[noreturn]] void platform_exit(int code);
std::string platform_current_directory();     // empty when it cannot be told
// The directory for temporary files: TMPDIR when it names a directory by an absolute
// path, /tmp otherwise. No trailing slash.
std::string platform_temp_directory();
// Creates `path` as a new empty file readable and writable by the user only, never
// opening one that exists. 0 created, 1 the name is taken, -1 any other failure.
int platform_create_new_file(const std::string& path);
bool platform_file_exists(const std::string& path);  // any kind of file
bool platform_remove_file(const std::string& path);
// Replaces this process with the program at `path` (no shell, no search), `args` its
// arguments after the program name. Every descriptor above standard error is closed by the
// replacement. Returns only on failure, with false.
bool platform_exec(const std::string& path, const std::vector<std::string>& args);

// Message boxes with no owner window.
enum class BoxKind { ok, yes_no_system_modal };
enum class BoxAnswer { ok, yes, no };
BoxAnswer platform_message_box(BoxKind kind, const std::string& title, const std::string& text);
// Tests install a replacement; nullptr restores the native dialog.
void platform_set_message_box(BoxAnswer (*box)(BoxKind, const std::string&, const std::string&));

// Keyboard state now: lock states and held modifiers (asks the X server when there is
// one; all false headless).
struct LockAndModifierState {
  bool scroll_lock_on, scroll_lock_down, caps_lock_on, num_lock_on;
  bool left_shift, right_shift, left_ctrl, right_ctrl, left_alt, right_alt;
};
LockAndModifierState platform_key_states();
// The three lock states alone, for the periodic synchronisation: answered from the X
// server's lock and indicator notifications, so a call costs no round trip while nothing
// changes (the first call asks the server once).
struct LockStates {
  bool scroll_lock_on, caps_lock_on, num_lock_on;
};
LockStates platform_lock_states();
// Whether the key that types the ASCII character `c` without modifiers is held down now
// (asks the X server; false headless): a printable character, or 8 Backspace, 9 Tab, 13
// Enter (either Enter key) and 27 Esc. Tells which key the window library meant when it
// reports a character that two keys type with Ctrl (Ctrl+2 and Ctrl+Space give 0, Ctrl+M
// and Ctrl+Enter 13, Ctrl+[ and Esc 27).
bool platform_char_key_held(char c);

// What FreeGLUT does not report about our window, and what it cannot do with it. Window
// thread only, after the window library created its window and made its GL context current.
//
// platform_watch_gl_window starts listening, on a connection of its own, to the window of
// the current GL context, and asks the X server to report a held key's auto-repeat as
// repeated presses alone (no release between them) on both connections, where the server
// can; platform_poll_window hands every press and release seen since the last call of the
// keys the window library does not report (Pause, Break, and Tab with Shift, which X calls
// ISO_Left_Tab) to on_key, and calls on_expose when part of the window was uncovered.
enum class WindowKey { pause, brk, back_tab };
bool platform_watch_gl_window();
void platform_poll_window(void (*on_key)(WindowKey key, bool down), void (*on_expose)());
// Asks the window manager to keep the watched window at exactly w x h (no sizing by the
// user).
void platform_fix_window_size(int w, int h);
// Presenting part of the back buffer of the current GL context without a swap (the rest of
// the window keeps what it shows; the back buffer keeps its contents). Rectangles in window
// pixels from the bottom-left corner. platform_gl_can_present_part tells whether the driver
// offers it; without it platform_gl_present_part does nothing.
bool platform_gl_can_present_part();
void platform_gl_present_part(int x, int y, int w, int h);
// The window thread's idle wait: returns when the window library's X connection (the one of
// the GL context current at platform_watch_gl_window) or the watching connection has input,
// when platform_wake_window was called (from any thread) since the last wait, or after
// timeout_ms. Returns at once when events are already queued.
void platform_wait_window(int timeout_ms);
void platform_wake_window();

// The pointer over our window. platform_pointer_follow_gl_window (window thread) makes the
// window of the current GL context the one that raw movement and warps refer to; called
// again when another window takes over (full screen in and out).
void platform_pointer_follow_gl_window();
// Raw relative movement of the pointing devices while the pointer is over the window.
// platform_raw_motion_start (window thread) starts listening, once: later calls only say
// whether it is listening. platform_poll_raw_motion (window thread) hands every non-zero
// movement since the last call to on_move, in whole pixels (device units for absolute
// devices). platform_wait_window also wakes for it.
bool platform_raw_motion_start();
void platform_poll_raw_motion(void (*on_move)(int dx, int dy));
// Moves the pointer to (x, y) of the window (any thread); false without a window.
bool platform_warp_pointer(int x, int y);

// Sets an environment variable for libraries that read it later (the GL driver), unless the
// user has set it.
void platform_env_default(const char* name, const char* value);

// Floating point: 64-bit mantissa precision and the division-by-zero signal.
void platform_set_extended_precision();
void platform_install_fpe_handler(void (*handler)());
