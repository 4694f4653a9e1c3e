#include "ui/termination_signals.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QMetaObject>

#include <windows.h>

#include <atomic>

namespace gw {
namespace {

TerminationSignals* gWatched = nullptr;
// Once told, the program is on its way out: a second message or console event changes nothing.
std::atomic<bool> gDelivered{false};

void deliver(int reason) {
    if (gWatched == nullptr || gDelivered.exchange(true)) return;
    Q_EMIT gWatched->received(reason);
}

// The end of the session reaches every top-level window: the first one delivers. Once WM_ENDSESSION has
// been answered the system may end the program at any moment, so the work is done before answering.
class SessionEndFilter final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit SessionEndFilter(QObject* parent) : QObject(parent) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~SessionEndFilter() override {
        if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    SessionEndFilter(const SessionEndFilter&) = delete;
    SessionEndFilter& operator=(const SessionEndFilter&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override {
        if (eventType != "windows_generic_MSG") return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_QUERYENDSESSION) {
            // Nothing here keeps a session from ending; the settings are stored once it does end.
            *result = TRUE;
            return true;
        }
        if (msg->message == WM_ENDSESSION && msg->wParam != FALSE) {
            deliver(WM_ENDSESSION);
            *result = 0;
            return true;
        }
        return false;
    }
};

// Runs on a thread the system makes for it; the window's thread does the work while this one waits,
// since the system ends the program once a close, log-off or shutdown event returns.
BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: break;
        default: return FALSE;
    }
    TerminationSignals* watched = gWatched;
    if (watched == nullptr) return FALSE;
    QMetaObject::invokeMethod(watched, [event] { deliver(static_cast<int>(event)); }, Qt::BlockingQueuedConnection);
    return TRUE;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (gWatched != nullptr) {
        qWarning("the termination signals cannot be watched: already watched");
        return;
    }
    gWatched = this;
    gDelivered = false;
    watcher_ = new SessionEndFilter(this);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

TerminationSignals::~TerminationSignals() {
    if (watcher_ == nullptr) return;
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    delete watcher_;
    gWatched = nullptr;
}

}  // namespace gw
