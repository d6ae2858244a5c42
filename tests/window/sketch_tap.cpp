// The sketch example with a frame tap (see frame_tap.h), for its real-window test: the
// example's own translated module, started by this program's entry.
#define HOWL_MODULE_ONLY
#include "sketch.basic.cpp"
#include "frame_tap.h"

int main(int argc, char** argv) {
  start_frame_tap();
  return runtime_main(argc, argv, program_main);
}
