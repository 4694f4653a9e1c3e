// One Gearwick per user, as desktop programs go: a second start asks the running program to bring its
// window to the front and ends. The lock on a lock file says who runs (the system lets it go when its
// owner dies; what the file holds means nothing), a local socket carries the request.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include "platform/safe_file.h"

class QWidget;

namespace gw {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        // No other one runs: this one answers later starts from now on. Also when the folder cannot be
        // used (a warning says why): one window too many is better than none.
        First,
        // Another one runs and has been asked to show its window.
        HandedOver,
        // Another one holds the lock but did not answer in time (it hangs).
        NoAnswer,
    };

    // `folder` is private to the user: it holds the lock file and the socket.
    explicit SingleInstance(QString folder = defaultFolder(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // `activationToken` goes to the running one, whose window may take the focus with it (Wayland).
    Claim claim(const QString& activationToken, int answerTimeoutMs = 3000);

    // The user's runtime folder (XDG_RUNTIME_DIR) where there is one.
    static QString defaultFolder();

Q_SIGNALS:
    // A later start asked for the window, with its activation token (may be empty).
    void activationRequested(const QString& token);

private:
    QString serverName() const;
    void answer();

    QString folder_;
    NativeFile lock_;
    QLocalServer server_;
};

// What the running one does when asked: `window` comes to the front, out of the task bar if it was
// minimised, taking the focus with `activationToken` where the desktop asks for one.
void bringToFront(QWidget& window, const QString& activationToken);

}  // namespace gw
