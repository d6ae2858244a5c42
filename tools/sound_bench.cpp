// Benchmark: the CPU time of the audio side (the audio thread and the device's thread)
// while nothing plays and while a tune plays, and the latency from SOUND to the tone's
// first sample. Targets: at most 0.5% of one core idle, 2% playing, 30 ms latency. The
// device is closed after two seconds of silence; both kinds of silence are measured. The
// file-writing driver is paced like a real device; without any device the queue is played
// out by the clock. Arguments: see USAGE.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_util.h"
#include "platform/platform_threads.h"
#include "run/program.h"
#include "sound/sound.h"
#include "strings/strings.h"

namespace {

const char USAGE[] =
    "usage: sound_bench [device]\n"
    "CPU of the audio side while silent and while a tune plays, and the latency from SOUND\n"
    "to the tone's first sample: with the file-writing driver to /dev/null (or, given\n"
    "\"device\", the system's default output), then without any device.\n";

double clock_of(clockid_t id) {
  timespec t;
  clock_gettime(id, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Percent of one core used by every thread but this one over `seconds` of waiting.
double audio_cpu_percent(double seconds) {
  double p0 = clock_of(CLOCK_PROCESS_CPUTIME_ID), t0 = clock_of(CLOCK_THREAD_CPUTIME_ID);
  int64_t w0 = steady_ns();
  platform_sleep_ms(int(seconds * 1000));
  double p1 = clock_of(CLOCK_PROCESS_CPUTIME_ID), t1 = clock_of(CLOCK_THREAD_CPUTIME_ID);
  double wall = double(steady_ns() - w0) * 1e-9;
  double used = (p1 - p0) - (t1 - t0);
  return used > 0 ? used / wall * 100 : 0;
}

RtString* text(const std::string& s) { return string_from_bytes(s.data(), int32_t(s.size())); }

// Milliseconds from SOUND to the first sample of its tone, `times` times after `silence_ms`
// of silence each: median and worst.
void latency(int times, int silence_ms, double* median, double* worst) {
  std::vector<double> ms;
  for (int i = 0; i < times; ++i) {
    platform_sleep_ms(silence_ms + 7 * (i % 5));  // at varying points of a block
    uint64_t before = sound_probe().starts;
    int64_t t0 = steady_ns();
    SOUND(440, 0.5);
    int64_t give_up = t0 + 1000000000;
    while (sound_probe().starts == before && steady_ns() < give_up) platform_sleep_ms(0);
    ms.push_back(double(sound_probe().last_start_ns - t0) * 1e-6);
  }
  std::sort(ms.begin(), ms.end());
  *median = ms[ms.size() / 2];
  *worst = ms.back();
}

bool report(const char* what, double value, double target, const char* unit) {
  std::printf("  %-44s %7.3f %s (target <= %g)  %s\n", what, value, unit, target,
              value <= target ? "ok" : "OVER");
  return value <= target;
}

bool run(const char* label) {
  PLAY(text("MB P64"));  // starts the audio side
  platform_sleep_ms(300);
  std::printf("%s (%s)\n", label, sound_has_device() ? "device opened" : "no device");
  double idle_open = audio_cpu_percent(1.5);
  std::string tune = "MB T150 L16";
  for (int i = 0; i < 64; ++i) tune += "CDEFGAB>"[i % 8];  // about 6.4 s of sixteenths
  PLAY(text(tune));
  platform_sleep_ms(200);
  double playing = audio_cpu_percent(3);
  SOUND(440, 0);
  double med, worst, med_closed, worst_closed;
  latency(20, 60, &med, &worst);
  platform_sleep_ms(2500);  // two seconds of silence close the device
  double idle_closed = audio_cpu_percent(3);
  latency(3, 2500, &med_closed, &worst_closed);
  bool ok = report("audio CPU, silent within 2 s of a sound", idle_open, 0.5, "% of a core");
  ok = report("audio CPU, silent for longer (device closed)", idle_closed, 0.5, "% of a core") && ok;
  ok = report("audio CPU while a tune plays", playing, 2, "% of a core") && ok;
  std::printf("  SOUND to first sample (device open): median %.1f ms\n", med);
  ok = report("SOUND to first sample (device open): worst", worst, 30, "ms") && ok;
  std::printf("  SOUND to first sample after 2.5 s of silence: median %.1f ms, worst %.1f ms\n",
              med_closed, worst_closed);
  sound_reset();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (asks_for_help(argc, argv, USAGE)) return 0;
  bool device = argc > 1 && std::strcmp(argv[1], "device") == 0;
  runtime_reset();
  if (!device) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  }
  bool ok = run(device ? "system's audio device" : "file-writing driver to /dev/null");
  setenv("SDL_AUDIODRIVER", "none", 1);
  ok = run("without a device") && ok;
  return ok ? 0 : 1;
}
