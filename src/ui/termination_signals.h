// SIGTERM, SIGINT and SIGHUP as a Qt signal on the window's thread, so a program told to end by the
// system or the terminal ends the way closing its window ends it (settings stored, hotkeys released,
// the demo's simulator stopped), not in the middle of whatever it was doing.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace gw {

// At most one at a time; it puts the default handling back when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

Q_SIGNALS:
    void received(int signalNumber);

private:
    void drain();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace gw
