// The window layer's platform-free rules: changed-row runs, letterbox and pointer mapping,
// and the user-resize rule.
#include "display/window_logic.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "display/frame_ring.h"
#include "display/window.h"

namespace {

// Compares row y of both frames as width × 4 bytes, one 32-bit pixel each, using `a`'s width for
// both, so the two frames must share a size.
bool same_row(const RtFrame& a, const RtFrame& b, int y) {
  size_t w = size_t(a.width);
  return std::memcmp(a.pixels + size_t(y) * w, b.pixels + size_t(y) * w, w * 4) == 0;
}

// Widens [left, right) to the columns in which row y of the two frames differ.
void widen_to_changes(const RtFrame& a, const RtFrame& b, int y, int& left, int& right) {
  const uint32_t* p = a.pixels + size_t(y) * size_t(a.width);
  const uint32_t* q = b.pixels + size_t(y) * size_t(a.width);
  // Scans only up to the current `left`, so `left` can only shrink: it ends at the first differing
  // column or stays where it was.
  int x = 0;
  while (x < left && p[x] == q[x]) x++;
  left = x;
  x = a.width;
  while (x > right && p[x - 1] == q[x - 1]) x--;
  right = x;
}

}  // namespace

void candidate_rows(const RtFrame& next, int held_slot, int* from, int* to) {
  *from = 0;
  *to = next.height;
  // The band is trusted only when `next` was built over the held frame; it is then clamped into
  // 0..height with from <= to. Example: height 10, band 12..20 gives from 10 and to 10, so no rows
  // are checked.
  if (next.base == held_slot) {
    *from = std::max(0, std::min(next.changed_first, next.height));
    *to = std::max(*from, std::min(next.changed_end, next.height));
  }
}

void changed_runs(const RtFrame& held, const RtFrame& next, int from, int to,
                  std::vector<RowRun>& runs) {
  // `y` advances inside the body: one step per identical row, or past a whole run.
  for (int y = from; y < to;) {
    if (same_row(held, next, y)) {
      y++;
      continue;
    }
    // The run starts with the empty column range [width, 0), so the first widening sets it to that
    // row's changed columns.
    RowRun run{y, y, next.width, 0};
    // Stops at the first identical row or at `to`; the outer loop then tests that identical row
    // again and steps past it.
    while (y < to && !same_row(held, next, y))
      widen_to_changes(held, next, y++, run.left, run.right);
    run.end = y;
    runs.push_back(run);
  }
}

int32_t pointer_axis(int32_t window, int32_t offset, float scale, int32_t max) {
  // Truncation toward zero followed by the clamps gives the header's rule. Example: window 5,
  // offset 0, scale 0.5 (two window pixels per frame pixel) gives 5.5 × 0.5 = 2.75, cut to 2,
  // which equals 5 / 2.
  int32_t p = int32_t((double(window + offset) + 0.5) * double(scale));
  if (p < 0) p = 0;
  if (p > max) p = max;
  return p;
}

void pointer_to_frame(int32_t window_x, int32_t window_y, int32_t* frame_x, int32_t* frame_y) {
  const PointerMapping& m = pointer_mapping;
  *frame_x = pointer_axis(window_x, m.offset_x.load(std::memory_order_relaxed),
                          m.scale_x.load(std::memory_order_relaxed),
                          m.max_x.load(std::memory_order_relaxed));
  *frame_y = pointer_axis(window_y, m.offset_y.load(std::memory_order_relaxed),
                          m.scale_y.load(std::memory_order_relaxed),
                          m.max_y.load(std::memory_order_relaxed));
}

MappingValues unscaled_mapping(int frame_w, int frame_h) {
  return MappingValues{0, 0, 1.0f, 1.0f, frame_w - 1, frame_h - 1};
}

