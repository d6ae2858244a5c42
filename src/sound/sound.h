// Sound: BEEP, SOUND, PLAY and the bell of CHR$(7), played as a square wave through the
// system's audio device on a thread of its own.
//
// The program thread only puts tones into a queue; the audio thread (and the device's own
// thread) take them out, so no statement ever waits for the device. Statements wait only
// where the dialect makes them wait for the music to be played, and then on the queue's
// progress in real time: without an audio device the queue is played out by the clock, so
// music-timed programs keep their pace. The audio thread starts with the first sound.
//
// Music state kept between statements (as the dialect does): octave, default length,
// tempo, articulation (MN, ML, MS) and foreground or background mode (MF, MB).
#pragma once
#include <cstdint>

struct RtString;  // strings/strings.h

// BEEP: 800 Hz for 1/4 s, after the sound before it; returns when it has played. In console
// mode it writes byte 7 to standard output instead.
void BEEP();
// SOUND frequency, duration: 37 to 32767 Hz, duration in clock ticks of 1/18.2 s, 0 to
// 65535 (anything else is error 5). Duration 0 stops the sound playing and empties the
// queue. In foreground mode a SOUND waits until the sound before it has ended, then starts
// its tone and returns; in background mode it only joins the queue.
void SOUND(double frequency, double duration);
// PLAY commands: the music macro language. The whole string is read before anything of it
// plays; a malformed string is error 5 and changes nothing. In foreground mode PLAY returns
// when its music has been played; in background mode at once (it waits only while the
// queue is full). The string is not freed.
void PLAY(RtString* commands);
// PLAY(n): the notes and rests left in the queue, the one sounding now included. The
// argument is the dialect's dummy.
int32_t PLAY_count(int32_t n);

// The bell of CHR$(7) printed on a window page: starts the BEEP tone and returns (the text
// output makes its own pause). In console mode it writes byte 7 to standard output.
void sound_bell();

// END: silence now and an empty queue (the audio thread keeps running).
void sound_stop();
// Shutdown: silence, then the device is closed and the audio thread has ended when this
// returns (it waits at most about two seconds for a device that does not let go).
void sound_shutdown();
// Tests: as sound_shutdown, and the music state back at its start values.
void sound_reset();

// Benchmarks: how many tones the device has started from silence, and the steady clock
// (nanoseconds) at the first sample of the latest one.
struct SoundProbe {
  uint64_t starts;
  int64_t last_start_ns;
};
SoundProbe sound_probe();
// Whether the audio thread has opened a device since it started (false before the first
// sound). The device is closed after two seconds of silence and opened again for the next
// tone.
bool sound_has_device();
