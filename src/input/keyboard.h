// Keyboard intake: key codes from the window layer into the keyboard buffer, the key-hit
// ring and the scan-code queue; Pause, Break and key traps.
//
// Threads: the window thread (FreeGLUT callbacks) and the display thread (lock-key
// synchronisation) are the producers; they are serialised by the key layer's own lock.
// The program thread consumes (INKEY$, next_key_hit, INP(&H60)) and runs the trap
// statements. The keyboard buffer and the key-hit ring are lock-free single-producer
// single-consumer queues with release/acquire ordering on their indices.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>

struct RtString;  // strings/strings.h

// ---- Key codes ----------------------------------------------------------------------------
constexpr int32_t KEY_F1 = 0x3B00;
constexpr int32_t KEY_F11 = 0x8500;
constexpr int32_t KEY_F12 = 0x8600;
constexpr int32_t KEY_HOME = 0x4700, KEY_UP = 0x4800, KEY_PGUP = 0x4900, KEY_LEFT = 0x4B00;
constexpr int32_t KEY_RIGHT = 0x4D00, KEY_END = 0x4F00, KEY_DOWN = 0x5000, KEY_PGDN = 0x5100;
constexpr int32_t KEY_INSERT = 0x5200, KEY_DELETE = 0x5300;
constexpr int32_t KEY_PAUSE = 100019;
constexpr int32_t KEY_PAD0 = 100256;         // keypad 0-9 with NumLock on: 100256-100265
constexpr int32_t KEY_PAD_DOT = 100266, KEY_PAD_SLASH = 100267, KEY_PAD_STAR = 100268;
constexpr int32_t KEY_PAD_MINUS = 100269, KEY_PAD_PLUS = 100270, KEY_PAD_ENTER = 100271;
constexpr int32_t KEY_NUMLOCK = 100300, KEY_CAPSLOCK = 100301, KEY_SCROLLLOCK = 100302;
constexpr int32_t KEY_RSHIFT = 100303, KEY_LSHIFT = 100304;
constexpr int32_t KEY_RCTRL = 100305, KEY_LCTRL = 100306;
constexpr int32_t KEY_RALT = 100307, KEY_LALT = 100308;
constexpr int32_t KEY_SYSREQ = 100317, KEY_BREAK = 100318;
constexpr int32_t KEY_NAV0 = 200000;         // keypad keys with NumLock off: 200000-200010
constexpr int32_t KEY_SCROLL_STATE = 200011; // held while the ScrollLock state is on
constexpr int32_t KEY_INSERT_STATE = 200012; // held while the Insert state is on
constexpr int32_t KEY_NUL = 200013;          // a key that types the character 0

// ---- Window-layer entry points (window thread) ------------------------------------------
// modifiers: the FreeGLUT modifier bits at the time of the key (Shift 1, Ctrl 2, Alt 4).
void on_char_key(int k, bool down, int modifiers);
void on_special_key(int key, bool down);  // FreeGLUT special-key numbers; others ignored
// A character as the window library reports it: the characters that two keys type with
// Ctrl are told apart by the key held (asked of the window system), then on_char_key.
void on_window_char(int k, bool down, int modifiers);
void on_back_tab(bool down);    // Tab with Shift, which the window library does not report
void on_pause_key(bool down);   // Pause (100019)
void on_break_key(bool down);   // Break (100318, Ctrl+Break)
void on_close_request();        // the close button: bit 0 of exit_request
// The window destroyed by another program or its connection lost: the program ends (bit 0
// of exit_request and quit_request), files closed by the shutdown.
void on_window_lost();
// Start-up, before the window and display threads: hands these entry points and the mouse
// queue's (input/mouse.h) to the window layer, and lock_sync_step to the display loop.
void input_connect();

void keyboard_startup();     // start-up steps: trap presets, held locks and modifiers, emptied queues
// The lock-key synchronisation: the window hands every change of the lock states to
// on_lock_states as the window system reports it (window thread); lock_sync_step, the
// display loop's slot, asks the platform only until the first such report.
void on_lock_states(bool scroll_lock, bool caps_lock, bool num_lock);
void lock_sync_step();

// ---- The key table ------------------------------------------------------------------------
// 528 rows: 0-255 characters, 256 + n extended key with scan code n, 512-527 the keypad.
enum KeyColumn { COL_ID, COL_SCAN, COL_PLAIN, COL_SHIFTED, COL_CTRL, COL_ALT, COL_NUMPAD,
                 COL_UNUSED5, COL_UNUSED6, COL_NUMPAD_SHIFT };
