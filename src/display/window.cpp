// The window layer: the FreeGLUT window, its callbacks, and the presentation of the newest
// frame of the frame ring, unscaled in a window the size of the frame, or scaled for
// resizable windows and full screen. Frames go through one texture that keeps the frame
// last drawn, so a new frame uploads only the rows that changed; while changed rows go
// straight into the window, the texture is brought up to date only when GL draws next. The
// rules behind it (changed rows, letterbox, pointer mapping, resizing) are in window_logic;
// the X and GLX side (presenting part of the back buffer, the idle wait, keys FreeGLUT does
// not report) in the platform layer.
#include "display/window.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "display/frame_ring.h"
#include "display/display.h"
#include "display/window_logic.h"
#include "frame/flags.h"
#include "platform/platform_keys.h"
#include "platform/platform_process.h"
#include "platform/platform_threads.h"
#include "platform/platform_window.h"

std::atomic<int32_t> follow_frame{1};
std::atomic<int32_t> resize_mode{0};
std::atomic<int32_t> fullscreen_request{-1};
std::atomic<int32_t> fullscreen_smooth{0};
std::atomic<int32_t> fullscreen_mode{0};
PointerMapping pointer_mapping{{0}, {0}, {1.0f}, {1.0f}, {639}, {399}};

namespace {

// ---- State of the window thread ------------------------------------------------------------
int window_width = 640, window_height = 400;
int previous_width = 640, previous_height = 400;
int last_frame_width = 640, last_frame_height = 400;
float frame_aspect = 1.6f, kept_aspect = 1.6f;
int resizing = 1;
int redraw = 0;
int fullscreen_scale = 0;
// The view asked for at start-up (HOWL_SCALE, HOWL_FULLSCREEN): the window start.scale
// times the frame's size, or filling the screen with the picture letterboxed.
StartView start = {1, false};
int output_width = 0, output_height = 0;
int saved_window = 0;
bool window_gone = false;  // FreeGLUT destroyed the window after a close request
std::atomic<bool> closed_by_request{false};  // FreeGLUT destroys the window after it
std::atomic<bool> window_lost{false};        // destroyed by another program or connection lost
WindowInput input{};       // the key and mouse layers' entry points, set before the thread

std::atomic<int32_t> visibility_request{-1};  // -1 none, 0 hide, 1 show
std::atomic<int32_t> reported_width{0}, reported_height{0}, resize_pending{0};

// ---- Title, shared with the program thread -------------------------------------------------
std::mutex title_lock;
char title_text[1024] = "Untitled";
bool title_changed = false;

// ---- The frame texture ---------------------------------------------------------------------
GLuint frame_texture = 0;
int texture_slot = 0;  // ring slot of the frame the texture holds (kept, not released); 0 none
int texture_width = 0, texture_height = 0;
// Rows [first, end) of the held frame the texture lacks: they went straight into the window.
int texture_lag_first = 0, texture_lag_end = 0;
// What the last upload changed: rectangles of rows [first, end) and columns [left, right),
// or the whole frame.
std::vector<RowRun> changed_rows;
bool changed_whole = true;

// Presenting part of the back buffer: when the platform can, the back buffer is never
// swapped, so it keeps the frame last drawn and a new frame redraws and presents only its
// changed rows.
bool partial_present = false;
bool canvas_valid = false;  // the back buffer holds the texture's frame, whole and unscaled
// Changed rows were put straight into the window since the back buffer was last drawn whole:
// the window shows the texture's frame, the back buffer an older one.
bool canvas_behind = false;
bool front_stale = false;   // drawn while paused: the window shows an older frame
// Work asked of the window library since its last event pass (a redisplay, a resize, showing
// or hiding the window): its next pass must run even when the server sent nothing.
bool library_work = true;

// Frames older than the newest are released, except the one the texture holds: its rows are
// compared with the next frame's.
void release_superseded() {
  int oldest = ring_oldest.load(std::memory_order_acquire);
  int newest = ring_newest.load(std::memory_order_acquire);
  if (oldest == 0 || newest == 0) return;
  for (int s = oldest, n = 0; s != newest && n < FRAME_RING_SLOTS; s = ring_next(s), n++)
    if (s != texture_slot) frame_ring[s].released.store(1, std::memory_order_release);
}

// A new GL context (full screen in, full screen out) starts without the texture.
void forget_texture() {
  frame_texture = 0;
  texture_width = texture_height = 0;
  texture_lag_first = texture_lag_end = 0;
  canvas_valid = false;
}

// What frame `slot` changes against the frame held (`texture_slot`): the whole frame when
// there is no texture yet or the size differs, otherwise the runs of rows that differ from the
// held frame, each from the leftmost to the rightmost column that changed in it.
void find_changes(int slot, const RtFrame& f) {
  changed_rows.clear();
  changed_whole = false;
  if (slot == texture_slot && texture_width == f.width && texture_height == f.height) return;
  const RtFrame* old = texture_slot != 0 ? &frame_ring[texture_slot] : nullptr;
  if (frame_texture == 0 || !old || !old->pixels || old->width != f.width ||
      old->height != f.height || texture_width != f.width || texture_height != f.height) {
    changed_whole = true;
    return;
  }
  // Built over the held frame: only the builder's band can differ.
  int from, to;
  candidate_rows(f, texture_slot, &from, &to);
  changed_runs(*old, f, from, to, changed_rows);
}

// Brings the texture up to frame `slot`: the whole frame, or its changed runs and the rows
// that went into the window without the texture.
void upload_changes(int slot, const RtFrame& f) {
  if (frame_texture == 0) glGenTextures(1, &frame_texture);
  glBindTexture(GL_TEXTURE_2D, frame_texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (changed_whole) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, f.width, f.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 f.pixels);
    texture_width = f.width;
    texture_height = f.height;
  } else {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, f.width);
    for (const RowRun& run : changed_rows)
      glTexSubImage2D(GL_TEXTURE_2D, 0, run.left, run.first, run.right - run.left,
                      run.end - run.first, GL_BGRA, GL_UNSIGNED_BYTE,
                      f.pixels + size_t(run.first) * size_t(f.width) + size_t(run.left));
    if (texture_lag_end > texture_lag_first)
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, texture_lag_first, f.width,
                      texture_lag_end - texture_lag_first, GL_BGRA, GL_UNSIGNED_BYTE,
                      f.pixels + size_t(texture_lag_first) * size_t(f.width));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  texture_lag_first = texture_lag_end = 0;
  texture_slot = slot;
}

