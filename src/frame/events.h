// Statement events: check_event (declared with the flags) and the dispatch of trapped
// events (the key layer's trap records, the timer table). The program module plugs its
// handler call into the dispatcher at start-up.
#pragma once
#include <cstdint>

// The program module's handler call: runs handler number `handler` to completion.
using HandlerCall = void (*)(int handler, int32_t data0, int32_t data1);
void events_set_handler_call(HandlerCall call);

// Runs every ready key trap, then every fired timer (program thread, from check_event).
void dispatch_events();
