// Statement events: check_event (declared with the flags) and the dispatch of trapped
// events. The program module and the key layer plug into the dispatcher at start-up.
#pragma once
#include <atomic>
#include <cstdint>

// The program module's handler call: runs handler number `handler` to completion.
using HandlerCall = void (*)(int handler, int32_t data0, int32_t data1);
void events_set_handler_call(HandlerCall call);

// The key layer's trap scan: finds the first trap record 1-31 with a handler, state on and
// a pending count above 0, decrements its pending count and returns true with its handler
// and data; false when no trap is ready.
using KeyTrapTake = bool (*)(int* handler, int32_t* data0, int32_t* data1);
void events_set_key_traps(KeyTrapTake take);

// Called after a timer handler has run, so that a SLEEP in progress ends (key reading).
void events_set_wake(void (*wake)());

// Runs every ready key trap, then every fired timer (program thread, from check_event).
void dispatch_events();

// Output a subsystem holds back (the file layer's write buffers). The holder installs its
// flush; every wait of the program thread calls flush_held_output before it sleeps, and
// request_output_flush (any thread) makes the next statement check flush.
void events_set_output_flush(void (*flush)());
// Reads of what changes without the program: the clock, the pointer, files and ports, low
// memory, the music queue, the console's input. An INKEY$ polling loop that reads none of
// these sees only keys and events between its polls, both of which end its rests at once, so
// it may rest longer. Counted by whichever thread reads (mostly the program thread).
extern std::atomic<uint32_t> outside_reads;
inline void note_outside_read() { outside_reads.fetch_add(1, std::memory_order_relaxed); }
void flush_held_output();
void request_output_flush();
// The same output when the process ends abruptly (a critical error), from any thread: the
// holder's exit flush runs once, just before the exit.
void events_set_exit_flush(void (*flush)());
void flush_output_at_exit();

// Program thread only, when the process ends: marks the thread finished (threads_finished
// bit 0) and sleeps for good; the display thread's shutdown exits the process.
[[noreturn]] void park_program_thread();
