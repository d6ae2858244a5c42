// DATA and READ: the program's DATA items, read in source order.
//
// The program module installs every DATA item of the program once at start-up, in source
// order, as the text written in the DATA statement: quotes removed from quoted items,
// unquoted items without their leading and trailing blanks. READ takes the next item; a
// READ past the last item raises ERR_OUT_OF_DATA; RESTORE moves the read position (the
// translator turns RESTORE line/label into the index of the first item at or after it).
#pragma once
#include <cstdint>

#include "strings/strings.h"

struct RtDataItem {
  const char* text;  // not NUL-terminated; the module's static storage
  int32_t length;
};

// Installs the items (the array must live as long as the program) and reads from the first.
void data_install(const RtDataItem* items, int32_t count);

// RESTORE: the next READ takes item `item_index` (0 = the first). An index past the last
// item is allowed (the next READ is then out of data); a negative one is error 5.
void RESTORE(int32_t item_index);

// READ into a string: the item's text as a new temp string.
RtString* READ_string();

// READ into a number: the item as a number. An empty item is 0. Decimal numbers with an
// optional sign, fraction and E or D exponent, and &H/&O (&B none) literals are taken; any
// other text is ERR_TYPE_MISMATCH, a value beyond DOUBLE's range ERR_OVERFLOW. The caller
// converts to the target's type as an assignment does.
double READ_number();

// The read position (tests).
int32_t data_position();
void data_reset();
