#include "ui/single_instance.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QWidget>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <filesystem>
#include <system_error>

namespace gw {
namespace {

constexpr QByteArrayView kActivate = "activate";
constexpr QByteArrayView kDone = "ok";
// "activate" and an activation token, which is a few dozen characters: anything longer is no request.
constexpr qint64 kLongestRequest = 4096;
// A caller that says nothing is let go of after this long.
constexpr int kRequestTimeoutMs = 5000;

std::filesystem::path pathOf(const QString& text) { return std::filesystem::path(text.toStdU16String()); }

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
    const std::filesystem::path lockPath = pathOf(QDir(folder_).filePath(QStringLiteral("gearwick.lock")));
    OpenedFile opened = openLockFile(lockPath);
    if (!opened.file.valid()) {
        // A folder, link or FIFO by the lock's name holds no lock of a running Gearwick: it is stale and
        // makes way (a folder only when it is empty).
        std::error_code ignored;
        std::filesystem::remove(lockPath, ignored);
        opened = openLockFile(lockPath);
    }
    if (!opened.file.valid()) {
        qWarning("the lock file in %s cannot be used (%s), so a second Gearwick is not noticed", qPrintable(folder_),
                 opened.error.c_str());
        return Claim::First;
    }
    // Only the lock counts, never the file's content or age: a file left by a crash, emptied or filled
    // with anything is stale as soon as no running program holds its lock.
    if (tryLockFile(opened.file)) {
        lock_ = std::move(opened.file);
        // A socket left by a Gearwick that crashed would make listening fail.
        QLocalServer::removeServer(serverName());
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        if (!server_.listen(serverName()))
            qWarning("a second Gearwick cannot reach this one: %s", qPrintable(server_.errorString()));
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
        // A request is one short line: a caller that sends more, or nothing, is cut off.
        socket->setReadBufferSize(kLongestRequest);
        QTimer::singleShot(kRequestTimeoutMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() >= kLongestRequest) socket->abort();
                return;
            }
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
