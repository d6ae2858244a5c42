// The forms the program module's statements are written in (shared with the example
// programs) and the module's own variables.
#pragma once
#include "game/module.h"
#include "run/statements.h"
