// The window system: what the window library does not report about our window and what it
// cannot do with it, the window thread's idle wait, and the pointer.
#pragma once

#include <cstdint>

#include "platform/platform_keys.h"

// Start-up, before any other thread exists: makes the X library safe for the several
// threads that open their own connections (window, message boxes, key watch).
void platform_init();

// Start-up: whether the X display `name` (nullptr: the DISPLAY variable) can be opened. The
// connection is kept for the key-state queries (platform_keys.h).
bool platform_display_available(const char* name);

// The window gone for good: destroyed by another X client (destroyed true), an X connection
// of the process broken, or an X protocol error (written to standard error). on_lost is
// called once, from whichever thread noticed; the X library no longer ends the process
// itself. A broken connection holds the window thread until the process ends; other threads
// go on with failing requests. Installed before the window is created.
void platform_watch_window_loss(void (*on_lost)(bool destroyed));
// Reports the window lost from the window layer (the window library's own fatal error).
void platform_window_lost();

// Window thread only, after the window library created its window and made its GL context
// current.
//
// platform_watch_gl_window starts listening, on a connection of its own, to the window of
// the current GL context, and asks the X server to report a held key's auto-repeat as
// repeated presses alone (no release between them) on both connections, where the server
// can; platform_poll_window hands every press and release seen since the last call of the
// keys the window library does not report (Pause, Break, and Tab with Shift, which X calls
// ISO_Left_Tab) to on_key, calls on_expose when part of the window was uncovered, and
// hands the lock states to on_locks when the server reports a change of them (XKB state
// and indicator notifications), and once at the first call. The watching connection wakes
// platform_wait_window, so lock changes arrive when they happen.
enum class WindowKey { pause, brk, back_tab };
bool platform_watch_gl_window();
void platform_poll_window(void (*on_key)(WindowKey key, bool down), void (*on_expose)(),
                          void (*on_locks)(LockStates locks));
// Asks the window manager to keep the watched window at exactly w x h (no sizing by the
// user).
void platform_fix_window_size(int w, int h);
// Presenting part of the back buffer of the current GL context without a swap (the rest of
// the window keeps what it shows; the back buffer keeps its contents). Rectangles in window
// pixels from the bottom-left corner. platform_gl_can_present_part tells whether the driver
// offers it; without it platform_gl_present_part does nothing.
bool platform_gl_can_present_part();
void platform_gl_present_part(int x, int y, int w, int h);
// Puts the w x h pixels at (src_x, src_y) of an image of 0xAARRGGBB pixels, `width` a row,
// straight into the window watched since platform_watch_gl_window at (x, y), from its
// top-left corner, without a round trip to the server; the back buffer is left as it was.
// They are sent with the next platform_wait_window. False, with nothing drawn, when the
// window's visual does not take such pixels as they are.
bool platform_put_window_pixels(const uint32_t* image, int width, int height, int src_x,
                                int src_y, int x, int y, int w, int h);
// The window thread's idle wait: returns when the window library's X connection (the one of
// the GL context current at platform_watch_gl_window) or the watching connection has input,
// when platform_wake_window was called (from any thread) since the last wait, or after
// timeout_ms. Returns at once when events are already queued.
void platform_wait_window(int timeout_ms);
void platform_wake_window();
// Whether the window library's connection has events for it: queued already, or input that
// arrived on it during the last platform_wait_window (true before the first wait and before
// platform_watch_gl_window). Window thread.
bool platform_window_events_waiting();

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
