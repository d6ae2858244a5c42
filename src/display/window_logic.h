// The window layer's platform-free rules (display folder only): which rows of a new frame
// changed, the letterbox and the pointer mapping of a scaled picture, and the rule that keeps
// a user-resized window at the frame's aspect. No window library or GL here: these run and
// are tested headless.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct RtFrame;  // display/frame_ring.h

// ---- Changed rows ---------------------------------------------------------------------------

// A run of changed rows [first, end), changed between columns [left, right).
struct RowRun {
  int first, end, left, right;
};

// The rows of `next` that can differ from the frame held in slot `held_slot` (same size):
// the builder's band when `next` was built over that frame, otherwise every row. from <= to.
void candidate_rows(const RtFrame& next, int held_slot, int* from, int* to);

// Appends to `runs` the runs of consecutive rows in [from, to) in which `next` differs from
// `held` (two frames of the same size), each widened from the leftmost to the rightmost
// column that changed in any of its rows.
void changed_runs(const RtFrame& held, const RtFrame& next, int from, int to,
                  std::vector<RowRun>& runs);

// ---- Scaling, letterbox and pointer mapping -------------------------------------------------

// Window coordinates to frame pixels, per axis: the frame pixel drawn at the centre of the
// window pixel, frame = (window + offset + 0.5) * scale cut toward zero, then clamped to
// 0..max. (GL's nearest-texel rule picks the same pixel, so a scaled picture maps back
// exactly; at one frame pixel per window pixel, or n window pixels, this is window / n.)
struct MappingValues {
  int32_t offset_x, offset_y;
  float scale_x, scale_y;
  int32_t max_x, max_y;
};
int32_t pointer_axis(int32_t window, int32_t offset, float scale, int32_t max);

// The mapping of an unscaled window: one frame pixel per window pixel.
MappingValues unscaled_mapping(int frame_w, int frame_h);

// Where a frame goes in an output of ow x oh pixels: the whole output, or with `keep_aspect`
// the centred rectangle (x0, y0)-(x1, y1) of the frame's aspect with black bars beside it.
struct Letterbox {
  bool bars;
  int x0, y0, x1, y1;
  MappingValues mapping;
};
Letterbox letterbox(int frame_w, int frame_h, int ow, int oh, bool keep_aspect);

// ---- The view asked for at start-up ---------------------------------------------------------

// HOWL_SCALE (a whole number 1-8: the window that many times the frame's size, drawn
// through the scaled path) and HOWL_FULLSCREEN (1: full screen, the picture letterboxed;
// 0 or empty: not), each nullptr when unset. A value that is not valid gives its default
// and a one-line message appended to *problems. Full screen makes the scale moot.
struct StartView {
  int scale;
  bool fullscreen;
};
StartView start_view(const char* scale, const char* fullscreen, std::string* problems);

// ---- Resizing by the user -------------------------------------------------------------------

// A user-resizable window keeps the frame's aspect. Given the window size now and before the
// last reshape, returns true with the size to ask for when the window's aspect is neither
// the frame's nor the one last asked for; that aspect becomes *kept_aspect. The side the
// user changed (the larger change when both did) leads.
bool user_resize_rule(int window_w, int window_h, int previous_w, int previous_h,
                      float frame_aspect, float* kept_aspect, int* ask_w, int* ask_h);
