// What the statements play: recorded through the audio library's file-writing driver and
// measured (where each tone starts, how long it sounds, its frequency from zero crossings);
// the queue in background mode; the statements' pace without any device; bad arguments.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

#include "frame/console.h"
#include "frame/error_codes.h"
#include "platform/platform_threads.h"
#include "sound/sound_internal.h"
#include "sound_fixture.h"

namespace {

constexpr int RAMP = 64;  // samples of a tone's fall into silence

// A run of non-silent samples in a recording.
struct ToneRun {
  size_t start, length;
  double freq;             // from the zero crossings
  size_t shortest_half;    // the shortest half wave inside the run (first and last left out)
};

std::vector<ToneRun> runs_of(const std::vector<int16_t>& s) {
  std::vector<ToneRun> runs;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == 0) {
      ++i;
      continue;
    }
    size_t start = i;
    std::vector<size_t> crossings;
    for (; i < s.size() && s[i] != 0; ++i)
      if (i > start && (s[i] > 0) != (s[i - 1] > 0)) crossings.push_back(i);
    ToneRun r{start, i - start, 0, SIZE_MAX};
    if (crossings.size() >= 2) {
      r.freq = (crossings.size() - 1) / 2.0 * SAMPLE_RATE / double(crossings.back() - crossings.front());
      for (size_t k = 1; k < crossings.size(); ++k)
        r.shortest_half = std::min(r.shortest_half, crossings[k] - crossings[k - 1]);
    }
    runs.push_back(r);
  }
  return runs;
}

std::vector<int16_t> read_samples(const std::string& path) {
  std::vector<int16_t> s;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return s;
  int16_t buf[4096];
  size_t n;
  while ((n = std::fread(buf, sizeof buf[0], 4096, f)) > 0) s.insert(s.end(), buf, buf + n);
  std::fclose(f);
  return s;
}

