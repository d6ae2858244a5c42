// Key reading and timing on the program thread: the millisecond clock, INKEY$,
// next_key_hit, SLEEP, TIMER, delay_for and frame_limit.
#pragma once
#include <atomic>
#include <cstdint>

#include "frame/clock.h"

struct RtString;  // strings/strings.h

// The clocks (ms_tick, ms_of_day and the time-of-day base) are in frame/clock.h.

// Set by every key press and by the timer-event dispatch; SLEEP clears it when it starts.
extern std::atomic<int32_t> wake_flag;
void wake_sleepers();  // wake_flag = 1 and wake a SLEEP in progress (the dispatcher's wake)

// INKEY$: a temp string of 0, 1 or 2 bytes; never waits for a key. Repeated empty calls
// rest up to 1 ms for the next key so a polling loop does not burn the processor.
RtString* INKEY();

// Keys of a console program, from standard input: a line end (CR, LF or CR LF) is one
// CHR$(13). console_key_wait waits for the next byte; at the end of the input the program
// ends as END ends it (without END's key wait). console_key_poll gives -1 when nothing is
// waiting (and at the end of the input).
int console_key_wait();
int console_key_poll();
// The oldest key-hit code (press positive, release negative), 0 when none.
int32_t next_key_hit();
// SLEEP [seconds]: passed SLEEP_SECONDS with seconds, 0 without. Ends at the limit, at a
// key press, at a timer event or at shutdown; without a positive limit only the latter
// three end it.
constexpr int32_t SLEEP_SECONDS = 1;
void SLEEP(int32_t seconds, int32_t passed);
// TIMER [(accuracy)]: passed TIMER_ACCURACY with accuracy; 0 = plain TIMER, 1/18.2 s steps
// rounded to single precision.
constexpr int32_t TIMER_ACCURACY = 1;
double TIMER(double accuracy, int32_t passed);
void delay_for(double seconds);   // waits seconds (0 .. 2147483.647; error 5 otherwise)
void frame_limit(double fps);     // paces a loop to at most fps passes a second

// Tests: replace the waits' sleep (so a fake clock can advance); nullptr restores the real
// one. timing_reset forgets the frame_limit schedule.
void timing_set_sleep(void (*sleep)(int ms));
void timing_reset();
