// Low memory: the image of the real-mode PC address space that PEEK and POKE reach.
// The BIOS data area (shift flags, keyboard buffer, tick count), the string segment at
// 0x500 and the text pages at 0xB8000 live in it.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t LOW_MEMORY_SIZE = 1114099;
extern uint8_t low_memory[LOW_MEMORY_SIZE];

// A byte of low memory as PEEK reads it. The BIOS tick count at 0x46C-0x46E (the low three
// bytes of the 18.2 Hz ticks since local midnight) is worked out from the clock when read.
uint8_t low_peek(size_t addr);
// The BIOS tick count for a time of day in milliseconds (wraps at midnight).
uint32_t bios_ticks_at(uint32_t ms_of_day_value);

inline uint16_t low_peek16(size_t addr) {
  return uint16_t(low_memory[addr] | (low_memory[addr + 1] << 8));
}
inline void low_poke16(size_t addr, uint16_t v) {
  low_memory[addr] = uint8_t(v);
  low_memory[addr + 1] = uint8_t(v >> 8);
}