// Frame `slot` reached the window without the texture: it is held for the next comparison,
// and the texture lacks its changed rows until the next GL draw uploads them.
void hold_without_upload(int slot) {
  for (const RowRun& run : changed_rows) {
    bool none = texture_lag_end == texture_lag_first;
    texture_lag_first = none ? run.first : std::min(texture_lag_first, run.first);
    texture_lag_end = none ? run.end : std::max(texture_lag_end, run.end);
  }
  texture_slot = slot;
}

// ---- Drawing -------------------------------------------------------------------------------

// The texture on the rectangle (x0, y0)-(x1, y1) of the current projection, top row first.
void textured_quad(int x0, int y0, int x1, int y1, GLint min_filter, GLint mag_filter) {
  glBindTexture(GL_TEXTURE_2D, frame_texture);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2i(x0, y0);
  glTexCoord2f(1, 0);
  glVertex2i(x1, y0);
  glTexCoord2f(1, 1);
  glVertex2i(x1, y1);
  glTexCoord2f(0, 1);
  glVertex2i(x0, y1);
  glEnd();
  glDisable(GL_TEXTURE_2D);
}

void set_mapping(const MappingValues& m) {
  pointer_mapping.offset_x.store(m.offset_x, std::memory_order_relaxed);
  pointer_mapping.offset_y.store(m.offset_y, std::memory_order_relaxed);
  pointer_mapping.scale_x.store(m.scale_x, std::memory_order_relaxed);
  pointer_mapping.scale_y.store(m.scale_y, std::memory_order_relaxed);
  pointer_mapping.max_x.store(m.max_x, std::memory_order_relaxed);
  pointer_mapping.max_y.store(m.max_y, std::memory_order_relaxed);
}

void plain_state() {
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
}

// Full screen with the aspect kept, by the program's request or the start-up view.
bool keep_aspect() {
  return fullscreen_scale == 2 || (start.fullscreen && fullscreen_mode.load(std::memory_order_relaxed) == 0);
}

