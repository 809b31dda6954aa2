/*
 * Pump runs queued non-input events only when 40 ms have passed since its last run.
 */
#include "platform/eventpump.h"

#include <QCoreApplication>
#include <QDateTime>

namespace tv {

void EventPump::Pump() {
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (now - last_ms_ < kIntervalMs) return;
  last_ms_ = now;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace tv