class Play : public SoundTest {
 public:
  std::string file;
  void SetUp() override {
    SoundTest::SetUp();
    file = ::testing::TempDir() + "howl_sound_" + std::to_string(getpid()) + ".raw";
  }
  void TearDown() override {
    SoundTest::TearDown();
    std::remove(file.c_str());
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
  // The next sound opens the file-writing driver (or, with "none", finds no device).
  void use_driver(const char* driver) {
    sound_reset();
    setenv("SDL_AUDIODRIVER", driver, 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  }
  // Closes the device (the file is complete then) and measures what it recorded.
  std::vector<ToneRun> recorded() {
    sound_reset();
    return runs_of(read_samples(file));
  }
};

struct Want {
  size_t offset;  // samples after the first run's start
  size_t length;  // samples that sound
  double freq;
  double slack = 2;  // samples the start may be late (a statement after a wait: a block or more)
};

void expect_runs(const std::vector<ToneRun>& got, const std::vector<Want>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    EXPECT_GE(double(got[i].start - got[0].start), double(want[i].offset) - 2);
    EXPECT_LE(double(got[i].start - got[0].start), double(want[i].offset) + want[i].slack);
    // The fall into silence adds a ramp after the last full sample.
    EXPECT_GE(got[i].length, want[i].length);
    EXPECT_LE(got[i].length, want[i].length + RAMP);
    EXPECT_NEAR(got[i].freq, want[i].freq, want[i].freq * 0.005);
    // No click: no half wave shorter than the tone's own (legato notes join in phase).
    EXPECT_GE(double(got[i].shortest_half), std::floor(SAMPLE_RATE / want[i].freq / 2) - 1);
  }
}

TEST_F(Play, SoundAndPlayAreRecordedInTime) {
  use_driver("disk");
  // 9.1 ticks are half a second. At T150 an eighth is 9,600 samples; MN sounds 7/8 of it.
  SOUND(440, 9.1);
  PLAY(str("T150 L8 O3 P8 A C. ML E16 E16"));
  ASSERT_EQ(take_error(), 0);
  EXPECT_TRUE(sound_has_device());
  const double C3 = 261.6255653, E3 = 329.6275569;
  expect_runs(recorded(), {{0, 24000, 440},
                           {24000 + 9600, 8400, 440},
                           {24000 + 2 * 9600, 12600, C3},
                           {24000 + 2 * 9600 + 14400, 9600, E3}});
}

TEST_F(Play, BeepAndTheBell) {
  use_driver("disk");
  BEEP();             // returns when it has played
  PLAY(str("P16"));  // keeps the two tones apart; starts with the device's next block
  sound_bell();
  PLAY(str("P16"));
  ASSERT_EQ(take_error(), 0);
  // The rest starts with a device block after BEEP returned: on a loaded machine that may
  // be a few blocks later, so the bell's start has 100 ms of slack.
  expect_runs(recorded(), {{0, 12000, 800}, {12000 + 6000, 12000, 800, 4800}});
}

// The program thread never waits for the device: 200 background notes are queued at once,
// with a device and without one, and SOUND with duration 0 empties the queue.
TEST_F(Play, BackgroundMusicReturnsAtOnce) {
  for (const char* driver : {"disk", "none"}) {
    SCOPED_TRACE(driver);
    use_driver(driver);
    std::string tune = "MB T255 L64";
    for (int i = 0; i < 200; ++i) tune += "CDEFGAB"[i % 7];
    PLAY(str(tune));
    EXPECT_GT(PLAY_count(0), 190);
    SOUND(440, 0);
    for (int i = 0; i < 500 && PLAY_count(0) != 0; ++i) platform_sleep_ms(2);
    EXPECT_EQ(PLAY_count(0), 0);
    EXPECT_EQ(take_error(), 0);
  }
}

// Without a device the statements still take the music's time.
TEST_F(Play, WithoutADeviceMusicKeepsItsPace) {
  use_driver("none");
  auto t0 = std::chrono::steady_clock::now();
  PLAY(str("T240 L8 CDEF"));  // four eighths at 240 a minute: half a second
  SOUND(440, 1.82);           // starts at once after the tune
  SOUND(440, 1.82);           // waits for the one before: another tenth of a second
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_FALSE(sound_has_device());
  EXPECT_GE(took, 0.59);
  EXPECT_LT(took, 3.0);
  EXPECT_EQ(take_error(), 0);
}

// END and the shutdown: the music stops at once and the audio thread has ended.
TEST_F(Play, ShutdownStopsTheMusic) {
  use_driver("disk");
  PLAY(str("MB T120 L4 O3 AAAA"));  // two seconds
  // Shut down once the first note sounds (opening the device can take a while on a busy machine).
  for (int i = 0; i < 500 && runs_of(read_samples(file)).empty(); ++i) platform_sleep_ms(10);
  auto t0 = std::chrono::steady_clock::now();
  sound_shutdown();
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(took, 1.0);
  EXPECT_EQ(PLAY_count(0), 0);
  std::vector<ToneRun> runs = recorded();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_LT(runs[0].length, 21000u);  // the first note was cut short
}

// Console programs: BEEP and the bell write byte 7 to standard output and sound nothing.
TEST_F(Play, ConsoleModeWritesTheBellByte) {
  use_driver("none");
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  FILE* out = std::fopen(file.c_str(), "wb");
  ASSERT_TRUE(out);
  dup2(fileno(out), STDOUT_FILENO);
  console_program = true;  // BEEP and the bell write byte 7 to standard output
  BEEP();
  sound_bell();
  console_program = false;
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::fclose(out);
  EXPECT_EQ(PLAY_count(0), 0);
  std::vector<int16_t> bytes = read_samples(file);  // two bytes: one 16-bit word
  ASSERT_EQ(bytes.size(), 1u);
  EXPECT_EQ(bytes[0], 0x0707);
}

TEST_F(Play, BadArgumentsAreRefused) {
  use_driver("none");
  const double bad[][2] = {{36.9, 1}, {32768, 1}, {440, -1}, {440, 65536}, {NAN, 1}, {440, NAN}};
  for (const auto& b : bad) {
    SOUND(b[0], b[1]);
    EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  }
  PLAY(str("MB CDE Z"));  // malformed: nothing of it is queued, and MB is not taken
  EXPECT_EQ(take_error(), ERR_ILLEGAL_FUNCTION_CALL);
  EXPECT_EQ(PLAY_count(0), 0);
  SOUND(37, 0);
  SOUND(32767, 0);
  EXPECT_EQ(take_error(), 0);
}

}  // namespace