// The frame's rectangle in the output (letterboxed when full screen keeps the aspect); the
// pointer mapping follows it.
Letterbox place_frame(const RtFrame& f, int ow, int oh) {
  Letterbox box = letterbox(f.width, f.height, ow, oh, keep_aspect());
  set_mapping(box.mapping);
  return box;
}

bool scaled() {
  return fullscreen_scale != 0 || resize_mode.load(std::memory_order_relaxed) != 0 ||
         start.scale != 1 || start.fullscreen;
}

void output_size(int* ow, int* oh) {
  if (fullscreen_mode.load(std::memory_order_relaxed) != 0) {
    *ow = output_width;
    *oh = output_height;
  } else {
    *ow = output_width = window_width;
    *oh = output_height = window_height;
  }
}

void scaled_projection(int ow, int oh) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, ow, 0, oh, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glScalef(1, -1, 1);
  glTranslatef(0, float(-oh), 0);
  if (fullscreen_mode.load(std::memory_order_relaxed) == 0) glViewport(0, 0, window_width, window_height);
}

// Window pixels as coordinates, y down; the pointer maps one to one.
void unscaled_projection(const RtFrame& f) {
  glViewport(0, 0, window_width, window_height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, window_width, window_height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  set_mapping(unscaled_mapping(f.width, f.height));
}

// One frame pixel per window pixel, from the top-left corner.
void draw_unscaled(const RtFrame& f) {
  unscaled_projection(f);
  textured_quad(0, 0, f.width, f.height, GL_NEAREST, GL_NEAREST);
}

void draw_scaled(const RtFrame& f) {
  int ow, oh;
  output_size(&ow, &oh);
  scaled_projection(ow, oh);
  bool smooth = fullscreen_mode.load(std::memory_order_relaxed) != 0
                    ? fullscreen_smooth.load(std::memory_order_relaxed) != 0
                    : resize_mode.load(std::memory_order_relaxed) == 2;
  Letterbox box = place_frame(f, ow, oh);
  textured_quad(box.x0, box.y0, box.x1, box.y1, GL_LINEAR, smooth ? GL_LINEAR : GL_NEAREST);
}

void draw_bars(const RtFrame& f) {
  if (!keep_aspect()) return;
  int ow, oh;
  output_size(&ow, &oh);
  Letterbox box = place_frame(f, ow, oh);
  if (!box.bars) return;
  scaled_projection(ow, oh);
  glColor3f(0, 0, 0);
  glBegin(GL_QUADS);
  auto rect = [](int x0, int y0, int x1, int y1) {
    glVertex2i(x0, y0);
    glVertex2i(x1, y0);
    glVertex2i(x1, y1);
    glVertex2i(x0, y1);
  };
  if (box.x0 > 0) {
    rect(0, 0, box.x0, oh);
    rect(box.x1, 0, ow, oh);
  } else {
    rect(0, 0, ow, box.y0);
    rect(0, box.y1, ow, oh);
  }
  glEnd();
  glColor3f(1, 1, 1);
}

// The whole frame: cleared, drawn, then the letterbox bars.
void draw_frame(const RtFrame& f) {
  plain_state();
  glClear(GL_COLOR_BUFFER_BIT);
  glClear(GL_DEPTH_BUFFER_BIT);
  if (scaled())
    draw_scaled(f);
  else
    draw_unscaled(f);
  plain_state();
  draw_bars(f);
}

// ---- Presenting ----------------------------------------------------------------------------

// Draws and presents only the changed rectangles of the frame just uploaded: the rest of the
// back buffer already holds it.
void present_changed_rows(const RtFrame& f) {
  plain_state();
  unscaled_projection(f);
  glEnable(GL_SCISSOR_TEST);
  for (const RowRun& run : changed_rows) {
    glScissor(run.left, window_height - run.end, run.right - run.left, run.end - run.first);
    textured_quad(0, 0, f.width, f.height, GL_NEAREST, GL_NEAREST);
  }
  glDisable(GL_SCISSOR_TEST);
  for (const RowRun& run : changed_rows)
    platform_gl_present_part(run.left, window_height - run.end, run.right - run.left,
                             run.end - run.first);
}

// Puts the changed rectangles of the frame just uploaded straight into the window, without
// drawing them through GL; false when the window does not take its pixels that way.
bool put_changed_rows(const RtFrame& f) {
  for (const RowRun& run : changed_rows) {
    if (!platform_put_window_pixels(f.pixels, f.width, f.height, run.left, run.first, run.left,
                                    run.first, run.right - run.left, run.end - run.first))
      return false;
    canvas_behind = true;
  }
  return true;
}

// Presents frame `slot`: its changed rows straight into the window when the window takes
// them (the texture catches up later), or uploaded and drawn through GL: only the changed rows
// when the back buffer holds the previous frame, otherwise the whole frame; a forced redraw
// (after a resize or an exposure) is drawn whole and swapped, which some drivers need to see
// a new window size.
void present(int slot, const RtFrame& f, bool forced) {
  find_changes(slot, f);
  bool paused = pause_flag.load(std::memory_order_acquire) != 0;
  bool plain = partial_present && !forced && !scaled() &&
               fullscreen_mode.load(std::memory_order_relaxed) == 0;
  if (plain && canvas_valid && !changed_whole && !front_stale && !paused) {
    if (changed_rows.empty() || put_changed_rows(f)) {
      hold_without_upload(slot);
      return;
    }
    upload_changes(slot, f);
    if (!canvas_behind) {
      present_changed_rows(f);
      return;
    }
  } else {
    upload_changes(slot, f);
  }
  draw_frame(f);
  canvas_behind = false;
  if (paused) {
    front_stale = true;
    canvas_valid = plain;
    return;
  }
  front_stale = false;
  if (plain) {
    platform_gl_present_part(0, 0, window_width, window_height);
    canvas_valid = true;
  } else {
    glutSwapBuffers();
    canvas_valid = false;
  }
}

// ---- Window size and full screen -----------------------------------------------------------

// User-resizable windows keep the frame's aspect; true when it asked for a new size.
bool resize_to_aspect() {
  int w, h;
  if (!user_resize_rule(window_width, window_height, previous_width, previous_height,
                        frame_aspect, &kept_aspect, &w, &h))
    return false;
  resizing = 1;
  glutReshapeWindow(w, h);
  glutPostRedisplay();
  return true;
}

void register_callbacks();
void on_window_key(WindowKey key, bool down);
void on_raw_move(int dx, int dy);
void on_locks(LockStates locks);

bool enter_game_mode(int w, int h) {
  char mode[64];
  std::snprintf(mode, sizeof mode, "%dx%d:32", w, h);
  glutGameModeString(mode);
  if (!glutGameModeGet(GLUT_GAME_MODE_POSSIBLE)) return false;
  if (fullscreen_mode.load(std::memory_order_relaxed) == 0) saved_window = glutGetWindow();
  glutEnterGameMode();
  forget_texture();
  platform_pointer_follow_gl_window();
  output_width = w;
  output_height = h;
  register_callbacks();
  return true;
}

// Returns true when the switch entered or left full screen (nothing is drawn this time).
bool fullscreen_switch(const RtFrame& f) {
  int request = fullscreen_request.load(std::memory_order_acquire);
  if (request == 0) {
    glutLeaveGameMode();
    forget_texture();
    if (saved_window) glutSetWindow(saved_window);
    platform_pointer_follow_gl_window();
    register_callbacks();
    fullscreen_mode.store(0, std::memory_order_relaxed);
    fullscreen_scale = 0;
    fullscreen_request.store(-1, std::memory_order_release);
    return true;
  }
  if (enter_game_mode(f.width, f.height)) {
    fullscreen_scale = 0;
  } else if (enter_game_mode(glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT))) {
    fullscreen_scale = request;
  } else {
    fullscreen_mode.store(0, std::memory_order_relaxed);
    fullscreen_request.store(-1, std::memory_order_release);
    return false;
  }
  fullscreen_mode.store(request, std::memory_order_relaxed);
  fullscreen_request.store(-1, std::memory_order_release);
  return true;
}

