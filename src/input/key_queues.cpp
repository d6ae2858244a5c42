// The three key queues: the keyboard buffer in the BIOS data area of low memory, the
// key-hit ring and the scan-code queue; and the arrival signal that lets pollers sleep.
//
// The keyboard buffer and the key-hit ring are single-producer single-consumer: the
// producer (under key_lock) writes the entry, then publishes the write index with release;
// the consumer (program thread) reads the entry after an acquire load of the write index,
// then publishes its read index with release. A full key-hit ring makes the producer
// advance the read index itself, so the consumer claims an entry with a compare-exchange.
#include <chrono>
#include <condition_variable>

#include "frame/errors.h"
#include "frame/flags.h"
#include "input/key_internal.h"
#include "input/keyboard.h"
#include "platform/platform_threads.h"

namespace keys {

std::mutex key_lock;

namespace {

constexpr uint32_t RING_SIZE = 8192;
std::atomic<int32_t> hit_ring[RING_SIZE];
std::atomic<uint32_t> hit_write{0};
std::atomic<uint32_t> hit_read{0};

uint8_t scan_queue[256];
int scan_count = 0;

// When the program last took from the key-hit ring and the scan-code queue (ms_tick;
// program thread only). A queue counts as read for READER_WINDOW_MS after a take.
constexpr int64_t NEVER = INT64_MIN / 2;
constexpr int64_t READER_WINDOW_MS = 50;
int64_t hit_read_at = NEVER;
int64_t scan_read_at = NEVER;

bool read_lately(int64_t at) { return platform_ms_tick() - at <= READER_WINDOW_MS; }

std::atomic<uint32_t> arrivals{0};
std::mutex wait_mutex;
std::condition_variable wait_cv;

}  // namespace

void buffer_put(uint8_t character, uint8_t scan) {
  uint8_t tail = low_byte(BUFFER_TAIL).load(std::memory_order_relaxed);
  uint8_t next = uint8_t(tail + 2) == 62 ? BUFFER_FIRST : uint8_t(tail + 2);
  if (next == low_byte(BUFFER_HEAD).load(std::memory_order_acquire)) return;  // full: dropped
  low_byte(0x400 + tail).store(character, std::memory_order_relaxed);
  low_byte(0x401 + tail).store(scan, std::memory_order_relaxed);
  low_byte(BUFFER_TAIL).store(next, std::memory_order_release);
}

void hit_push(int32_t code) {
  uint32_t w = hit_write.load(std::memory_order_relaxed);
  uint32_t next = (w + 1) % RING_SIZE;
  uint32_t r = hit_read.load(std::memory_order_acquire);
  // Full: the oldest entry is lost. If the reader took it meanwhile, nothing is lost.
  if (next == r) hit_read.compare_exchange_strong(r, (r + 1) % RING_SIZE, std::memory_order_acq_rel);
  hit_ring[w].store(code, std::memory_order_relaxed);
  hit_write.store(next, std::memory_order_release);
}

void scan_put(uint8_t byte) {
  if (scan_count > 0 && scan_queue[scan_count - 1] == byte) return;  // auto-repeat
  if (scan_count == 256) {
    for (int i = 1; i < 256; i++) scan_queue[i - 1] = scan_queue[i];
    scan_count = 255;
  }
  scan_queue[scan_count++] = byte;
}

void queues_empty() {
  hit_read.store(hit_write.load(std::memory_order_relaxed), std::memory_order_release);
  low_byte(BUFFER_HEAD).store(BUFFER_FIRST, std::memory_order_release);
  low_byte(BUFFER_HEAD + 1).store(0, std::memory_order_relaxed);
  low_byte(BUFFER_TAIL).store(BUFFER_FIRST, std::memory_order_release);
  low_byte(BUFFER_TAIL + 1).store(0, std::memory_order_relaxed);
}

void scan_queue_reset() {
  scan_queue[0] = 129;
  scan_count = 0;
  hit_read_at = scan_read_at = NEVER;
}

void key_arrived() {
  arrivals.fetch_add(1, std::memory_order_release);
  { std::lock_guard<std::mutex> hold(wait_mutex); }  // a waiter is either waiting or re-checks
  wait_cv.notify_all();
}

}  // namespace keys

using namespace keys;

void queue_scan_make(int32_t scan) {
  std::lock_guard<std::mutex> hold(key_lock);
  scan_put(uint8_t(scan));
}

void queue_scan_break(int32_t scan) {
  std::lock_guard<std::mutex> hold(key_lock);
  scan_put(uint8_t(scan + 128));
}

int32_t read_scan_port() {
  scan_read_at = platform_ms_tick();
  std::lock_guard<std::mutex> hold(key_lock);
  int32_t value = scan_queue[0];
  if (scan_count == 0) return value;  // the byte most recently returned
  for (int i = 1; i < scan_count; i++) scan_queue[i - 1] = scan_queue[i];
  scan_count--;
  return value;
}

bool keyboard_buffer_empty() {
  return low_byte(BUFFER_HEAD).load(std::memory_order_relaxed) ==
         low_byte(BUFFER_TAIL).load(std::memory_order_acquire);
}

bool keyboard_buffer_take(uint8_t* character, uint8_t* scan) {
  uint8_t head = low_byte(BUFFER_HEAD).load(std::memory_order_relaxed);
  if (head == low_byte(BUFFER_TAIL).load(std::memory_order_acquire)) return false;
  *character = low_byte(0x400 + head).load(std::memory_order_relaxed);
  *scan = low_byte(0x401 + head).load(std::memory_order_relaxed);
  low_byte(BUFFER_HEAD).store(head == BUFFER_LAST ? BUFFER_FIRST : uint8_t(head + 2),
                              std::memory_order_release);
  return true;
}

int32_t key_hit_take() {
  hit_read_at = platform_ms_tick();
  uint32_t r = hit_read.load(std::memory_order_acquire);
  for (;;) {
    if (r == hit_write.load(std::memory_order_acquire)) return 0;
    int32_t code = hit_ring[r].load(std::memory_order_relaxed);
    // Fails only when the producer dropped this entry meanwhile (full ring): take the next.
    if (hit_read.compare_exchange_weak(r, (r + 1) % RING_SIZE, std::memory_order_acq_rel,
                                       std::memory_order_acquire))
      return code;
  }
}

bool key_input_waiting() {
  if (!keyboard_buffer_empty()) return true;
  if (read_lately(hit_read_at) &&
      hit_read.load(std::memory_order_acquire) != hit_write.load(std::memory_order_acquire))
    return true;
  if (!read_lately(scan_read_at)) return false;
  std::lock_guard<std::mutex> hold(key_lock);
  return scan_count > 0;
}

uint32_t key_arrivals() { return arrivals.load(std::memory_order_acquire); }

bool wait_key_arrival(uint32_t seen, int max_ms) {
  std::unique_lock<std::mutex> hold(wait_mutex);
  return wait_cv.wait_for(hold, std::chrono::milliseconds(max_ms), [seen] {
    return arrivals.load(std::memory_order_acquire) != seen;
  });
}

void wait_key_or_event(uint32_t seen, int max_ms) {
  std::unique_lock<std::mutex> hold(wait_mutex);
  wait_cv.wait_for(hold, std::chrono::milliseconds(max_ms), [seen] {
    return arrivals.load(std::memory_order_acquire) != seen ||
           event_pending.load(std::memory_order_acquire) != 0;
  });
}

void key_wake_waiters() { key_arrived(); }
