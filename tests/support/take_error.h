// The pending error number (0 = none) of the runtime under test, cleared with its event.
#pragma once
#include "frame/flags.h"

inline int take_error() {
  int e = pending_error.load();
  pending_error.store(0);
  event_pending.store(0);
  return e;
}
