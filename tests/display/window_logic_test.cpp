// The window layer's rules without a window: changed-row runs of a new frame, the letterbox
// with its pointer mapping, and the rule that keeps a user-resized window at the frame's
// aspect.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/frame_ring.h"
#include "display/window.h"
#include "display/window_logic.h"

bool operator==(const RowRun& a, const RowRun& b) {
  return a.first == b.first && a.end == b.end && a.left == b.left && a.right == b.right;
}
void PrintTo(const RowRun& r, std::ostream* os) {
  *os << "rows " << r.first << ".." << r.end << " columns " << r.left << ".." << r.right;
}

namespace {

constexpr int W = 8, H = 6;

struct TestFrame {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(W * H, 0xFF000000u);
  RtFrame frame{};
  TestFrame() {
    frame.pixels = pixels.data();
    frame.width = W;
    frame.height = H;
    frame.bytes = W * H * 4;
  }
  void poke(int x, int y) { pixels[size_t(y) * W + x] ^= 0x00FFFFFFu; }
};

TEST(WindowLogic, ChangedRowsGroupIntoRunsWidenedToTheirChangedColumns) {
  TestFrame held, next;
  next.poke(2, 1);
  next.poke(5, 2);
  next.poke(0, 4);
  next.poke(7, 5);
  struct Case {
    int from, to;
    std::vector<RowRun> want;
  };
  const Case cases[] = {
      {0, H, {{1, 3, 2, 6}, {4, 6, 0, 8}}},
      {2, 4, {{2, 3, 5, 6}}},  // only the rows asked for
      {3, 4, {}},
      {0, 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<RowRun> runs;
    changed_runs(held.frame, next.frame, c.from, c.to, runs);
    EXPECT_EQ(runs, c.want) << c.from << ".." << c.to;
  }
  std::vector<RowRun> runs;
  changed_runs(held.frame, held.frame, 0, H, runs);
  EXPECT_TRUE(runs.empty());
}

TEST(WindowLogic, OnlyTheBuildersBandIsComparedWhenBuiltOverTheHeldFrame) {
  struct Case {
    int base, first, end, want_from, want_to;
  };
  const Case cases[] = {
      {3, 2, 4, 2, 4},  {3, 2, 99, 2, H}, {3, -4, 2, 0, 2},
      {3, 5, 2, 5, 5},  // an empty band
      {7, 2, 4, 0, H},  // built over another frame: every row
      {0, 2, 4, 0, H},
  };
  for (const Case& c : cases) {
    TestFrame next;
    next.frame.base = c.base;
    next.frame.changed_first = c.first;
    next.frame.changed_end = c.end;
    int from = -1, to = -1;
    candidate_rows(next.frame, 3, &from, &to);
    EXPECT_EQ(from, c.want_from) << c.base << " " << c.first << ".." << c.end;
    EXPECT_EQ(to, c.want_to) << c.base << " " << c.first << ".." << c.end;
  }
}

TEST(WindowLogic, LetterboxAndPointerMapping) {
  struct Case {
    int fw, fh, ow, oh;
    bool keep;
    Letterbox want;
  };
  const Case cases[] = {
      // Wider screen: bars left and right.
      {640, 400, 1920, 1080, true,
       {true, 96, 0, 1824, 1080, {-96, 0, 640.0f / 1728, 400.0f / 1080, 1727, 1079}}},
      // Narrower screen: bars at the top and bottom.
      {800, 400, 1000, 800, true, {true, 0, 150, 1000, 650, {0, -150, 0.8f, 0.8f, 999, 499}}},
      // Same aspect, or stretched: the whole output.
      {640, 400, 1280, 800, true, {false, 0, 0, 1280, 800, {0, 0, 0.5f, 0.5f, 1279, 799}}},
      {640, 400, 1920, 1080, false,
       {false, 0, 0, 1920, 1080, {0, 0, 640.0f / 1920, 400.0f / 1080, 1919, 1079}}},
  };
  for (const Case& c : cases) {
    Letterbox b = letterbox(c.fw, c.fh, c.ow, c.oh, c.keep);
    SCOPED_TRACE(testing::Message() << c.fw << "x" << c.fh << " in " << c.ow << "x" << c.oh);
    EXPECT_EQ(b.bars, c.want.bars);
    EXPECT_EQ(b.x0, c.want.x0);
    EXPECT_EQ(b.y0, c.want.y0);
    EXPECT_EQ(b.x1, c.want.x1);
    EXPECT_EQ(b.y1, c.want.y1);
    EXPECT_EQ(b.mapping.offset_x, c.want.mapping.offset_x);
    EXPECT_EQ(b.mapping.offset_y, c.want.mapping.offset_y);
    EXPECT_FLOAT_EQ(b.mapping.scale_x, c.want.mapping.scale_x);
    EXPECT_FLOAT_EQ(b.mapping.scale_y, c.want.mapping.scale_y);
    EXPECT_EQ(b.mapping.max_x, c.want.mapping.max_x);
    EXPECT_EQ(b.mapping.max_y, c.want.mapping.max_y);
  }
  MappingValues m = unscaled_mapping(640, 480);
  EXPECT_EQ(m.max_x, 639);
  EXPECT_EQ(m.max_y, 479);
  EXPECT_EQ(m.scale_x, 1.0f);
}

TEST(WindowLogic, PointerPositionsTakeThePixelCentreCutTowardZeroAndClamped) {
  struct Case {
    int32_t window, offset;
    float scale;
    int32_t max, want;
  };
  const Case cases[] = {
      {100, 0, 1.0f, 639, 100}, {5, -2, 1.5f, 639, 5},  // 3.5 * 1.5 = 5.25 cut to 5
      {4, 0, 0.4f, 639, 1},                              // 4.5 * 0.4 = 1.8 cut to 1
      {10, -96, 1.0f, 639, 0},                           // left of the picture
      {2000, 0, 0.5f, 639, 639},                         // right of it
      {-1, 0, 0.5f, 639, 0},                             // -0.25 cut toward zero
  };
  for (const Case& c : cases)
    EXPECT_EQ(pointer_axis(c.window, c.offset, c.scale, c.max), c.want)
        << c.window << " + " << c.offset << " * " << c.scale;
  pointer_mapping.offset_x = -96;
  pointer_mapping.offset_y = 0;
  pointer_mapping.scale_x = 0.5f;
  pointer_mapping.scale_y = 2.0f;
  pointer_mapping.max_x = 319;
  pointer_mapping.max_y = 199;
  int32_t x = -1, y = -1;
  pointer_to_frame(200, 150, &x, &y);
  EXPECT_EQ(x, 52);
  EXPECT_EQ(y, 199);
}

// The pointer over a scaled picture names the frame pixel drawn under it: the one whose
// rectangle in the window holds the window pixel's centre (GL's nearest texel), for whole
// scales (HOWL_SCALE) and for letterboxed full screens of odd sizes.
TEST(WindowLogic, ScaledPicturesMapBackToThePixelUnderThePointer) {
  for (int n = 1; n <= 8; n++) {
    Letterbox b = letterbox(640, 480, 640 * n, 480 * n, false);
    for (int x = 0; x < 640 * n; x++)
      ASSERT_EQ(pointer_axis(x, b.mapping.offset_x, b.mapping.scale_x, b.mapping.max_x), x / n)
          << "scale " << n << " x " << x;
    for (int y = 0; y < 480 * n; y++)
      ASSERT_EQ(pointer_axis(y, b.mapping.offset_y, b.mapping.scale_y, b.mapping.max_y), y / n)
          << "scale " << n << " y " << y;
  }
  struct Case {
    int fw, fh, ow, oh;
  };
  const Case cases[] = {{640, 480, 1366, 768}, {640, 480, 1920, 1080}, {640, 400, 1280, 1024},
                        {320, 200, 1000, 800}, {640, 480, 1024, 600}, {720, 400, 1280, 1024}};
  for (const Case& c : cases) {
    Letterbox b = letterbox(c.fw, c.fh, c.ow, c.oh, true);
    // One axis: image of `frame` pixels on window pixels [start, start + size).
    auto check = [&](int frame, int start, int size, int32_t offset, float scale, int32_t max,
                     const char* axis) {
      for (int x = start; x < start + size; x++) {
        int32_t p = pointer_axis(x, offset, scale, max);
        // The centre x + 0.5 lies in pixel p's span [start + p * size / frame, ...): in
        // whole numbers, 2 * p * size <= frame * (2 * (x - start) + 1) < 2 * (p + 1) * size.
        int64_t centre = int64_t(frame) * (2 * (x - start) + 1);
        if (centre % (2 * size) == 0) continue;  // exactly on a pixel edge: either side will do
        ASSERT_TRUE(2LL * p * size <= centre && centre < 2LL * (p + 1) * size)
            << c.fw << "x" << c.fh << " in " << c.ow << "x" << c.oh << " " << axis << " " << x
            << " gives " << p;
      }
    };
    check(c.fw, b.x0, b.x1 - b.x0, b.mapping.offset_x, b.mapping.scale_x, b.mapping.max_x, "x");
    check(c.fh, b.y0, b.y1 - b.y0, b.mapping.offset_y, b.mapping.scale_y, b.mapping.max_y, "y");
  }
}

TEST(WindowLogic, StartViewReadsScaleAndFullScreenAndRefusesOtherValues) {
  struct Case {
    const char *scale, *fullscreen;
    int want_scale;
    bool want_fullscreen, bad_scale, bad_fullscreen;  // each bad one gets its message line
  };
  const Case cases[] = {
      {nullptr, nullptr, 1, false, false, false}, {"", "", 1, false, false, false},
      {"1", "0", 1, false, false, false},         {"2", nullptr, 2, false, false, false},
      {"8", nullptr, 8, false, false, false},     {"03", nullptr, 3, false, false, false},
      {nullptr, "1", 1, true, false, false},      {"3", "1", 3, true, false, false},
      {"0", nullptr, 1, false, true, false},      {"9", nullptr, 1, false, true, false},
      {"-2", nullptr, 1, false, true, false},     {"1.5", nullptr, 1, false, true, false},
      {"2x", nullptr, 1, false, true, false},     {" 2", nullptr, 1, false, true, false},
      {nullptr, "2", 1, false, false, true},      {"big", "yes", 1, false, true, true},
  };
  for (const Case& c : cases) {
    std::string problems;
    StartView v = start_view(c.scale, c.fullscreen, &problems);
    SCOPED_TRACE(testing::Message() << "HOWL_SCALE=" << (c.scale ? c.scale : "(unset)")
                                    << " HOWL_FULLSCREEN="
                                    << (c.fullscreen ? c.fullscreen : "(unset)"));
    EXPECT_EQ(v.scale, c.want_scale);
    EXPECT_EQ(v.fullscreen, c.want_fullscreen);
    EXPECT_EQ(std::count(problems.begin(), problems.end(), '\n'), c.bad_scale + c.bad_fullscreen)
        << problems;
    EXPECT_EQ(problems.find("HOWL_SCALE") != std::string::npos, c.bad_scale) << problems;
    EXPECT_EQ(problems.find("HOWL_FULLSCREEN") != std::string::npos, c.bad_fullscreen) << problems;
  }
}

TEST(WindowLogic, UserResizeKeepsTheFramesAspect) {
  struct Case {
    int w, h, prev_w, prev_h;
    float kept;
    bool asks;
    int want_w, want_h;
  };
  const Case cases[] = {
      {800, 400, 640, 400, 1.6f, true, 800, 500},  // width changed: it leads
      {640, 500, 640, 400, 1.6f, true, 800, 500},  // height changed: it leads
      {700, 300, 640, 400, 1.6f, true, 480, 300},  // both: the larger change leads
      {900, 420, 640, 400, 1.6f, true, 900, 562},
      {800, 500, 640, 400, 1.6f, false, 0, 0},     // already the frame's aspect
      {800, 400, 640, 400, 2.0f, false, 0, 0},     // the aspect last asked for
  };
  for (const Case& c : cases) {
    float kept = c.kept;
    int w = 0, h = 0;
    bool asks = user_resize_rule(c.w, c.h, c.prev_w, c.prev_h, 1.6f, &kept, &w, &h);
    SCOPED_TRACE(testing::Message() << c.prev_w << "x" << c.prev_h << " -> " << c.w << "x" << c.h);
    EXPECT_EQ(asks, c.asks);
    if (!c.asks) continue;
    EXPECT_EQ(w, c.want_w);
    EXPECT_EQ(h, c.want_h);
    EXPECT_FLOAT_EQ(kept, float(c.want_w) / float(c.want_h));
  }
}

}  // namespace