// ---- Display, reshape and exposure callbacks -----------------------------------------------

// The ring slot of the newest frame; 0 while the ring holds none.
int newest_slot() {
  if (ring_oldest.load(std::memory_order_acquire) == 0) return 0;
  int newest = ring_newest.load(std::memory_order_acquire);
  return newest >= 1 && newest < FRAME_RING_SLOTS ? newest : 0;
}

// Frame `slot` marked shown and presented; the frames it supersedes are released.
void show_frame(int slot, RtFrame& f, bool forced) {
  f.shown.store(1, std::memory_order_release);
  present(slot, f, forced);
  release_superseded();
}

void on_display() {
  library_work = true;  // whatever it asks of the library is done in the next pass
  if (window_gone) return;
  int newest = newest_slot();
  if (newest == 0) return;
  release_superseded();
  RtFrame& f = frame_ring[newest];
  if (!f.pixels) return;
  int request = fullscreen_request.load(std::memory_order_acquire);
  if (f.shown.load(std::memory_order_acquire) == 1 && request == -1 && redraw == 0) return;
  bool forced = redraw > 0;
  if (redraw > 0) redraw--;
  if (fullscreen_mode.load(std::memory_order_relaxed) == 0 && request == -1 && !start.fullscreen) {
    frame_aspect = float(f.width) / float(f.height);
    bool size_changed = f.width != last_frame_width || f.height != last_frame_height;
    if (size_changed) {
      last_frame_width = f.width;
      last_frame_height = f.height;
    }
    bool resized_by_rule = resize_mode.load(std::memory_order_relaxed) != 0 && resize_to_aspect();
    int want_w = f.width * start.scale, want_h = f.height * start.scale;
    if (!resized_by_rule && (want_w != window_width || want_h != window_height) &&
        (follow_frame.load(std::memory_order_relaxed) == 1 || size_changed)) {
      if (resize_mode.load(std::memory_order_relaxed) == 0) platform_fix_window_size(want_w, want_h);
      glutReshapeWindow(want_w, want_h);
      glutPostRedisplay();
      resizing = 1;
      return;
    }
  }
  if (resizing == 0 && request != -1 && fullscreen_switch(f)) return;
  show_frame(newest, f, forced);
}

