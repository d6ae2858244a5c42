// The notebook example: lines typed one at a time and appended to a text file, listed
// back, and an address book in a RANDOM file of fixed records.
#pragma once

void notebook_main();
