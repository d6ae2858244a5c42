// The pointer example's program module.
#pragma once

// The main module: shows the pointer's column and row, the buttons held and the wheel's
// count, live, until Esc is pressed; ends with END.
void pointer_main();
