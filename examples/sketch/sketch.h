// The sketch example: a small scene drawn with the graphics statements, then a key wait.
#pragma once

void sketch_main();
