// The ways the system tells the program to end, as a Qt signal on the window's thread, so the program
// ends the way closing its window ends it (settings stored, hotkeys released, the demo's simulator
// stopped), not in the middle of whatever it was doing. Linux: SIGTERM, SIGINT and SIGHUP. Windows: the
// end of the session (logging off, shutting down) and the close of a console the program is attached to;
// there the system ends the program once the handler returns, so `received` is delivered before that.
#pragma once

#include <QObject>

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
    // The signal's number on Linux; on Windows the message (WM_ENDSESSION) or the console event.
    void received(int signalNumber);

private:
    // What watches for the system's request on this system.
    QObject* watcher_ = nullptr;
};

}  // namespace gw
