// Lets pending window messages run during a long operation, at most every
// 40 ms: repaints and timers run, the user's clicks and keys wait until the
// operation is over (so nothing can start a second one inside it).
#pragma once

#include <QtGlobal>

namespace tv {

class EventPump {
 public:
  static constexpr qint64 kIntervalMs = 40;
  void Pump();

 private:
  qint64 last_ms_ = 0;
};

}  // namespace tv
