// The tone queue between the program thread and the audio side, the audio thread, the
// square-wave synthesis and the statements.
//
// The queue is a single-producer single-consumer ring of tones. The program thread fills
// entries and publishes its write index; the consumer publishes how many entries it has
// finished (`played`). The consumer is the device callback (on the audio library's thread)
// when a device is open, or else the audio thread itself, which plays the queue out by the
// clock in silence. Emptying the queue (SOUND with duration 0, END) is a request word the
// consumer takes at its next block: the program thread never touches the consumer's side.
//
// The wave: a square wave whose phase runs on from tone to tone, so that notes played
// legato join without a break; every start from silence and every fall into silence is a
// ramp of a little over a millisecond, so no tone begins or ends with a click.
#include "sound/sound.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

#include "frame/console.h"
#include "frame/error_codes.h"
#include "frame/errors.h"
#include "frame/events.h"
#include "frame/flags.h"
#include "platform/platform_threads.h"
#include "platform/platform_audio.h"
#include "sound/sound_internal.h"
#include "strings/strings.h"

namespace {

constexpr uint64_t QUEUE_SIZE = 4096;  // tones waiting at most
constexpr int BLOCK = 512;             // samples the device asks for at a time (10.7 ms)
constexpr int RAMP = 64;               // samples of a rise from silence or a fall into it
constexpr float AMPLITUDE = 8000;
constexpr double BELL_HZ = 800;
constexpr uint32_t BELL_SAMPLES = SAMPLE_RATE / 4;

Tone ring[QUEUE_SIZE];
std::atomic<uint64_t> queue_write{0};  // program thread: entries published
std::atomic<uint64_t> played{0};       // consumer: entries finished
std::atomic<uint64_t> flush_to{0};     // program thread: drop every entry below this

// The audio thread: 0 not started, 1 running, 2 ended. `wake_word` is bumped (and waiters
// notified) on new tones, an emptying request and the quit request.
std::atomic<int32_t> thread_state{0};
std::atomic<int32_t> quit_word{0};
std::atomic<uint32_t> wake_word{0};
std::atomic<int32_t> device_found{0};  // a device has been opened since the thread started
std::atomic<int64_t> last_sound_ns{0};   // the device callback's last block with sound
constexpr int64_t CLOSE_AFTER_NS = 2000000000;

std::atomic<uint64_t> probe_starts{0};
std::atomic<int64_t> probe_last_ns{0};

// Program-thread state.
MusicState music;

int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void wake_audio_thread() {
  wake_word.fetch_add(1, std::memory_order_release);
  wake_word.notify_all();
}

// ---- The consumer's side --------------------------------------------------------------------

// Consumer-private: the next entry to take, and the synthesis state.
uint64_t consumer_read = 0;
struct Synth {
  bool active;     // an entry is being played
  Tone tone;
  uint32_t pos;    // samples of it played
  double freq;     // the frequency sounding (kept while a tone fades out)
  double phase;    // 0 .. 1
  float envelope;  // 0 .. 1
} synth;

void consumer_restart() {
  consumer_read = played.load(std::memory_order_relaxed);
  synth = Synth{};
}

// Takes an emptying request: every entry below flush_to is finished unplayed.
void take_flush() {
  uint64_t f = flush_to.load(std::memory_order_acquire);
  if (f > consumer_read) {
    consumer_read = f;
    synth.active = false;
    played.store(consumer_read, std::memory_order_release);
  }
}

void finish_entry() {
  synth.active = false;
  ++consumer_read;
  played.store(consumer_read, std::memory_order_release);
}

// The device callback: `count` samples of the queue's music.
void fill(int16_t* out, int count) {
  take_flush();
  // Silence with nothing queued: the common case costs one look at the queue.
  if (!synth.active && synth.envelope <= 0 &&
      consumer_read >= queue_write.load(std::memory_order_acquire)) {
    std::memset(out, 0, size_t(count) * sizeof out[0]);
    return;
  }
  int64_t block_ns = steady_ns();
  last_sound_ns.store(block_ns, std::memory_order_relaxed);
  const float step = 1.0f / RAMP;
  for (int i = 0; i < count; ++i) {
    if (!synth.active && consumer_read < queue_write.load(std::memory_order_acquire)) {
      synth.tone = ring[consumer_read % QUEUE_SIZE];
      synth.pos = 0;
      synth.active = true;
    }
    float target = 0;
    if (synth.active) {
      if (synth.pos < synth.tone.sound && synth.tone.freq > 0) {
        target = 1;
        synth.freq = synth.tone.freq;
      }
      if (++synth.pos >= synth.tone.sound + synth.tone.silent) finish_entry();
    }
    if (synth.envelope < target) {
      if (synth.envelope == 0) {
        probe_starts.fetch_add(1, std::memory_order_relaxed);
        probe_last_ns.store(block_ns + int64_t(i) * 1000000000 / SAMPLE_RATE,
                            std::memory_order_relaxed);
      }
      synth.envelope = synth.envelope + step > target ? target : synth.envelope + step;
    } else if (synth.envelope > target) {
      synth.envelope = synth.envelope - step < target ? target : synth.envelope - step;
    }
    if (synth.envelope <= 0) {
      synth.phase = 0;  // the next tone starts at the beginning of a wave
      out[i] = 0;
      continue;
    }
    synth.phase += synth.freq / SAMPLE_RATE;
    synth.phase -= double(int64_t(synth.phase));
    float v = synth.envelope * AMPLITUDE;
    out[i] = int16_t(synth.phase < 0.5 ? v : -v);
  }
}

// Without a device: the queue is played out by the clock, entry after entry, in silence.
void play_by_clock() {
  int64_t next_start = 0;  // where the previous entry ended (ns), to keep music in time
  while (quit_word.load(std::memory_order_acquire) == 0) {
    take_flush();
    uint32_t seen = wake_word.load(std::memory_order_acquire);
    if (consumer_read >= queue_write.load(std::memory_order_acquire)) {
      if (quit_word.load(std::memory_order_acquire) == 0 &&
          flush_to.load(std::memory_order_acquire) <= consumer_read)
        wake_word.wait(seen, std::memory_order_acquire);
      continue;
    }
    Tone t = ring[consumer_read % QUEUE_SIZE];
    int64_t now = steady_ns();
    int64_t start = next_start > now ? next_start : now;
    if (t.freq > 0 && t.sound > 0) {
      probe_starts.fetch_add(1, std::memory_order_relaxed);
      probe_last_ns.store(start, std::memory_order_relaxed);
    }
    int64_t end = start + (int64_t(t.sound) + t.silent) * 1000000000 / SAMPLE_RATE;
    next_start = end;
    bool dropped = false;
    for (;;) {
      if (quit_word.load(std::memory_order_acquire) != 0 ||
          flush_to.load(std::memory_order_acquire) > consumer_read) {
        dropped = true;
        next_start = 0;
        break;
      }
      int64_t rest = end - steady_ns();
      if (rest <= 0) break;
      platform_sleep_ms(rest > 10000000 ? 10 : int(rest / 1000000) + 1);
    }
    if (!dropped) finish_entry();
  }
}

// The audio thread: opens the device when there is something to play and closes it again
// after CLOSE_AFTER_NS of silence, so that a program that has stopped making sound costs
// nothing (the device's own thread wakes for every block while it is open). Without a
// device it plays the queue out by the clock itself.
void audio_thread() {
  consumer_restart();
  bool open = false, tried = false;
  while (quit_word.load(std::memory_order_acquire) == 0) {
    if (open) {
      platform_sleep_ms(50);
      bool quiet = steady_ns() - last_sound_ns.load(std::memory_order_relaxed) > CLOSE_AFTER_NS;
      if (quiet && played.load(std::memory_order_acquire) >= queue_write.load(std::memory_order_acquire)) {
        platform_audio_close();
        open = false;
      }
      continue;
    }
    uint32_t seen = wake_word.load(std::memory_order_acquire);
    take_flush();
    if (consumer_read >= queue_write.load(std::memory_order_acquire)) {
      if (quit_word.load(std::memory_order_acquire) == 0) wake_word.wait(seen, std::memory_order_acquire);
      continue;
    }
    // A device that has been there once is opened again; one that never was, never.
    if (tried && device_found.load(std::memory_order_relaxed) == 0) break;
    tried = true;
    last_sound_ns.store(steady_ns(), std::memory_order_relaxed);
    if (!platform_audio_open(SAMPLE_RATE, BLOCK, fill)) break;
    device_found.store(1, std::memory_order_release);
    open = true;
  }
  if (open) platform_audio_close();
  else play_by_clock();  // returns at once when quitting
  thread_state.store(2, std::memory_order_release);
}

// ---- The program thread's side -----------------------------------------------------------------

void ensure_audio_thread() {
  if (thread_state.load(std::memory_order_acquire) != 0) return;
  quit_word.store(0, std::memory_order_relaxed);
  device_found.store(0, std::memory_order_relaxed);
  thread_state.store(1, std::memory_order_release);
  platform_start_thread(audio_thread, "sound");
}

uint64_t written() { return queue_write.load(std::memory_order_relaxed); }

// Waits until the consumer has finished `target` entries. The wait runs the statement
// checks (events, the shutdown) between slices; a pending error ends it.
void wait_played(uint64_t target) {
  while (played.load(std::memory_order_acquire) < target) {
    if (error_pending()) return;
    flush_held_output();
    platform_sleep_ms(2);
    statement_end(0);
  }
}

// Puts one tone into the queue, waiting while the queue is full.
void enqueue(const Tone& t) {
  uint64_t w = written();
  if (w - played.load(std::memory_order_acquire) >= QUEUE_SIZE) {
    wake_audio_thread();
    wait_played(w - QUEUE_SIZE + 1);
    if (error_pending()) return;
  }
  ring[w % QUEUE_SIZE] = t;
  queue_write.store(w + 1, std::memory_order_release);
}

void bell_tone() {
  ensure_audio_thread();
  enqueue(Tone{float(BELL_HZ), BELL_SAMPLES, 0});
  wake_audio_thread();
}

}  // namespace

