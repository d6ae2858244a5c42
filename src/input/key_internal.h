// Shared state of the keyboard layer's modules. Everything here except the lock-free queue
// indices is touched only while key_lock is held.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "frame/lowmem.h"

namespace keys {

// Serialises the producers (window thread, display thread's lock synchronisation) with each
// other and with the program thread's trap statements and INP(&H60).
extern std::mutex key_lock;

// Low-memory addresses of the BIOS data area that the layer keeps.
constexpr size_t SHIFT_FLAGS_1 = 0x417;
constexpr size_t SHIFT_FLAGS_2 = 0x418;
constexpr size_t BUFFER_HEAD = 0x41A;
constexpr size_t BUFFER_TAIL = 0x41C;
constexpr size_t KEYBOARD_STATUS_3 = 0x496;
constexpr uint8_t BUFFER_FIRST = 30;  // offsets relative to 0x400
constexpr uint8_t BUFFER_LAST = 60;

// Race-free access to a low-memory byte that several threads touch.
inline std::atomic_ref<uint8_t> low_byte(size_t address) {
  return std::atomic_ref<uint8_t>(low_memory[address]);
}

// The Unicode code point of each code page 437 character 128-255 (cp437_table.cpp).
extern const uint16_t cp437_upper_unicode[128];

// Held keys (key_lock).
bool held_has(int32_t code);
void held_add(int32_t code);
void held_remove(int32_t code);
void held_clear();
const std::vector<int32_t>& held_keys_snapshot();  // the held codes, oldest first
bool held_locked(int32_t code);  // key_held without taking the lock

// Producer side of the queues (key_lock).
void buffer_put(uint8_t character, uint8_t scan);
void hit_push(int32_t code);
void scan_put(uint8_t byte);
void queues_empty();     // start-up: key-hit ring and keyboard buffer emptied
void scan_queue_reset(); // byte 0 = 129, count 0
void key_arrived();      // bumps the arrival count and wakes waiters

// Locked bodies of the public operations.
void key_down_locked(int32_t code);
void key_up_locked(int32_t code);
void refresh_locked();

// What trap matching knows about a key: its scan code, its own modifier class (3 Shift,
// 4 Ctrl, 8 Alt, 0x20 NumLock, 0x40 CapsLock), whether it counts as extended, and whether
// a modifier group (0x03, 0x04 or 0x08) is held.
int32_t trap_scan(int32_t code);
int32_t own_class(int32_t code);
bool is_trap_extended(int32_t code);
bool modifier_group_held(int group);

// Key traps (key_lock): the trap and soft-key stages of key_down, the trapped-key list.
bool trap_stage(int32_t code, int32_t hit);   // true: the key was consumed
bool soft_key_stage(int32_t code, int32_t hit);
bool trapped_release(int32_t code);           // true: the release is consumed
void traps_reset();

}  // namespace keys
