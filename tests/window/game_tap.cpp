// The game with a frame tap (see frame_tap.h), for the real-window tests: the same program
// module as howl.
#include "frame_tap.h"
#include "run/program.h"
#include "run/program_module.h"

int main(int argc, char** argv) {
  start_frame_tap();
  return runtime_main(argc, argv, program_main);
}