void BEEP() {
  if (error_pending()) return;
  if (console_program) return platform_console_bell();
  ensure_audio_thread();
  wait_played(written());
  bell_tone();
  wait_played(written());
}

void sound_bell() {
  if (console_program) return platform_console_bell();
  bell_tone();
}

void SOUND(double frequency, double duration) {
  if (error_pending()) return;
  if (!(frequency >= 37 && frequency <= 32767 && duration >= 0 && duration <= 65535))
    return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  if (duration == 0) return sound_stop();
  ensure_audio_thread();
  if (!music.background) wait_played(written());
  double samples = duration / 18.2 * SAMPLE_RATE;
  enqueue(Tone{float(frequency), samples < 1 ? 1u : uint32_t(samples + 0.5), 0});
  wake_audio_thread();
}

void PLAY(RtString* commands) {
  if (error_pending() || !commands) return;
  // Its own list: an event handler run while this PLAY waits may PLAY too.
  std::vector<Tone> tones;
  if (!music_read(commands->text, commands->len, &music, &tones)) return;
  if (tones.empty()) return;
  ensure_audio_thread();
  for (const Tone& t : tones) {
    enqueue(t);
    if (error_pending()) return;
  }
  wake_audio_thread();
  if (!music.background) wait_played(written());
}

int32_t PLAY_count(int32_t) {
  if (error_pending()) return 0;
  note_outside_read();
  return int32_t(written() - played.load(std::memory_order_acquire));
}

void sound_stop() {
  if (thread_state.load(std::memory_order_acquire) == 0) return;
  flush_to.store(written(), std::memory_order_release);
  wake_audio_thread();
}

void sound_shutdown() {
  if (thread_state.load(std::memory_order_acquire) == 0) return;
  sound_stop();
  quit_word.store(1, std::memory_order_release);
  wake_audio_thread();
  for (int waited = 0; waited < 2000; ++waited) {
    if (thread_state.load(std::memory_order_acquire) == 2) break;
    platform_sleep_ms(1);
  }
  if (thread_state.load(std::memory_order_acquire) != 2) return;  // a device that hangs
  // Whatever the consumer had not taken is dropped; a later start begins with an empty queue.
  played.store(written(), std::memory_order_release);
  flush_to.store(written(), std::memory_order_release);
  thread_state.store(0, std::memory_order_release);
}

void sound_reset() {
  sound_shutdown();
  music = MusicState{};
}

SoundProbe sound_probe() {
  return SoundProbe{probe_starts.load(std::memory_order_relaxed),
                    probe_last_ns.load(std::memory_order_relaxed)};
}

bool sound_has_device() { return device_found.load(std::memory_order_acquire) != 0; }
