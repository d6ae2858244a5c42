// RND and RANDOMIZE: the classic 24-bit linear congruential generator.
//
//   state = (state * 16598013 + 12820163) mod 2^24,   RND = state / 2^24
//
// The sequence depends only on the seed, so a seeded run repeats exactly. Program thread.
#pragma once
#include <cstdint>

float RND();          // the next value, in [0, 1)
// RND(n): n > 0 the next value; n = 0 the last value again; n < 0 reseeds from the bits of
// n as a SINGLE and returns the first value of that sequence (the same n, the same value).
float RND(float n);

// RANDOMIZE seed: mixes the high 32 bits of the seed as a DOUBLE into the middle 16 bits of
// the state; the low byte is kept. RANDOMIZE without a seed asks for one with the seed
// prompt of line input (randomize_seed_input) and passes it here.
void RANDOMIZE(double seed);

// The generator's state (24 bits) and its start-up value; reset by random_reset.
uint32_t random_state();
void random_reset();
