// Inside the sound subsystem: the tone record that the queue carries, the music state and
// the reader of music strings.
#pragma once
#include <cstdint>
#include <vector>

constexpr int SAMPLE_RATE = 48000;  // samples a second in the queue's units
constexpr int32_t X_DEPTH_LIMIT = 8192;        // suspended strings of X at most
constexpr int64_t MUSIC_BYTES_LIMIT = 1 << 22;  // bytes one PLAY may read, X included
constexpr size_t MUSIC_TONES_LIMIT = 1 << 20;   // tones one PLAY may make

// One entry of the queue: `sound` samples of a square wave at `freq` Hz (0: a rest), then
// `silent` samples of silence.
struct Tone {
  float freq;
  uint32_t sound;
  uint32_t silent;
};

// What PLAY strings change and later strings see.
struct MusicState {
  int32_t octave = 4;
  int32_t length = 4;        // default note length: 1 whole .. 64
  int32_t tempo = 120;       // quarter notes a minute
  int32_t articulation = 7;  // eighths of a note that sound: 7 MN, 8 ML, 6 MS
  bool background = false;   // MB
};

// Reads a whole music string and appends its tones to `out`, updating `state`. A malformed
// string raises error 5 (an X nesting beyond X_DEPTH_LIMIT error 6; more than the limits of
// bytes or tones error 7) and leaves `state` and `out` as they were. The bytes of X strings
// are read from the low-memory data segment.
bool music_read(const uint8_t* text, int32_t len, MusicState* state, std::vector<Tone>* out);

// The frequency of note n (1 .. 84; 1 is C of octave 0, 46 is A of octave 3 at 440 Hz).
double note_frequency(int32_t n);
