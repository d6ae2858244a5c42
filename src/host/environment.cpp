// ENVIRON$ and ENVIRON over the platform's environment calls.
#include <string>

#include "frame/error_codes.h"
#include "frame/errors.h"
#include "host/system.h"
#include "platform/platform_env.h"
#include "strings/strings.h"

namespace {

// The length is narrowed to int32_t for the string routine.
RtString* temp_of(const std::string& s) { return string_from_bytes(s.data(), int32_t(s.size())); }

bool has_nul(const std::string& s) { return s.find('\0') != std::string::npos; }

}  // namespace

RtString* ENVIRON_VALUE(RtString* name) {
  // A null name gives an empty string and raises no error.
  if (error_pending() || !name) return string_literal("");
  std::string n(reinterpret_cast<const char*>(name->text), size_t(name->len));
  if (n.empty()) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return string_literal("");
  }
  std::string value;
  // A name holding a NUL or '=' cannot name a variable, so it gives an empty string without an
  // error, the same as a name that is not set.
  if (has_nul(n) || n.find('=') != std::string::npos || !penv_get(n, &value)) return temp_of("");
  return temp_of(value);
}

RtString* ENVIRON_ENTRY(int32_t n) {
  if (error_pending()) return string_literal("");
  // Entries count from 1.
  if (n < 1) {
    raise_error(ERR_ILLEGAL_FUNCTION_CALL);
    return string_literal("");
  }
  std::vector<std::string> all = penv_entries();
  // An index past the last entry gives an empty string, not an error.
  return temp_of(size_t(n) <= all.size() ? all[size_t(n) - 1] : std::string());
}

void ENVIRON(RtString* assignment) {
  if (error_pending() || !assignment) return;
  std::string a(reinterpret_cast<const char*>(assignment->text), size_t(assignment->len));
  size_t eq = a.find('=');
  if (eq == std::string::npos || has_nul(a)) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  std::string name = a.substr(0, eq), value = a.substr(eq + 1);
  // Only the name is trimmed of spaces and tabs; the value after '=' is kept as given, so " PATH
  // =x " sets PATH to "x ".
  size_t first = name.find_first_not_of(" \t"), last = name.find_last_not_of(" \t");
  // A name of only blanks (or an empty one, as in "=x") is an error.
  if (first == std::string::npos) return raise_error(ERR_ILLEGAL_FUNCTION_CALL);
  name = name.substr(first, last - first + 1);
  if (!penv_set(name, value)) raise_error(ERR_ILLEGAL_FUNCTION_CALL);
}