Letterbox letterbox(int frame_w, int frame_h, int ow, int oh, bool keep_aspect) {
  // Without bars, each axis is stretched independently across the whole output.
  Letterbox box{false, 0, 0, ow, oh,
                {0, 0, float(frame_w) / float(ow), float(frame_h) / float(oh), ow - 1, oh - 1}};
  if (!keep_aspect) return box;
  float screen_aspect = float(ow) / float(oh);
  float image_aspect = float(frame_w) / float(frame_h);
  // Exact float equality: only identical aspects skip the bars.
  if (screen_aspect == image_aspect) return box;
  box.bars = true;
  // The output is wider than the frame, so the bars go left and right. Example: frame 320x200
  // (aspect 1.6) on 1920x1080 gives w 1728, x0 96 and x1 1824; offset -96 makes window x 96 map to
  // frame x 0.
  if (screen_aspect > image_aspect) {
    int w = int(float(oh) * image_aspect);
    box.x0 = ow / 2 - w / 2;
    box.x1 = box.x0 + w;
    box.mapping.offset_x = -box.x0;
    box.mapping.scale_x = float(frame_w) / float(w);
    box.mapping.max_x = w - 1;
  } else {
    int h = int(float(ow) / image_aspect);
    box.y0 = oh / 2 - h / 2;
    box.y1 = box.y0 + h;
    box.mapping.offset_y = -box.y0;
    box.mapping.scale_y = float(frame_h) / float(h);
    box.mapping.max_y = h - 1;
  }
  return box;
}

bool user_resize_rule(int window_w, int window_h, int previous_w, int previous_h,
                      float frame_aspect, float* kept_aspect, int* ask_w, int* ask_h) {
  float window_aspect = float(window_w) / float(window_h);
  // Matching the kept aspect means the window now has the size last asked for, so no new request
  // is made and resizing does not loop.
  if (window_aspect == *kept_aspect || window_aspect == frame_aspect) return false;
  bool width_leads;
  // Only the height changed: height leads. Height unchanged (including neither side changed):
  // width leads. Both changed: the larger absolute change leads, and a tie goes to height.
  if (previous_w == window_w && previous_h != window_h)
    width_leads = false;
  else if (previous_h == window_h)
    width_leads = true;
  else
    width_leads = std::abs(previous_h - window_h) < std::abs(previous_w - window_w);
  // Example: frame aspect 1.6, previous size 640x400, now 700x410. The width changed by 60 and the
  // height by 10, so width leads and the request is 700x437 (437.5 cut).
  if (width_leads) {
    *ask_w = window_w;
    *ask_h = int(float(window_w) / frame_aspect);
  } else {
    *ask_h = window_h;
    *ask_w = int(float(window_h) * frame_aspect);
  }
  *kept_aspect = float(*ask_w) / float(*ask_h);
  return true;
}

StartView start_view(const char* scale, const char* fullscreen, std::string* problems) {
  StartView view{1, false};
  if (scale && *scale) {
    // At most two characters, all digits. "08" passes and gives 8, while "008", "+3" and " 3"
    // fail.
    bool digits = std::strlen(scale) <= 2 && std::all_of(scale, scale + std::strlen(scale),
                                                          [](char c) { return c >= '0' && c <= '9'; });
    int n = digits ? std::atoi(scale) : 0;
    // 0, 9 or anything non-numeric leaves the scale at 1 and appends the message.
    if (n >= 1 && n <= 8)
      view.scale = n;
    else
      *problems += "HOWL_SCALE=\"" + std::string(scale) +
                   "\" is not a whole number from 1 to 8: the window keeps the frame's size\n";
  }
  if (fullscreen && *fullscreen) {
    // Only "1" turns full screen on; "0" is accepted silently; any other value adds a message.
    if (std::strcmp(fullscreen, "1") == 0)
      view.fullscreen = true;
    else if (std::strcmp(fullscreen, "0") != 0)
      *problems += "HOWL_FULLSCREEN=\"" + std::string(fullscreen) +
                   "\" is neither 1 nor 0: the window is not full screen\n";
  }
  return view;
}
