// WRITE's line: quoted strings and bare numbers between commas.
#include "strings/write_items.h"

#include <string>

#include "frame/errors.h"

RtString* write_text(std::initializer_list<WriteItem> items) {
  // While an error is pending, it returns an empty temp at once, like the engine's own operations.
  if (error_pending()) return string_from_bytes("", 0);
  std::string line;
  bool first = true;
  for (const WriteItem& item : items) {
    if (!first) line += ',';
    first = false;
    // A null text counts as empty, giving "" for a string item and nothing for a number.
    const char* bytes = item.text ? reinterpret_cast<const char*>(item.text->text) : "";
    int32_t length = item.text ? item.text->len : 0;
    if (item.is_string) {
      line += '"';
      line.append(bytes, static_cast<size_t>(length));
      line += '"';
    } else {
      // Only one leading space is dropped, so " 5" becomes 5 and "-3" stays as it is.
      if (length > 0 && bytes[0] == ' ') bytes++, length--;
      line.append(bytes, static_cast<size_t>(length));
    }
  }
  return string_from_bytes(line.data(), static_cast<int32_t>(line.size()));
}
