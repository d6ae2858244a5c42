// Timer events: the timer table, the timer statements and the timer thread's scheduler.
#pragma once
#include <atomic>
#include <cstdint>

struct RtTimer {
  std::atomic<uint8_t> in_use;
  std::atomic<int32_t> handler;   // 0 = none: the timer never fires
  int32_t handler_data[2];        // written with handler before it is set
  std::atomic<uint8_t> state;     // 0 off, 1 on, 2 stopped
  std::atomic<uint8_t> fired;     // 0 idle, 1 fired, 2 handler running
  std::atomic<double> interval;   // seconds between events
  std::atomic<double> last_fire;  // seconds of ms_tick at the last event; 0 = not started
};

extern RtTimer* timer_table;
extern std::atomic<int32_t> timer_count;
// The timer-pause hand-shake word: the requester sets 1, the timer thread answers 2 and
// stops, the requester sets 0 when done.
extern std::atomic<int32_t> timer_pause;

void timers_startup();            // record 0 in use, handler 0, off, not fired
void timers_expect_thread(bool running);  // whether a timer thread answers the hand-shake
void timers_wake();  // wakes an idle timer thread (shutdown: after setting shutting_down)
// Run by the timer thread when a timer fires, after the event is flagged: the key layer
// plugs in the wake of a program thread resting on its signal (an INKEY$ loop, SLEEP).
void timers_set_fire_wake(void (*wake)());

// Timer statements (program thread). Bad numbers raise error 5.
int timer_allocate();                         // a free number, the table grows when needed
void timer_release(int n);                    // back to the freed-number stack
void on_timer(int n, double seconds, int handler, int32_t data0, int32_t data1);
void timer_on(int n);
void timer_off(int n);
void timer_stop(int n);
void timer_free(int n);                       // TIMER(n) FREE; n = 0 is error 5

// One scheduling pass at `now` seconds; returns false when it was abandoned for the
// hand-shake. Sets *armed when some timer could fire later (handler, on or stopped).
bool timer_pass(double now, bool* armed);
void timer_thread_main();                     // the timer thread's entry
