// Message boxes with no owner window: native dialogs through SDL2's message-box call,
// which opens its own connection to the X server and needs no SDL video initialisation.
// Every box is also written to standard error, so a report is never lost when there is
// no display to show it on.
#include "platform/platform.h"

#include <SDL2/SDL_error.h>
#include <SDL2/SDL_hints.h>
#include <SDL2/SDL_messagebox.h>

#include <atomic>
#include <cstdio>

namespace {

using BoxFn = BoxAnswer (*)(BoxKind, const std::string&, const std::string&);
std::atomic<BoxFn> replacement_box{nullptr};

BoxAnswer native_box(BoxKind kind, const std::string& title, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  std::fflush(stderr);
  SDL_MessageBoxButtonData ok_button[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"}};
  SDL_MessageBoxButtonData yes_no[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, "No"}};
  SDL_MessageBoxData box = {};
  box.flags = kind == BoxKind::ok ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
  box.window = nullptr;
  box.title = title.c_str();
  box.message = text.c_str();
  if (kind == BoxKind::ok) {
    box.numbuttons = 1;
    box.buttons = ok_button;
  } else {
    box.numbuttons = 2;
    box.buttons = yes_no;
  }
  // The process keeps its own handling of SIGINT and SIGTERM.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) {
    std::fprintf(stderr, "(no dialog: %s)\n", SDL_GetError());
    pressed = -1;
  }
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
