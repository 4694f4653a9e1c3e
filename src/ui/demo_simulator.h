// `gearwick --demo`: a game simulator started beside the program, so every page can be tried
// without the game. It lives as long as the window.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

namespace gw {

// Where the simulator is looked for: the program's own folder, its parent (the build tree keeps
// the desktop program one folder below the simulator), then PATH.
QString findSimulator(const QString& applicationFolder);

class DemoSimulator {
public:
    DemoSimulator() = default;
    DemoSimulator(const DemoSimulator&) = delete;
    DemoSimulator& operator=(const DemoSimulator&) = delete;
    ~DemoSimulator();

    // Starts the simulator and waits for its "ready <pid>" line. The first argument list that
    // brings it up wins (newer simulators drive the car on a dyno, older ones only stand on
    // track). Nothing when it could not be started; `error()` then says why.
    std::optional<qint64> start(const QString& program, const QList<QStringList>& argumentChoices,
                                int readyTimeoutMs = 10000);
    void stop();
    bool running() const { return process_.state() != QProcess::NotRunning; }
    const QString& error() const { return error_; }

private:
    std::optional<qint64> startOnce(const QString& program, const QStringList& arguments, int readyTimeoutMs);

    QProcess process_;
    QString error_;
    bool draining_ = false;
};

// The simulator's arguments for the demo, best first.
QList<QStringList> demoArguments();

}  // namespace gw
