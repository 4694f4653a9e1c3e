// Brings the presses of the system-wide hotkeys onto the window's thread: the backend's descriptor is
// watched by the event loop, and waiting presses are handed on between other events. While one of the
// program's own windows is active, the keys without modifier type into its fields instead.
#pragma once

#include <QObject>

#include "platform/global_hotkeys.h"

class QSocketNotifier;

namespace gw {

class HotkeyPump : public QObject {
    Q_OBJECT
public:
    // The hotkeys must outlive the pump. A backend without a descriptor delivers by itself.
    HotkeyPump(GlobalHotkeys& hotkeys, QObject* parent);

    // Pauses the keys without modifier while the application is active, resumes them otherwise.
    void followApplicationState(Qt::ApplicationState state);

private:
    GlobalHotkeys& hotkeys_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace gw
