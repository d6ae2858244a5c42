// Message boxes with no owner window. Tests may replace the native dialog.
#pragma once
#include <string>

enum class BoxKind { ok, yes_no_system_modal };
enum class BoxAnswer { ok, yes, no };
BoxAnswer platform_message_box(BoxKind kind, const std::string& title, const std::string& text);
// Tests install a replacement; nullptr restores the native dialog.
void platform_set_message_box(BoxAnswer (*box)(BoxKind, const std::string&, const std::string&));
