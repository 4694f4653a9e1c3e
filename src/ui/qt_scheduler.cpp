/*
 * Runs each delayed action once on a Qt single-shot timer tied to this object.
 */
#include "ui/qt_scheduler.h"

#include <QTimer>

namespace gw {

void QtScheduler::after(Milliseconds delay, std::function<void()> action) {
    QTimer::singleShot(static_cast<int>(delay.count()), this, std::move(action));
}

}  // namespace gw
