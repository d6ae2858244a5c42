// Test doubles for the platform layer.
#include "support/fake_platform.h"
#include "platform/platform_threads.h"

#include <atomic>
#include <mutex>


namespace {

// The lock guards the recorded boxes, the answer script, the read position and the fallback. Boxes
// may be shown from another thread.
std::mutex box_lock;
std::vector<ShownBox> shown;
std::vector<BoxAnswer> script;
size_t next_answer = 0;
BoxAnswer fallback_answer = BoxAnswer::yes;
// Atomic, so the clock can be read and moved without the lock.
std::atomic<int64_t> clock_ms{0};

BoxAnswer recording_box(BoxKind kind, const std::string& title, const std::string& text) {
  std::lock_guard<std::mutex> hold(box_lock);
  shown.push_back({kind, title, text});
  // OK boxes answer ok without using up a scripted answer. Yes/No boxes take the script in order,
  // then the fallback.
  if (kind == BoxKind::ok) return BoxAnswer::ok;
  return next_answer < script.size() ? script[next_answer++] : fallback_answer;
}

int64_t hand_clock() { return clock_ms.load(); }

}  // namespace

void fake_box_install(std::vector<BoxAnswer> answers, BoxAnswer fallback) {
  std::lock_guard<std::mutex> hold(box_lock);
  shown.clear();
  script = std::move(answers);
  next_answer = 0;
  fallback_answer = fallback;
  // The hook is installed only after the state is reset under the lock, so the first box reads the
  // new script.
  platform_set_message_box(recording_box);
}

// The recorded boxes are kept, so fake_box_shown still works after removal.
void fake_box_remove() { platform_set_message_box(nullptr); }

std::vector<ShownBox> fake_box_shown() {
  std::lock_guard<std::mutex> hold(box_lock);
  // Returns a copy taken under the lock, so callers never see the vector while it is being
  // appended to.
  return shown;
}

void fake_clock_install(int64_t start_ms) {
  // Stored before the hook is installed, so the first reading is start_ms.
  clock_ms.store(start_ms);
  platform_set_clock(hand_clock);
}
void fake_clock_set(int64_t ms) { clock_ms.store(ms); }
void fake_clock_advance(int64_t ms) { clock_ms.fetch_add(ms); }
void fake_clock_remove() { platform_set_clock(nullptr); }
