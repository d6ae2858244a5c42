// Test doubles for the platform layer: a message box that records what it was asked to show
// and answers from a script, and a clock that tests move by hand.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform_dialogs.h"

struct ShownBox {
  BoxKind kind;
  std::string title;
  std::string text;
};

// Installs the recording box; answers are taken in order (Yes/No boxes), then `fallback`.
void fake_box_install(std::vector<BoxAnswer> answers = {}, BoxAnswer fallback = BoxAnswer::yes);
void fake_box_remove();
std::vector<ShownBox> fake_box_shown();

// Installs the hand-moved clock at `start_ms`.
void fake_clock_install(int64_t start_ms = 0);
void fake_clock_set(int64_t ms);
void fake_clock_advance(int64_t ms);
void fake_clock_remove();
