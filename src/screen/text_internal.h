// Declarations shared by the text-output modules only.
#pragma once
#include <cstdint>

// Prints bytes at the cursor of the write page (the body of print_text).
void print_bytes(const uint8_t* text, int32_t len, bool newline);

struct RtImage;
// new_line and draw_char on a given page without the pending-error check (PRINT USING
// prints its gathered text even after an error).
void line_end(RtImage* im);
void put_glyph(RtImage* im, uint32_t code);
