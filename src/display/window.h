// The window layer: runs on the window thread inside the FreeGLUT main loop, presents the
// newest frame of the frame ring and forwards keyboard, mouse and reshape notifications.
#pragma once

// Creates the window (after the window gate) and enters the FreeGLUT main loop.
// Returns only if the main loop returns.
int window_run(int* argc, char** argv);
void set_window_title(const char* title);