// The newest frame presented at once, outside the window library's display callback, when
// it needs nothing of the library: no forced redraw, no resize or full-screen switch, the
// window the frame's size. The window's context is current on this thread throughout. False
// when the frame has to wait for the display callback.
bool present_directly() {
  if (window_gone || redraw != 0 || resizing != 0 || start.fullscreen) return false;
  if (fullscreen_mode.load(std::memory_order_relaxed) != 0 ||
      fullscreen_request.load(std::memory_order_acquire) != -1 ||
      resize_mode.load(std::memory_order_relaxed) != 0)
    return false;
  int newest = newest_slot();
  if (newest == 0) return false;
  RtFrame& f = frame_ring[newest];
  if (!f.pixels || f.shown.load(std::memory_order_acquire) == 1) return false;
  if (f.width != last_frame_width || f.height != last_frame_height ||
      f.width * start.scale != window_width || f.height * start.scale != window_height)
    return false;
  release_superseded();
  show_frame(newest, f, false);
  return true;
}

void on_reshape(int w, int h) {
  reported_width.store(w, std::memory_order_relaxed);
  reported_height.store(h, std::memory_order_relaxed);
  resize_pending.store(1, std::memory_order_release);
  previous_width = window_width;
  previous_height = window_height;
  window_width = w;
  window_height = h;
  resizing = 0;
  canvas_valid = false;
  // Draw the frame on the next two callbacks: some GL drivers pick up a new window size
  // only at a buffer swap, so the first draw after a resize may land in the old buffer.
  redraw = 2;
}

void on_exposed() {
  canvas_valid = false;
  if (redraw == 0) redraw = 1;
}

// ---- The window thread's loop --------------------------------------------------------------

// Once the process is ending, or the window is lost, the window thread has nothing left to
// do: it waits for the shutdown's exit.
[[noreturn]] void hold_until_exit() {
  for (;;) platform_sleep_ms(16);
}

void apply_title() {
  std::lock_guard<std::mutex> hold(title_lock);
  if (!title_changed) return;
  title_changed = false;
  glutSetWindowTitle(title_text);
  library_work = true;
}

