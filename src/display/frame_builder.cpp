// The frame builder: decides whether the display page changed and, if so, composes it into
// the next slot of the frame ring. Also the palette and 32-bit page kinds and the mono
// blink table of SCREEN 10.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "display/builder.h"
#include "display/display.h"
#include "display/frame_ring.h"
#include "frame/clock.h"
#include "frame/flags.h"
#include "platform/platform_threads.h"
#include "screen/screen.h"

std::atomic<int32_t> cache_valid{0};
uint32_t mono_blink_table[2][9];

namespace {

constexpr uint32_t GREY = 0x808080, WHITE = 0xFFFFFF;

// Palette-page caches.
std::vector<uint8_t> pixel_cache;
uint32_t graphics_palette_cache[256];

// Answers SCREEN's request to stop: it may now free and rebuild the pages.
void answer_handshake() {
  int32_t one = 1;
  if (display_handshake.compare_exchange_strong(one, 2, std::memory_order_acq_rel))
    platform_sleep_ms(0);
}

void end_step() {
  answer_handshake();
  int32_t switching = -1;
  display_mode.compare_exchange_strong(switching, 0, std::memory_order_acq_rel);
  frame_done.store(1, std::memory_order_release);
}

// Frame size of the page in pixels; false when it cannot be shown (no font, no memory,
// a size beyond what a frame can hold).
bool frame_size(const RtImage* page, int32_t& w, int32_t& h) {
  int64_t fw = 1, fh = 1;
  if (image_load(page->mode) == 0) {
    TextFont f;
    if (!text_font(image_load(page->font), f)) return false;
    fw = f.width;
    fh = f.height;
  }
  int64_t ww = int64_t(image_load(page->width)) * fw;
  int64_t hh = int64_t(image_load(page->height)) * fh;
  if (ww < 1 || hh < 1 || ww * hh > INT32_MAX / 4) return false;
  w = int32_t(ww);
  h = int32_t(hh);
  return true;
}

// Makes frame `f` equal to frame `prev` outside its own rows [first, end). Its memory may
// still hold the older frame `held`: then only the rows changed since that one are copied,
// found from the bands of the frames built over it in turn up to `prev`.
void copy_unchanged_rows(RtFrame* f, int held, int prev, int32_t first, int32_t end) {
  int32_t h = f->height;
  int32_t lo = 0, hi = h;
  if (held != 0) {
    lo = h;
    hi = 0;
    int s = prev;
    for (int steps = 0; s != held; steps++) {
      const RtFrame& step = frame_ring[s];
      if (step.base == 0 || steps >= FRAME_RING_SLOTS) {
        lo = 0;
        hi = h;
        break;
      }
      lo = std::min(lo, step.changed_first);
      hi = std::max(hi, step.changed_end);
      s = step.base;
    }
  }
  const uint32_t* from = frame_ring[prev].pixels;
  size_t row = size_t(f->width);
  auto copy_rows = [&](int32_t a, int32_t b) {  // rows [a, b) from the previous frame
    if (a < b) std::memcpy(f->pixels + a * row, from + a * row, size_t(b - a) * row * 4);
  };
  copy_rows(lo, std::min(hi, first));
  copy_rows(std::max(lo, end), hi);
}

}  // namespace

void display_init() {
  static const uint32_t row0[9] = {0, 0, 0, GREY, GREY, GREY, WHITE, WHITE, WHITE};
  static const uint32_t row1[9] = {0, GREY, WHITE, 0, GREY, WHITE, 0, GREY, WHITE};
  std::memcpy(mono_blink_table[0], row0, sizeof row0);
  std::memcpy(mono_blink_table[1], row1, sizeof row1);
  cache_valid.store(0, std::memory_order_relaxed);
  pixel_cache.clear();
}

void display_reset() {
  for (auto& f : frame_ring) std::free(f.pixels);
  frame_ring_reset();
  display_init();
  text_caches_reset();
  display_mode.store(1);
  display_handshake.store(0);
  display_pause.store(0);
  surfaces_changed.store(0);
  display_suspend.store(0);
  frame_done.store(0);
  frame_counter.store(0);
  retrace_latch.store(0);
  in_retrace.store(0);
}

// The mode of the page the last frame step looked at, -1 when it looked at none. Kept on
// the thread that builds: outside a frame step the page may be freed by SCREEN.
thread_local int32_t built_mode = -1;

int32_t last_built_mode() { return built_mode; }

