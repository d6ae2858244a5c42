// Everything the runtime's threads share, on one page. No declarations: each word lives in
// the header named beside it. Threads: P program (runs the program module), D display (frame
// builder loop, shutdown), W window (FreeGLUT callbacks, presentation), T timer.
// "rel/acq" means the writer stores with release and the reader loads with acquire; "rlx"
// relaxed; "sc" sequentially consistent. Start-up words are written before the threads start.
//
// ---- Run-control words (frame/flags.h) ----------------------------------------------------
// event_pending         any thread sets 1 (rel) after its own word; P reads at every statement
//                       end (acq) and runs check_event.
// pending_error,        raise_error (P; rlx, published by event_pending); P reads and clears.
//   error_line
// pause_flag            W (Pause key, key layer) sets/clears; P (statement check) and W
//                       (present) read.
// quit_request          P (END, a No answer) sets 1 (rel); D's loop reads (acq) and leaves.
// shutting_down         D's shutdown sets 1 (rel), then event_pending; P (statement check,
//                       park, waits) and T read (acq) and stop.
// threads_finished      P sets bit 0 when parked, T bit 1 when returned (acq_rel); D's
//                       shutdown waits for 3, then exits.
// exit_trapped          P sets; W (close callback) and D (close check) read (acq).
// exit_request          W (close request, Break) sets bits; P (the program's query) and D
//                       (an untrapped close ends the loop) read (acq).
// window_hidden,        P (window_show/hide) writes (rel); W (window gate) and D (builder)
//   window_allowed      read (acq).
// window_created        W sets 1 (rel) once the window exists; P's set_window_title reads.
// display_thread_started  start-up sets 1 before D starts; read (sc) after the reader's own
//                       sc store by display_thread_exists (the builder hand-shakes).
// frames_published      D adds 1 per frame (rel); tests and tools read (acq).
// display_mode          P writes (display_now, display_auto; sc while switching); D's frame
//                       step reads and ends a switch (-1 -> 0).
// display_handshake     P sets 1 (sc) and waits; D answers 2 and builds nothing; P sets 0.
// display_pause         requester sets 1, then display_wake; D answers 2 and waits;
//                       requester sets 0.
// surfaces_changed      P (SCREEN, WIDTH; builder stopped) sets 1 (rel); the builder takes it
//                       (acq_rel exchange) and draws its next frame whole.
// display_resting,      D rests while nothing it shows can change: it reads display_wakes
//   display_wakes       (acq), sets display_resting 1 (sc), runs the all-thread barrier
//                       (platform_barrier_all_threads), looks at the page once more, then
//                       sleeps on display_wakes (futex) until the next blink edge; it stores
//                       0 when it wakes (a rest that timed out after the barrier leaves the 1:
//                       its next look, with the word still 1, needs no barrier). display_wake (frame/flags.h; any thread, signal
//                       handlers too) bumps display_wakes (rel) and, when its exchange of
//                       display_resting gives 1, wakes D. Callers store their own word
//                       first: close (W), Break and END (quit_request), display mode,
//                       SCREEN's hand-shake, window shown, wait_next_frame, a pause request.
//                       Page writes (image_store, surface_* writers) do a relaxed load of
//                       display_resting after their stores and call display_wake when 1.
//                       In manual display mode D rests with 2 and skips the barrier: page
//                       writes leave it resting, display_wake still wakes it.
//
// ---- Clocks (frame/clock.h) and timers (frame/timers.h) -------------------------------------
// time_origin_tick,     start-up only; read by every thread.
//   time_of_day_origin
// timer records         P writes the fields (statements), then `handler`/`state` (rel); T
//                       reads and sets `fired`; P's dispatch takes fired timers.
// timer_count           P grows the table (rel); T reads (acq).
// timer_pause           P sets 1, T answers 2 and waits, P sets 0 (when thread_answers says
//                       a timer thread runs).
// timer_changes         atomic counter with wait/notify: P bumps it and notifies on every
//                       timer change and timers_wake; T waits on it between deadlines.
// events hooks          handler_call, key_trap_take, wake_call (frame/events.cpp): start-up
//                       stores (rel), P loads (acq).
//
// ---- Display (display/display.h, display/frame_ring.h) ------------------------------------
// frame_done            D sets 1 at the end of every build (rel); P clears it and waits.
// frame_counter         D adds 1 per frame step, after a rest the steps it stood for (rlx);
//                       P's blink phase reads it.
// retrace_latch,        D sets/clears (rlx) around each frame step; P's port read sees them.
//   in_retrace
// display_suspend       P sets while a command runs (rel); D idles or builds once (acq).
// lock_sync             start-up stores the key layer's lock step (rel); D calls it on its
//                       passes (not while it rests).
// ring_newest,          D publishes a filled slot (rel); W reads (acq) and reads that slot.
//   ring_oldest
// RtFrame released/shown  W sets 1 (rel); D reuses a released slot (acq).
// display page          P selects it (display_page_atomic, rel); D reads (acq). Its pixels,
//                       palette and cursor fields: P writes, D reads, all through the
//                       relaxed image_store/image_load and surface_* helpers (screen/screen.h).
//
// ---- Window (display/window.h, display/window.cpp) -----------------------------------------
// follow_frame,         start-up/P write; W reads (rlx).
//   resize_mode
// fullscreen_request    P stores a request (rel) after the previous one was taken; W takes it
//                       and stores -1 (rel). fullscreen_mode, fullscreen_smooth: W/P, rlx.
// visibility_request    P stores (rel); W exchanges it for -1 (acq_rel).
// reported_width/height, resize_pending   W (reshape) stores, resize_pending last (rel); P
//                       takes resize_pending (acq_rel exchange).
// pointer_mapping       W writes each draw (rlx); the mouse layer on P reads (rlx).
// title_lock (mutex)    guards title_text and title_changed: P's set_window_title, W's
//                       window creation and apply_title.
// WindowInput sinks     written at start-up before W starts (input_connect); W only reads.
// wake eventfd          platform_wake_window (any thread: new frame, title, visibility,
//                       full screen) bumps it; W's platform_wait_window polls it with the X
//                       connections and drains it.
//
// ---- Keys and mouse (input/) ---------------------------------------------------------------
// keys::key_lock (mutex)  serialises the key producers (W callbacks, D's lock sync) with each
//                       other and with P's trap statements and INP(&H60).
// keyboard buffer,      single-producer single-consumer rings: the producer (under key_lock)
//   key-hit ring        fills the entry, then stores its write index (rel); P reads the
//                       index (acq), then the entry, then stores its read index (rel).
// arrivals + wait_mutex/wait_cv   every key, close request and shutdown bumps arrivals (rel)
//                       and notifies wait_cv, and so does T when a timer fires; P's
//                       wait_key_arrival and wait_key_or_event sleep on it (INKEY$ rest, END's
//                       and INPUT's key waits; SLEEP, delay_for and frame_limit, which also
//                       end a rest when event_pending is set).
// wake_flag             key presses (W) and the timer dispatch (P) set 1; SLEEP clears it.
// outside_reads         (frame/events.h) a count (rlx) of reads of what changes on its own
//                       (clock, pointer, files, ports, low memory); P's INKEY$ rest compares
//                       it across a polling streak. Only a count: it orders nothing.
// lock_notifications    (key_intake.cpp) W sets 1 (rel) at its first lock-state report; D's
//                       lock_sync_step reads it (acq) and then no longer asks the platform.
// key trap records      handler, state, pending and scan are atomics: P writes handler and
//                       state (ON KEY, KEY(n)); the producers raise pending when a trapped
//                       key arrives; P's dispatch lowers it with fetch_sub.
// mouse queue           W fills an entry, then stores mouse_write (rel); P reads mouse_write
//                       (acq) and moves mouse_read; a full queue makes W drop the oldest by a
//                       compare-exchange on mouse_read (acq_rel).
//
// ---- Sound (sound/sound.cpp) ----------------------------------------------------------------
// Threads: A the audio thread (opens and closes the device; plays the queue by the clock when
// there is none), S the audio library's device thread (the fill callback).
// tone ring, queue_write  P fills an entry, then stores queue_write (rel); the consumer (S, or
//                       A without a device) loads it (acq) and reads the entry.
// played                the consumer stores the entries finished (rel); P's waits, PLAY(n)
//                       and the full-queue check load it (acq).
// flush_to              P (SOUND x, 0; END; shutdown) stores (rel); the consumer takes it at
//                       its next block or entry and drops every entry below it.
// wake_word             P bumps it and notifies on new tones, flushes and quit; A waits on it
//                       while it has nothing to do.
// quit_word,            P or D (shutdown) sets quit (rel); A ends and stores thread_state 2
//   thread_state        (rel); the requester polls it (acq), at most about two seconds.
// device_found,         A stores (rel/rlx); P and benchmarks read. last_sound_ns: S stores at
//   last_sound_ns,      every block with sound (rlx), A reads it to close the device after
//   probe words         silence. probe words: S or A store (rlx), benchmarks read.
//
// ---- Platform (platform/) ------------------------------------------------------------------
// key_state_lock (mutex)  guards the key-state X connection and the lock watch: W (Ctrl+2
//                       and Ctrl+Space), D (lock sync) and start-up ask through it.
// replacement clock, message box, SIGFPE handler   atomic pointers: tests and start-up
//                       install (rel), any thread loads (acq).
#pragma once