void apply_visibility() {
  int request = visibility_request.exchange(-1, std::memory_order_acq_rel);
  if (request == 1) glutShowWindow();
  if (request == 0) glutHideWindow();
  if (request != -1) library_work = true;
}

// Whether a display callback now could draw: a frame not yet shown, a forced redraw or a
// full-screen request. Otherwise it would return at once, so no redisplay is posted.
bool display_has_work() {
  int newest = newest_slot();
  if (newest == 0) return false;
  return frame_ring[newest].shown.load(std::memory_order_acquire) == 0 || redraw != 0 ||
         fullscreen_request.load(std::memory_order_acquire) != -1;
}

// Between passes of the window library's event processing: the watched keys, the title,
// the visibility and a redisplay when a frame waits.
void service_window() {
  if (window_gone) return;
  platform_poll_window(on_window_key, on_exposed, on_locks);
  platform_poll_raw_motion(on_raw_move);
  apply_title();
  apply_visibility();
  if (display_has_work() && !present_directly()) {
    glutPostRedisplay();
    library_work = true;
  }
}

// The window thread's loop. It sleeps until the X server sends an event or another thread
// wakes it (a new frame, a title, visibility or full-screen request), so an idle window
// costs nothing; work that cannot be done yet (a resize the server has not confirmed, the
// second draw after a resize) is tried again every 8 ms.
[[noreturn]] void window_loop() {
  for (;;) {
    if (window_lost.load(std::memory_order_acquire)) hold_until_exit();
    service_window();
    // The library's pass only when it has something to do: events from the server, or work
    // asked of it (a redisplay, a resize, showing or hiding the window).
    if (library_work || platform_window_events_waiting()) {
      library_work = false;
      glutMainLoopEvent();
    }
    bool pending = !window_gone && display_has_work();
    platform_wait_window(pending ? 8 : 1000);
  }
}

void on_close() {
  // FreeGLUT destroys the window after this callback; with the main loop kept running the
  // display thread sees the request at its next pass.
  window_gone = true;
  closed_by_request.store(true, std::memory_order_release);
  if (input.close_request) input.close_request();
  // With no program code watching for close requests the process is ending: hold the window
  // thread here until the display thread's shutdown exits, so that FreeGLUT never gets to
  // destroy the window and run its loop on without it while the process goes down.
  if (exit_trapped.load(std::memory_order_acquire) == 0) hold_until_exit();
}

// The window is gone for good (any thread): the program ends through the normal shutdown.
// The window that FreeGLUT destroys after a close request the program watches for is not
// lost: the program was told and goes on.
void on_lost(bool destroyed) {
  if (destroyed && closed_by_request.load(std::memory_order_acquire)) return;
  window_lost.store(true, std::memory_order_release);
  if (input.window_lost) input.window_lost();
  platform_wake_window();
}

