// String variables: string arrays, whose elements are permanent strings, and the scope
// protocol of the main module and functions. Arrays, scopes and the variable block they use
// are in frame/vars.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frame/vars.h"

struct RtString;  // strings/strings.h

// ---- String arrays ----------------------------------------------------------------------
// String array: 8-byte slots, each holding a new empty permanent string.
RtArray* string_array_new(int32_t lower, int32_t upper);
RtString** string_array_element(RtArray* a, int32_t index);
// Frees every string of a string array and releases the array's lock.
void string_array_free(RtArray* a);

// ---- Scopes -----------------------------------------------------------------------------
// Entry of the main module or a function: remembers the marks and takes the scope's lock.
void scope_enter(RtScope& scope);
// A string local: a new empty permanent string.
RtString* scope_string_local();
// Return of a function: releases the lock, frees the local strings, gives the variable
// block back (or starts the new block afresh if it was replaced during the call) and
// restores the two string marks. A string result is made temp after this by the caller.
void scope_leave(RtScope& scope, RtString* const* string_locals, size_t string_local_count);
