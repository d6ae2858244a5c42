// Graphics primitives on pixel pages: coordinates, viewport and window, points, lines and
// boxes, circles and arcs, flood fill, the DRAW language, colour values and image
// attributes, and text at a graphics point. Every operation works on the write page (or
// the image it names) and returns at once, doing nothing, while an error is pending.
#pragma once
#include <cstdint>

#include "screen/screen.h"

// ---- Coordinates, points, viewport and window ---------------------------------------------



// ---- Lines and boxes -----------------------------------------------------------------------



// ---- Circles, ellipses and arcs ------------------------------------------------------------



// ---- Flood fill ----------------------------------------------------------------------------



// ---- The DRAW language ---------------------------------------------------------------------



// ---- Colour values and image attributes ----------------------------------------------------



// ---- Text at a graphics point --------------------------------------------------------------


