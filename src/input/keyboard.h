// Keyboard intake: key codes from the window layer into the keyboard buffer, the key-hit
// ring and the scan-code queue; Pause, Break and key traps.
#pragma once
#include <cstdint>

// Window-layer entry points (window thread). modifiers: Shift 1, Ctrl 2, Alt 4.
void on_char_key(int k, bool down, int modifiers);
void on_special_key(int key, bool down);
int window_event_hook(int kind, int a, int b);  // 0 handled, -1 not

void keyboard_startup();     // start-up steps: held locks and modifiers, emptied queues
void lock_sync_step();       // the display thread's lock-key synchronisation slot
