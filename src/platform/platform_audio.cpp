// SDL2's audio device, loaded with dlopen on first use. Only the audio subsystem of the
// library is started; it runs the device on a thread of its own and calls back for samples.
#include "platform/platform_audio.h"
#include "platform/platform_console.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_hints.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

struct AudioLibrary {
  bool loaded = false;
  int (*init_subsystem)(Uint32);
  void (*quit_subsystem)(Uint32);
  SDL_AudioDeviceID (*open)(const char*, int, const SDL_AudioSpec*, SDL_AudioSpec*, int);
  void (*pause)(SDL_AudioDeviceID, int);
  void (*close)(SDL_AudioDeviceID);
  SDL_bool (*set_hint)(const char*, const char*);
  const char* (*error)();
  void (*tls_cleanup)();  // frees the calling thread's library data (may be missing)
};

AudioLibrary lib;
SDL_AudioDeviceID device = 0;
void (*fill_samples)(int16_t*, int) = nullptr;

template <typename F>
bool symbol(void* handle, const char* name, F* out) {
  *out = reinterpret_cast<F>(dlsym(handle, name));
  return *out != nullptr;
}

bool load_library() {
  if (lib.loaded) return true;
  // Kept loaded for the life of the process: the library's threads may outlive a close.
  void* h = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!h) return false;
  lib.loaded = symbol(h, "SDL_InitSubSystem", &lib.init_subsystem) &&
               symbol(h, "SDL_QuitSubSystem", &lib.quit_subsystem) &&
               symbol(h, "SDL_OpenAudioDevice", &lib.open) &&
               symbol(h, "SDL_PauseAudioDevice", &lib.pause) &&
               symbol(h, "SDL_CloseAudioDevice", &lib.close) &&
               symbol(h, "SDL_SetHint", &lib.set_hint) && symbol(h, "SDL_GetError", &lib.error);
  symbol(h, "SDL_TLSCleanup", &lib.tls_cleanup);
  return lib.loaded;
}

// The library keeps per-thread data (its error text) for threads it did not start; the
// thread that opened and closes the device lets go of it.
void release_thread_data() {
  if (lib.tls_cleanup) lib.tls_cleanup();
}

void callback(void*, Uint8* stream, int len) {
  fill_samples(reinterpret_cast<int16_t*>(stream), len / int(sizeof(int16_t)));
}

}  // namespace

bool platform_audio_open(int rate, int block, void (*fill)(int16_t*, int)) {
  if (device != 0 || !load_library()) return false;
  // The process keeps its own handling of SIGINT and SIGTERM.
  lib.set_hint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (lib.init_subsystem(SDL_INIT_AUDIO) != 0) {
    release_thread_data();
    return false;
  }
  SDL_AudioSpec want = {};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = Uint16(block);
  want.callback = callback;
  fill_samples = fill;
  SDL_AudioSpec have;
  device = lib.open(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    lib.quit_subsystem(SDL_INIT_AUDIO);
    release_thread_data();
    return false;
  }
  lib.pause(device, 0);
  return true;
}

void platform_audio_close() {
  if (device == 0) return;
  lib.close(device);  // returns after the device thread has ended
  device = 0;
  lib.quit_subsystem(SDL_INIT_AUDIO);
  release_thread_data();
}

void platform_console_bell() {
  const char bell = 7;
  platform_console_write(&bell, 1);  // after what was printed before it
  platform_console_flush();
}