bool build_frame() {
  answer_handshake();
  built_mode = -1;
  if (window_hidden.load(std::memory_order_acquire) != 0) {
    end_step();  // also ends a switch to manual mode, so display_now cannot hang
    return true;
  }
  const RtImage* page = display_page();
  int32_t w = 0, h = 0;
  if (display_handshake.load(std::memory_order_acquire) != 0 || !page ||
      !image_load(page->valid) || !image_load(page->pixels) || !frame_size(page, w, h)) {
    end_step();
    return true;  // SCREEN's end, or the next page shown, wakes the display thread
  }
  built_mode = image_load(page->mode);
  ring_housekeeping();
  if (ring_full()) {
    end_step();  // skip this frame; the window layer releases frames meanwhile
    return false;
  }
  // SCREEN or WIDTH changed the surfaces since the last run: the caches match nothing.
  if (surfaces_changed.exchange(0, std::memory_order_acq_rel) != 0)
    cache_valid.store(0, std::memory_order_relaxed);
  RtFrame* frame;
  if (image_load(page->mode) == 0) {
    frame = build_text_frame(page, w, h);
  } else if (image_load(page->bits_per_pixel) == 32) {
    frame = build_direct_frame(page, w, h);
  } else {
    frame = build_palette_frame(page, w, h);
  }
  if (frame) ring_publish(frame);
  end_step();
  // Nothing changed, unless the caches were dropped for want of a slot.
  return !frame && cache_valid.load(std::memory_order_relaxed) != 0;
}

RtFrame* build_direct_frame(const RtImage* page, int32_t w, int32_t h) {
  if (image_load(page->bytes_per_pixel) != 4) return nullptr;
  RtFrame* f = ring_take_slot(w, h);
  if (!f) return nullptr;
  surface_read(reinterpret_cast<uint8_t*>(f->pixels), image_load(page->pixels),
               size_t(f->bytes));
  return f;
}

RtFrame* build_palette_frame(const RtImage* page, int32_t w, int32_t h) {
  int bpp = image_load(page->bits_per_pixel);
  const uint32_t* page_palette = image_load(page->palette);
  if (bpp < 1 || bpp > 8 || image_load(page->bytes_per_pixel) != 1 || !page_palette)
    return nullptr;
  size_t k = size_t(1) << bpp;
  uint32_t palette[256];
  surface_read(reinterpret_cast<uint8_t*>(palette),
               reinterpret_cast<const uint8_t*>(page_palette), k * 4);
  if (image_load(page->mode) == 10) {
    // Attributes 0-3 show the two colours of their colour number in turn, 512 ms each.
    int p = (ms_tick() >> 9) & 1;
    for (size_t i = 0; i < 4; i++) {
      uint32_t number = image_load(page_palette[i + 4]);
      if (number <= 8) palette[i] = mono_blink_table[p][number];
    }
  }

  size_t n = size_t(w) * size_t(h);
  const uint8_t* pixels = image_load(page->pixels);
  bool whole = cache_valid.load(std::memory_order_relaxed) == 0;
  if (pixel_cache.size() != n) {
    pixel_cache.assign(n, 0);
    whole = true;
  }
  if (!whole) whole = std::memcmp(palette, graphics_palette_cache, k * 4) != 0;

  // The rows that changed: [first, end) from the first and the last differing row.
  size_t row = size_t(w);
  int32_t first = 0, end = h;
  if (!whole) {
    // Most runs find nothing changed: one comparison of the whole page tells.
    if (surface_equal(pixels, pixel_cache.data(), n)) return nullptr;
    while (first < h &&
           surface_equal(pixels + first * row, pixel_cache.data() + first * row, row))
      first++;
    if (first == h) return nullptr;  // changed back meanwhile
    while (end > first &&
           surface_equal(pixels + (end - 1) * row, pixel_cache.data() + (end - 1) * row, row))
      end--;
  }
  // Drawing over the previous frame needs one of this size.
  int newest = ring_newest.load(std::memory_order_relaxed);
  const RtFrame& prev = frame_ring[newest];
  if (newest == 0 || !prev.pixels || prev.width != w || prev.height != h) {
    whole = true;
    first = 0;
    end = h;
  }

  int held = 0;
  RtFrame* f = ring_take_slot(w, h, &held);
  if (!f) {
    cache_valid.store(0, std::memory_order_relaxed);  // caches no longer match any frame
    return nullptr;
  }
  std::memcpy(graphics_palette_cache, palette, k * 4);
  if (!whole) {
    // Unchanged rows come from the previous frame; only the changed band is expanded.
    copy_unchanged_rows(f, held, newest, first, end);
    f->base = newest;
    f->changed_first = first;
    f->changed_end = end;
  }
  (k <= 16 ? shared_expand16 : shared_expand)(pixels + first * row,
                                              pixel_cache.data() + first * row,
                                              f->pixels + first * row, graphics_palette_cache,
                                              size_t(end - first) * row);
  return f;
}
