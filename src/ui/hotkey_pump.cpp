#include "ui/hotkey_pump.h"

#include <QGuiApplication>
#include <QSocketNotifier>

namespace gw {

HotkeyPump::HotkeyPump(GlobalHotkeys& hotkeys, QObject* parent) : QObject(parent), hotkeys_(hotkeys) {
    if (const std::optional<int> descriptor = hotkeys_.eventDescriptor()) {
        notifier_ = new QSocketNotifier(*descriptor, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { hotkeys_.deliverPending(); });
    }
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this, &HotkeyPump::followApplicationState);
        followApplicationState(QGuiApplication::applicationState());
    }
}

void HotkeyPump::followApplicationState(Qt::ApplicationState state) {
    hotkeys_.pauseSingleKeys(state == Qt::ApplicationActive);
    // Taking or giving back keys waits for the server's answer, which may bring presses along that the
    // descriptor will not announce again.
    hotkeys_.deliverPending();
}

}  // namespace gw
