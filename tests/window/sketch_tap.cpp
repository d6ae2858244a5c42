// The sketch example with a frame tap (see frame_tap.h), for its real-window test: the
// example's own translated module, its entry renamed so that this program starts it.
#define main sketch_entry
#include "sketch.basic.cpp"
#undef main
#include "frame_tap.h"

int main(int argc, char** argv) {
  start_frame_tap();
  return runtime_main(argc, argv, program_main);
}
