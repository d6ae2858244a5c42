// Howl in the Hollow: the process entry.
#include "game/game.h"
#include "run/program.h"

int main(int argc, char** argv) { return runtime_main(argc, argv, game_main); }
