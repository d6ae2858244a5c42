// The system's audio output: SDL2's audio, loaded at run time like the message-box library,
// so that programs which never make a sound do not load it.
#pragma once
#include <cstdint>

// Opens the default output device for mono signed 16-bit samples at `rate` samples a
// second, in blocks of `block` samples (the library converts to what the device takes),
// and starts it: from then on `fill` runs on the audio library's own thread and must write
// `count` samples each call. The driver is the library's choice (SDL_AUDIODRIVER picks one).
// False, with nothing left open, when the library or a device is missing.
bool platform_audio_open(int rate, int block, void (*fill)(int16_t* out, int count));
// Stops the device and waits until `fill` runs no more; nothing when none is open. The
// thread that opened the device closes it.
void platform_audio_close();

// Console programs' bell: byte 7 written to standard output at once.
void platform_console_bell();
