// One-shot delays of the app model (message clearing, delayed graph steps) on Qt timers, run on
// the window's thread between other events.
#pragma once

#include <QObject>

#include "platform/clock.h"

namespace gw {

class QtScheduler : public QObject, public Scheduler {
    Q_OBJECT
public:
    using QObject::QObject;
    // The action runs once after the delay, unless the scheduler is gone by then.
    void after(Milliseconds delay, std::function<void()> action) override;
};

}  // namespace gw
