// The sketch example with a frame tap (see frame_tap.h), for its real-window test: the
// example's own main module.
#include "../../examples/sketch/sketch.cpp"
#include "frame_tap.h"

int main(int argc, char** argv) {
  start_frame_tap();
  return runtime_main(argc, argv, sketch_main);
}
