// Low memory image.
#include "frame/lowmem.h"

alignas(64) uint8_t low_memory[LOW_MEMORY_SIZE];
