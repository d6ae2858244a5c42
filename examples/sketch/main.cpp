// Process entry of the sketch example.
#include "run/program.h"
#include "sketch.h"

int main(int argc, char** argv) {
  return runtime_main(argc, argv, sketch_main,
                      "the sketch example: a house, a tree, a rainbow and a star drawn with graphics statements");
}
