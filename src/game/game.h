// The program module: Howl in the Hollow.
#pragma once

void game_main();  // the main module; ends with its implicit END
