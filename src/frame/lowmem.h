// Low memory: the image of the real-mode PC address space that PEEK and POKE reach.
// The BIOS data area (shift flags, keyboard buffer, tick count), the string segment at
// 0x500 and the text pages at 0xB8000 live in it.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t LOW_MEMORY_SIZE = 1114099;
extern uint8_t low_memory[LOW_MEMORY_SIZE];

inline uint16_t low_peek16(size_t addr) {
  return uint16_t(low_memory[addr] | (low_memory[addr + 1] << 8));
}
inline void low_poke16(size_t addr, uint16_t v) {
  low_memory[addr] = uint8_t(v);
  low_memory[addr + 1] = uint8_t(v >> 8);
}
