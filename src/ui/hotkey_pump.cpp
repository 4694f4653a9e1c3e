#include "ui/hotkey_pump.h"

#include <QSocketNotifier>

namespace gw {

HotkeyPump::HotkeyPump(GlobalHotkeys& hotkeys, QObject* parent) : QObject(parent), hotkeys_(hotkeys) {
    const std::optional<int> descriptor = hotkeys_.eventDescriptor();
    if (!descriptor) return;
    notifier_ = new QSocketNotifier(*descriptor, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { hotkeys_.deliverPending(); });
}

}  // namespace gw
