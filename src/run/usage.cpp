// Before start-up: the command line's help option and the display the window needs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform_window.h"
#include "run/program.h"

namespace {

// The program's name as the user typed it, and its last component.
std::string program_name(char** argv) {
  // A null argv or argv[0] falls back to "program", so the help and error text always has a name
  // to print.
  const char* name = argv && argv[0] ? argv[0] : "program";
  const char* slash = std::strrchr(name, '/');
  // Only the part after the last '/' is kept: "./bin/game" gives "game"; a name with no slash
  // comes back whole.
  return slash ? slash + 1 : name;
}

// The usage line shows the short name, while the xvfb-run suggestion repeats command, the path as
// typed; a null or empty about gives the generic description.
void print_help(const std::string& name, const char* command, const char* about) {
  std::printf(
      "%s: %s\n"
      "\n"
      "Usage: %s [-h | --help] [-display NAME] [arguments...]\n"
      "  -h, --help          show this help and exit\n"
      "  -display NAME       the X display for the window (otherwise DISPLAY)\n"
      "Other arguments reach the program (COMMAND$).\n"
      "\n"
      "Environment:\n"
      "  DISPLAY             the X display for the window\n"
      "  HOWL_SCALE=n        the window n times larger, n from 1 to 8\n"
      "  HOWL_FULLSCREEN=1   full screen, the picture scaled with its aspect kept\n"
      "  HOWL_COMn=DEVICE    the terminal device of serial port COMn:\n"
      "\n"
      "Without a screen, run it under xvfb-run: xvfb-run %s\n",
      name.c_str(), about && *about ? about : "a program on the classic BASIC runtime",
      name.c_str(), command);
}

void print_console_help(const std::string& name, const char* about) {
  std::printf(
      "%s: %s\n"
      "\n"
      "Usage: %s [-h | --help] [arguments...]\n"
      "  -h, --help          show this help and exit\n"
      "Other arguments reach the program (COMMAND$). It prints to standard output, reads\n"
      "keys and INPUT from standard input and reports runtime errors on standard error\n"
      "(exit status 1).\n",
      name.c_str(), about && *about ? about : "a console program on the classic BASIC runtime",
      name.c_str());
}

// The display the window library will open: its -display option, else DISPLAY.
const char* display_argument(int argc, char** argv) {
  // The bound i + 1 < argc skips a trailing "-display" that has no name after it; the first
  // "-display" with a name wins.
  for (int i = 1; i + 1 < argc; i++)
    if (std::strcmp(argv[i], "-display") == 0) return argv[i + 1];
  return nullptr;
}

}  // namespace

// Returns -1 when start-up is to go on, else the exit status for the caller to return: 0 after the
// help, 1 when no window can open.
int runtime_preflight(int argc, char** argv, const char* about, bool console) {
  std::string name = program_name(argv);
  // Only argv[1] is tested, so a "-h" further along reaches the program as an ordinary argument.
  if (argc >= 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    if (console) print_console_help(name, about);
    else print_help(name, argv[0], about);
    return 0;
  }
  // A console program opens no window, so no display is checked.
  if (console) return -1;
  const char* display = display_argument(argc, argv);
  if (platform_display_available(display)) return -1;
  // The message names the display that failed: the option's value, else DISPLAY.
  if (!display) display = std::getenv("DISPLAY");
  std::string why = "no display for the window: DISPLAY is not set";
  // An unset or empty name keeps the "not set" reason.
  if (display && *display) why = "cannot open the window on DISPLAY=\"" + std::string(display) + "\"";
  std::fprintf(stderr, "%s: %s. On a machine without a screen, run it under xvfb-run: "
               "xvfb-run %s\n", name.c_str(), why.c_str(), argv[0]);
  return 1;
}
