// Shared set-up of the drawing suites: a fresh runtime with a pixel page, readers of the
// write page's pixels, and the pending error taken and cleared.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/errors.h"
#include "frame/flags.h"
#include "graphics/graphics.h"
#include "run/program.h"
#include "screen/screen.h"
#include "strings/strings.h"
#include "support/fake_platform.h"
#include "support/take_error.h"

class PixelTest : public ::testing::Test {
 public:
  void SetUp() override { fresh(); }
  // The whole runtime back to start-up (a table of cases starts each case from here).
  static void fresh() {
    runtime_reset();
  }
  void TearDown() override { flags_reset(); }

  static void screen(int mode) {
    fresh();
    SCREEN(mode, 0, 0, 0, 0, SCREEN_MODE);
    ASSERT_EQ(take_error(), 0);
  }
  // A 32-bit image of the given size, made the write and read page, filled with colour.
  static void page32(int32_t w, int32_t h, uint32_t fill = 0xFF000000u) {
    int32_t handle = image_create(w, h, 32, IMAGE_MODE_GIVEN);
    ASSERT_LT(handle, 0);
    select_dest(handle);
    select_source(handle);
    write_page->blend_off = 1;
    box_fill(0, 0, w - 1, h - 1, fill);
    write_page->blend_off = 0;
    ASSERT_EQ(take_error(), 0);
  }
  static uint32_t pix(int32_t x, int32_t y) {
    const RtImage* im = write_page;
    size_t i = size_t(y) * im->width + size_t(x);
    if (im->bytes_per_pixel == 1) return im->pixels[i];
    return reinterpret_cast<const uint32_t*>(im->pixels)[i];
  }
  // The write page's pixels as one vector of 32-bit values.
  static std::vector<uint32_t> page_pixels() {
    const RtImage* im = write_page;
    std::vector<uint32_t> v(size_t(im->width) * im->height);
    for (int32_t y = 0; y < im->height; ++y)
      for (int32_t x = 0; x < im->width; ++x) v[size_t(y) * im->width + x] = pix(x, y);
    return v;
  }
  // The pixels that are not 0 (1-byte) or 0xFF000000 (32-bit), as "x,y" strings in page
  // order; small drawings compare against such lists.
  static std::vector<std::string> lit() {
    std::vector<std::string> out;
    const RtImage* im = write_page;
    uint32_t blank = im->bytes_per_pixel == 1 ? 0 : 0xFF000000u;
    for (int32_t y = 0; y < im->height; ++y)
      for (int32_t x = 0; x < im->width; ++x)
        if (pix(x, y) != blank) out.push_back(std::to_string(x) + "," + std::to_string(y));
    return out;
  }
};
