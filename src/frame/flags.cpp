// Run-control flags and their start values.
#include "frame/flags.h"

std::atomic<int32_t> event_pending{0};
std::atomic<int32_t> pending_error{0};
std::atomic<int32_t> error_line{0};
std::atomic<int32_t> pause_flag{0};
std::atomic<int32_t> quit_request{0};
std::atomic<int32_t> shutting_down{0};
std::atomic<int32_t> threads_finished{0};
std::atomic<int32_t> exit_trapped{0};
std::atomic<int32_t> exit_request{0};
std::atomic<int32_t> window_hidden{0};
std::atomic<int32_t> window_allowed{0};
std::atomic<int32_t> window_created{0};
std::atomic<int32_t> display_thread_started{0};
std::atomic<uint32_t> frames_published{0};
