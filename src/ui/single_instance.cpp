#include "ui/single_instance.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QWidget>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

namespace gw {
namespace {

constexpr QByteArrayView kActivate = "activate";
constexpr QByteArrayView kDone = "ok";

}  // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultFolder() {
#ifdef Q_OS_WIN
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
#else
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
}

QString SingleInstance::serverName() const {
#ifdef Q_OS_WIN
    // Pipe names are machine-wide, so the user's name keeps two users apart.
    return QStringLiteral("Gearwick-") + qEnvironmentVariable("USERNAME");
#else
    return QDir(folder_).filePath(QStringLiteral("gearwick.socket"));
#endif
}

SingleInstance::Claim SingleInstance::claim(const QString& activationToken, int answerTimeoutMs) {
    if (folder_.isEmpty() || !QDir().mkpath(folder_)) {
        qWarning("no folder for the lock file, so a second Gearwick is not noticed");
        return Claim::First;
    }
    lock_ = std::make_unique<QLockFile>(QDir(folder_).filePath(QStringLiteral("gearwick.lock")));
    // Only a dead owner makes the lock stale, never its age: Gearwick runs for days.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        // A socket left by a Gearwick that crashed would make listening fail.
        QLocalServer::removeServer(serverName());
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        if (!server_.listen(serverName()))
            qWarning("a second Gearwick cannot reach this one: %s", qPrintable(server_.errorString()));
        return Claim::First;
    }
    if (lock_->error() != QLockFile::LockFailedError) {
        qWarning("the lock file in %s cannot be used, so a second Gearwick is not noticed", qPrintable(folder_));
        return Claim::First;
    }
    // The running one may still be starting and not listen yet.
    const QDeadlineTimer deadline(answerTimeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(serverName());
        if (socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            socket.write(kActivate.toByteArray() + ' ' + activationToken.toUtf8() + '\n');
            while (!socket.canReadLine() && socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            }
            if (socket.canReadLine() && socket.readLine().trimmed() == kDone) return Claim::HandedOver;
            return Claim::NoAnswer;
        }
        QThread::msleep(50);
    }
    return Claim::NoAnswer;
}

void SingleInstance::answer() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) return;
            const QByteArray line = socket->readLine().trimmed();
            if (!line.startsWith(kActivate)) {
                socket->disconnectFromServer();
                return;
            }
            socket->write(kDone.toByteArray() + '\n');
            socket->disconnectFromServer();
            Q_EMIT activationRequested(QString::fromUtf8(line.mid(kActivate.size()).trimmed()));
        });
    }
}

void bringToFront(QWidget& window, const QString& activationToken) {
    // Qt's Wayland plugin activates with the token it finds there.
    if (!activationToken.isEmpty() && QGuiApplication::platformName() == QStringLiteral("wayland"))
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace gw