// FreeGLUT's fatal errors end the process itself with code 1; here the error is reported
// and the program ends through the normal shutdown, with the window thread held.
void on_library_error(const char* format, va_list args) {
  std::fputs("window library: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  platform_window_lost();
  hold_until_exit();
}

// ---- Keyboard and mouse callbacks ----------------------------------------------------------
// Everything the window reports about keys and the pointer goes to the key and mouse layers
// as it comes: the window library's character and special keys, the keys it does not report
// (through the platform's window watch), buttons, motion, raw movement and the wheel.

int glut_modifiers() { return glutGetModifiers() & 7; }

void on_keyboard(unsigned char k, int, int) {
  if (input.char_key) input.char_key(k, true, glut_modifiers());
}
void on_keyboard_up(unsigned char k, int, int) {
  if (input.char_key) input.char_key(k, false, glut_modifiers());
}

// Keys the window library does not report, from the platform's window watch.
void on_window_key(WindowKey key, bool down) {
  auto sink = key == WindowKey::back_tab ? input.back_tab
              : key == WindowKey::pause  ? input.pause_key
                                         : input.break_key;
  if (sink) sink(down);
}

void on_raw_move(int dx, int dy) {
  if (input.raw_motion) input.raw_motion(dx, dy);
}

void on_locks(LockStates locks) {
  if (input.lock_states) input.lock_states(locks.scroll_lock_on, locks.caps_lock_on, locks.num_lock_on);
}

void on_special(int key, int, int) {
  if (input.special_key) input.special_key(key, true);
}
void on_special_up(int key, int, int) {
  if (input.special_key) input.special_key(key, false);
}

void on_mouse(int button, int state, int x, int y) {
  auto sink = state == GLUT_DOWN ? input.button_down : input.button_up;
  if (sink) sink(button, x, y);
}

// Raw movement is listened to from the first time the pointer moves over the window.
void on_motion(int x, int y) {
  platform_raw_motion_start();
  if (input.motion) input.motion(x, y);
}

void on_wheel(int, int direction, int x, int y) {
  if (direction != 0 && input.wheel_step) input.wheel_step(direction, x, y);
}

// ---- Window set-up -------------------------------------------------------------------------

void register_callbacks() {
  glutDisplayFunc(on_display);
  glutKeyboardFunc(on_keyboard);
  glutKeyboardUpFunc(on_keyboard_up);
  glutSpecialFunc(on_special);
  glutSpecialUpFunc(on_special_up);
  glutMouseFunc(on_mouse);
  glutMotionFunc(on_motion);
  glutPassiveMotionFunc(on_motion);
  glutReshapeFunc(on_reshape);
  glutMouseWheelFunc(on_wheel);
  glutCloseFunc(on_close);
}

void wait_for_window_gate() {
  if (window_hidden.load(std::memory_order_acquire) == 0) window_allowed.store(1, std::memory_order_release);
  while (window_allowed.load(std::memory_order_acquire) == 0) platform_sleep_ms(100);
}

}  // namespace

void window_connect_input(const WindowInput& sinks) { input = sinks; }

void set_window_title(const char* title) {
  std::lock_guard<std::mutex> hold(title_lock);
  std::snprintf(title_text, sizeof title_text, "%s", title);
  title_changed = window_created.load(std::memory_order_acquire) != 0;
  if (title_changed) platform_wake_window();
}

const char* window_title() { return title_text; }

void window_show() {
  window_hidden.store(0, std::memory_order_release);
  window_allowed.store(1, std::memory_order_release);  // opens the window gate
  visibility_request.store(1, std::memory_order_release);
  platform_wake_window();
  display_wake();  // the builder drew nothing while the window was hidden
}

void window_hide() {
  window_hidden.store(1, std::memory_order_release);
  visibility_request.store(0, std::memory_order_release);
  platform_wake_window();
}

void request_fullscreen(int mode, bool smooth) {
  while (fullscreen_request.load(std::memory_order_acquire) != -1) platform_sleep_ms(1);
  wait_next_frame();
  static const int request_of_mode[4] = {1, 0, 1, 2};
  fullscreen_smooth.store(smooth ? 1 : 0, std::memory_order_relaxed);
  fullscreen_request.store(request_of_mode[mode & 3], std::memory_order_release);
  platform_wake_window();
}

int32_t resize_width() { return reported_width.load(std::memory_order_relaxed); }
int32_t resize_height() { return reported_height.load(std::memory_order_relaxed); }
bool resize_take_pending() { return resize_pending.exchange(0, std::memory_order_acq_rel) != 0; }

void window_prepare() {
  std::string problems;
  start = start_view(std::getenv("HOWL_SCALE"), std::getenv("HOWL_FULLSCREEN"), &problems);
  std::fputs(problems.c_str(), stderr);
  // A software rasteriser wakes its worker threads at every flush; a frame here is a few
  // rows of one texture, cheaper drawn on the window thread itself. A user's setting wins.
  platform_env_default("LP_NUM_THREADS", "0");
}

void window_run(int* argc, char** argv) {
  wait_for_window_gate();
  platform_watch_window_loss(on_lost);
  glutInitErrorFunc(on_library_error);
  glutInit(argc, argv);
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowSize(1024, 552);
  {
    std::lock_guard<std::mutex> hold(title_lock);
    glutCreateWindow(title_text);
    window_created.store(1, std::memory_order_release);
    title_changed = false;
  }
  platform_watch_gl_window();
  platform_pointer_follow_gl_window();
  partial_present = platform_gl_can_present_part();
  register_callbacks();
  if (start.fullscreen) glutFullScreen();
  window_loop();
}
