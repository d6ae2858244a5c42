// Message boxes with no owner window: native dialogs through SDL2's message-box call,
// which needs no SDL video initialisation (the library is loaded when a dialog is shown). Every box is also written to standard error,
// so a report is never lost when there is no display to show it on.
//
// The dialog runs in a fresh copy of the executable: the message-box call forks
// internally, and a fork of this multi-threaded process could inherit a lock that another
// thread held at that moment (the X library's, for one) and hang before the box appears.
// A freshly started process has a single thread, so the child is told what to show
// through its environment and answers through its exit code, before main runs.
#include "platform/platform_dialogs.h"

#include <SDL2/SDL_messagebox.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

using BoxFn = BoxAnswer (*)(BoxKind, const std::string&, const std::string&);
std::atomic<BoxFn> replacement_box{nullptr};

constexpr const char* kind_variable = "HOWL_MESSAGE_BOX_KIND";
constexpr const char* title_variable = "HOWL_MESSAGE_BOX_TITLE";
constexpr const char* text_variable = "HOWL_MESSAGE_BOX_TEXT";

// The message-box library is loaded only by the process that shows a dialog, so that
// start-up does not pay for loading it and everything it depends on.
struct DialogLibrary {
  int (*show)(const SDL_MessageBoxData*, int*);
  int (*set_hint)(const char*, const char*);
  const char* (*error)();
};

bool load_dialog_library(DialogLibrary* lib) {
  void* handle = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "(no dialog: %s)\n", dlerror());
    return false;
  }
  lib->show = reinterpret_cast<int (*)(const SDL_MessageBoxData*, int*)>(dlsym(handle, "SDL_ShowMessageBox"));
  lib->set_hint = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(handle, "SDL_SetHint"));
  lib->error = reinterpret_cast<const char* (*)()>(dlsym(handle, "SDL_GetError"));
  return lib->show && lib->set_hint && lib->error;
}

// Shows the dialog in this process; returns 1 for OK or Yes, 2 for No, 0 when no dialog
// could be shown.
int show_dialog(BoxKind kind, const char* title, const char* text) {
  DialogLibrary sdl;
  if (!load_dialog_library(&sdl)) return 0;
  SDL_MessageBoxButtonData ok_button[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"}};
  SDL_MessageBoxButtonData yes_no[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "No"}};
  SDL_MessageBoxData box = {};
  box.flags = kind == BoxKind::ok ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
  box.window = nullptr;
  box.title = title;
  box.message = text;
  box.numbuttons = kind == BoxKind::ok ? 1 : 2;
  box.buttons = kind == BoxKind::ok ? ok_button : yes_no;
  // The process keeps its own handling of SIGINT and SIGTERM.
  sdl.set_hint("SDL_NO_SIGNAL_HANDLERS", "1");
  int pressed = 0;
  if (sdl.show(&box, &pressed) != 0) {
    std::fprintf(stderr, "(no dialog: %s)\n", sdl.error());
    return 0;
  }
  return pressed == 1 || pressed == 2 ? pressed : 0;
}

// The dialog child: runs before main when the environment asks for a box.
__attribute__((constructor)) void dialog_child() {
  const char* kind = std::getenv(kind_variable);
  if (!kind) return;
  const char* title = std::getenv(title_variable);
  const char* text = std::getenv(text_variable);
  BoxKind k = std::strcmp(kind, "ok") == 0 ? BoxKind::ok : BoxKind::yes_no_system_modal;
  _exit(show_dialog(k, title ? title : "", text ? text : ""));
}

// Runs the dialog in a fresh copy of the executable; -1 when it could not be started.
int dialog_in_child(BoxKind kind, const std::string& title, const std::string& text) {
  std::vector<std::string> extra = {
      std::string(kind_variable) + "=" + (kind == BoxKind::ok ? "ok" : "yesno"),
      std::string(title_variable) + "=" + title, std::string(text_variable) + "=" + text};
  std::vector<char*> env;
  for (char** e = environ; *e; e++)
    if (std::strncmp(*e, "HOWL_MESSAGE_BOX_", 17) != 0) env.push_back(*e);
  for (auto& s : extra) env.push_back(s.data());
  env.push_back(nullptr);
  char name[] = "howl-message-box";
  char* argv[] = {name, nullptr};
  pid_t pid;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, env.data()) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 0;
}

BoxAnswer native_box(BoxKind kind, const std::string& title, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  std::fflush(stderr);
  int pressed = dialog_in_child(kind, title, text);
  if (pressed < 0) pressed = show_dialog(kind, title.c_str(), text.c_str());
  if (kind == BoxKind::ok) return BoxAnswer::ok;
  // A Yes/No box that could not be shown or was closed without an answer counts as No.
  return pressed == 1 ? BoxAnswer::yes : BoxAnswer::no;
}

}  // namespace

BoxAnswer platform_message_box(BoxKind kind, const std::string& title, const std::string& text) {
  BoxFn box = replacement_box.load(std::memory_order_acquire);
  return box ? box(kind, title, text) : native_box(kind, title, text);
}

void platform_set_message_box(BoxFn box) {
  replacement_box.store(box, std::memory_order_release);
}
