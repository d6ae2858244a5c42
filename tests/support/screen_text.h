// Reading the screen back as text, for tests: each 8 x 16 cell of a pixel page is matched
// against the built-in 8 x 16 glyph table (either of the cell's two colours may be the
// foreground); text pages are read from their cells. Characters are code page 437 bytes.
#pragma once
#include <string>
#include <vector>

struct RtImage;

// Every row of the page, each exactly as many characters as the page has columns.
// A cell that matches no glyph reads as '?'; a cell of one colour reads as ' '.
// page: the image to read; null reads the display page.
std::vector<std::string> screen_text_rows(const RtImage* page = nullptr);

// Row `row` (1-based) of the page, trailing spaces removed.
std::string screen_text_row(int row, const RtImage* page = nullptr);

// The character in one cell (1-based row and column).
char screen_text_char(int row, int column, const RtImage* page = nullptr);
