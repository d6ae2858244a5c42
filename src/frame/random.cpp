// The 24-bit generator behind RND and RANDOMIZE.
#include "frame/random.h"

#include <cstring>

#include "frame/errors.h"

namespace {

constexpr uint32_t STATE_MASK = 0xFFFFFF;
constexpr uint32_t START_STATE = 0x50000;  // the sequence every unseeded program sees
constexpr uint32_t MULTIPLIER = 16598013;
constexpr uint32_t INCREMENT = 12820163;

// Holds 24 bits, because step masks every new value with STATE_MASK.
uint32_t state = START_STATE;

// Divides by 2^24, so results lie in [0, 1) and the value can never reach 1.
float current() { return static_cast<float>(state) / static_cast<float>(STATE_MASK + 1); }

void step() { state = (state * MULTIPLIER + INCREMENT) & STATE_MASK; }

}  // namespace

float RND() {
  if (error_pending()) return 0;
  step();
  return current();
}

float RND(float n) {
  if (error_pending()) return 0;
  // RND(0) repeats the last value without stepping.
  if (n == 0) return current();
  if (n < 0) {
    uint32_t bits;
    std::memcpy(&bits, &n, sizeof bits);
    // A negative argument reseeds from its float bit pattern, so the same negative number always
    // yields the same next value.
    state = (bits + (bits >> 24)) & STATE_MASK;
  }
  step();
  return current();
}

void RANDOMIZE(double seed) {
  if (error_pending()) return;
  uint64_t bits;
  std::memcpy(&bits, &seed, sizeof bits);
  uint32_t high = static_cast<uint32_t>(bits >> 32);
  uint32_t mixed = (high ^ (high >> 16)) & 0xFFFF;
  // Only bits 8-23 are replaced, from a 16-bit fold of the double's upper 32 bits. The low byte of
  // the old state stays, so seeds with equal upper words give the same state.
  state = (mixed << 8) | (state & 0xFF);
}

uint32_t random_state() { return state; }

void random_reset() { state = START_STATE; }
