// Low memory image.
#include "frame/lowmem.h"

#include "frame/clock.h"

alignas(64) uint8_t low_memory[LOW_MEMORY_SIZE];

namespace {
constexpr uint32_t MS_PER_DAY = 86400000u;
constexpr size_t BIOS_TICKS_ADDR = 0x46C;
}  // namespace

uint32_t bios_ticks_at(uint32_t ms_of_day_value) {
  return uint32_t(double(ms_of_day_value % MS_PER_DAY) * 0.0182);
}

uint8_t low_peek(size_t addr) {
  // Bytes 0x46C-0x46E are computed from the clock and never read from the image. For example, 1000
  // ms past midnight gives 18 ticks, so 0x46C reads 18 and the next two bytes read 0.
  if (addr >= BIOS_TICKS_ADDR && addr < BIOS_TICKS_ADDR + 3)
    return uint8_t(bios_ticks_at(ms_of_day()) >> (8 * (addr - BIOS_TICKS_ADDR)));
  return low_memory[addr];
}