using KeyRow = std::array<int32_t, 10>;
using KeyTable = std::array<KeyRow, 528>;
extern const KeyTable key_table;

// ---- Key operations (window or display thread, serialised) --------------------------------
void key_down(int32_t code);
void key_up(int32_t code);
bool key_held(int32_t code);       // any thread
// The held character typed by the same key as character `code` (the window layer reports
// a release with the modifiers of that moment: "a" for a held "A" once Shift is up);
// `code` itself when it is held or no other character of its key is.
int32_t held_character_of_key(int32_t code);
void refresh_shift_bytes();        // 0x417, 0x418, 0x496 from the held keys
void queue_scan_make(int32_t scan);
void queue_scan_break(int32_t scan);
int32_t key_hit_code(int32_t code);  // the code a key puts into the key-hit ring

// ---- Consumer side (program thread) -------------------------------------------------------
int32_t read_scan_port();          // INP(&H60)
int32_t key_is_down(int32_t code); // -1 held, 0 not; error 5 for code <= 0
// Takes the oldest keyboard-buffer entry; false when the buffer is empty.
bool keyboard_buffer_take(uint8_t* character, uint8_t* scan);
bool keyboard_buffer_empty();
// Takes the oldest key-hit code; 0 when the ring is empty.
int32_t key_hit_take();
// Whether a queue the program reads still holds an entry: the keyboard buffer, or the
// key-hit ring or the scan-code queue when the program took from it in the last 50 ms. (A
// program that only polls INKEY$ leaves the ring full for good; that must not count.)
bool key_input_waiting();

// ---- Waiting for keys ---------------------------------------------------------------------
// Every key press that reaches a queue bumps the arrival count and wakes waiters, so that a
// poller can sleep until the next key instead of spinning.
uint32_t key_arrivals();
// Waits until key_arrivals() differs from seen or max_ms milliseconds passed (real time).
// Returns true when a key arrived.
bool wait_key_arrival(uint32_t seen, int max_ms);
// The same, ending also when a statement event is pending (a fired timer, a key trap): for
// waits whose loop runs the statement event check.
void wait_key_or_event(uint32_t seen, int max_ms);
// Wakes every waiter without a key (timer events, shutdown).
void key_wake_waiters();

// ---- Key traps ----------------------------------------------------------------------------
// KEY numbers 1-10 F1-F10, 11 Up, 12 Left, 13 Right, 14 Down, 15-29 user-defined keys,
// 30 F11, 31 F12; record 0 is never set up. The event dispatch (check_event) reads
// handler, handler_data, state and pending, and lowers pending with fetch_sub.
struct RtKeyTrap {
  std::atomic<int32_t> handler;       // the program's handler number; 0 = none
  int32_t handler_data[2];            // program thread only
  std::atomic<uint8_t> state;         // 0 off, 1 on, 2 stopped
  std::atomic<uint8_t> pending;       // events caught and not yet dispatched (mod 256)
  int32_t key;                        // key-hit code that triggers this record
  int32_t alt_key;                    // raw key code that also triggers it
  std::atomic<uint8_t> scan;          // user-defined keys: scan code; 0 undefined
  std::atomic<uint8_t> shift_flags;   // user-defined keys: required modifiers
  // The soft-key text (KEY 1-10, 30, 31): the key layer keeps its own copy, read by the
  // window thread under the key lock; the string engine stays on the program thread.
  uint8_t soft_text[16];
  uint8_t soft_len;
};
extern RtKeyTrap key_traps[32];

enum KeyTrapAction { KEY_TRAP_OFF = 0, KEY_TRAP_ON = 1, KEY_TRAP_STOP = 2 };
void ON_KEY(int32_t n, int32_t handler, int32_t data0, int32_t data1);  // n 1-31
void KEY_switch(int32_t n, int32_t action);     // KEY(n) ON/OFF/STOP; n 0-31, 0 = all
void KEY_define(int32_t n, RtString* text);     // KEY n, text$ (text is not consumed)
// The event dispatcher's take: the first record 1-31 with a handler, state on and pending
// above 0 has its pending count lowered; false when none is ready.
bool key_trap_take(int* handler, int32_t* data0, int32_t* data1);

// Restores the start-of-process state of the whole layer (queues, held keys, traps).
// Start-up and tests only, with no key notification running.
void keyboard_reset();
