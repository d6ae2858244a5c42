// The game with a frame tap (see frame_tap.h), for the real-window tests: the same program
// module as howl.
#include "frame_tap.h"
#include "game/game.h"
#include "run/program.h"

int main(int argc, char** argv) {
  start_frame_tap();
  return runtime_main(argc, argv, game_main);
}
