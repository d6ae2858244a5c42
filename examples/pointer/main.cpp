// The pointer example: shows where the mouse pointer is, the buttons held and the wheel.
#include "pointer.h"
#include "run/program.h"

int main(int argc, char** argv) {
  return runtime_main(argc, argv, pointer_main,
                      "the pointer example: where the mouse is, the buttons held and the wheel");
}
