// Declarations shared by the text-output modules only.
#pragma once
#include <cstdint>

// Prints bytes at the cursor of the write page (the body of print_text).
void print_bytes(const uint8_t* text, int32_t len, bool newline);
