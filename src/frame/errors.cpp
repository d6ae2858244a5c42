// Runtime errors: raise_error, the message table, the immediate critical errors and the
// error report shown at the program thread's statement check.
#include "frame/errors.h"

#include <string>

#include "frame/error_codes.h"
#include "frame/events.h"
#include "platform/platform.h"

namespace {

// Table searched linearly by error_message. Numbers not listed, such as 15, 11 or 502, get
// "Unprintable error".
struct ErrorText {
  int number;
  const char* message;
};

constexpr ErrorText error_table[] = {
    {1, "NEXT without FOR"},
    {2, "Syntax error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {8, "Label not defined"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {12, "Illegal in direct mode"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {17, "Cannot continue"},
    {18, "Function not defined"},
    {19, "No RESUME"},
    {20, "RESUME without error"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {26, "FOR without NEXT"},
    {27, "Out of paper"},
    {29, "WHILE without WEND"},
    {30, "WEND without WHILE"},
    {33, "Duplicate label"},
    {35, "Subprogram not defined"},
    {37, "Argument-count mismatch"},
    {38, "Array not defined"},
    {40, "Variable required"},
    {50, "FIELD overflow"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, "FIELD statement active"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {258, "Invalid handle"},
    {262, "Function unavailable in NIMBO"},
    {300, "Memory region out of range"},
    {301, "Invalid size"},
    {302, "Source memory region out of range"},
    {303, "Destination memory region out of range"},
    {304, "Source and destination memory regions out of range"},
    {305, "Source memory has been freed"},
    {306, "Destination memory has been freed"},
    {307, "Memory already freed"},
    {308, "Memory has been freed"},
    {309, "Memory not initialized"},
    {310, "Source memory not initialized"},
    {311, "Destination memory not initialized"},
    {312, "Source and destination memory not initialized"},
    {313, "Source and destination memory have been freed"},
};

// Title and text of an immediate critical error; false when n is not one.
bool immediate_critical(int n, std::string* title, std::string* text) {
  *title = "Critical Error";
  // These numbers never become pending. 257 alone gets the numbered title "Critical Error #1"; the
  // others share the plain title.
  switch (n) {
    case 11: *text = "Division by zero"; return true;
    case 256: *text = "Out of stack space"; return true;
    case 257: *title = "Critical Error #1"; *text = "Out of memory"; return true;
    case 259: *text = "Cannot find dynamic library file"; return true;
    case 260:
    case 261: *text = "Sub/Function does not exist in dynamic library"; return true;
    case 263: *text = "Paths/Filename illegal in NIMBO"; return true;
    case 270: *text = "_GL command called outside of SUB _GL's scope"; return true;
    case 271: *text = "END/SYSTEM called within SUB _GL's scope"; return true;
    default: break;
  }
  // Allocation-site numbers map to their offset from 500; for example, 507 gives the title
  // "Critical Error #7".
  if (n >= 502 && n <= 518) {
    *title = "Critical Error #" + std::to_string(n - 500);
    *text = "Out of memory";
    return true;
  }
  return false;
}

}  // namespace

const char* error_message(int n) {
  for (const auto& e : error_table)
    if (e.number == n) return e.message;
  return "Unprintable error";
}

// Only the memory-block range counts. The other numbers, including the immediate critical ones,
// are reportable and offer "Continue?".
bool error_is_critical(int n) { return n >= 300 && n <= 313; }

std::string error_report_title(int n) {
  // For example, 13 gives "Unhandled Error #13", and 304 gives "Critical Error #304".
  return (error_is_critical(n) ? "Critical Error #" : "Unhandled Error #") + std::to_string(n);
}

std::string error_report_text(int n, int line) {
  std::string text = "Line:" + std::to_string(line) + "\n" + error_message(n);
  if (!error_is_critical(n)) text += "\nContinue?";
  return text;
}

void raise_error(int n) {
  std::string title, text;
  // Immediate critical numbers show their box and exit before the pending check. A pending error
  // therefore cannot hold them back.
  if (immediate_critical(n, &title, &text)) {
    platform_message_box(BoxKind::ok, title, text);
    platform_exit(0);
  }
  // The first error wins: a later one raised before the check reports or traps the first is
  // dropped.
  if (pending_error.load(std::memory_order_relaxed) != 0) return;
  // 0 means "none" in pending_error, so a zero or negative number is stored as 5. Without this the
  // error would be lost.
  if (n < 1) n = 5;
  pending_error.store(n, std::memory_order_relaxed);
  // pending_error is stored first, so the next statement_end that sees event_pending goes into
  // check_event and finds the error.
  event_pending.store(1, std::memory_order_release);
}

void error_report() {
  int n = pending_error.load(std::memory_order_relaxed);
  int line = error_line.load(std::memory_order_relaxed);
  std::string title = error_report_title(n);
  std::string text = error_report_text(n, line);
  // A critical number shows only an OK box and exits, because there is no choice to continue.
  if (error_is_critical(n)) {
    platform_message_box(BoxKind::ok, title, text);
    platform_exit(0);
  }
  // Yes clears the error and the program goes on with the next statement. No sets quit_request and
  // parks the program thread for good.
  if (platform_message_box(BoxKind::yes_no_system_modal, title, text) == BoxAnswer::yes) {
    pending_error.store(0, std::memory_order_relaxed);
    return;
  }
  quit_request.store(1, std::memory_order_release);
  park_program_thread();
}

void critical_error(int n) {
  // raise_error exits by itself only for immediate critical numbers. Any other number just becomes
  // pending, so this exit ends the process in every case.
  raise_error(n);
  platform_exit(0);
}

// Division by zero is an immediate critical number, so this shows its box and ends the process
// inside raise_error.
void division_by_zero() { raise_error(ERR_DIVISION_BY_ZERO); }
