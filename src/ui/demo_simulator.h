// `gearwick --demo`: a game simulator started beside the program, so every page can be tried
// without the game. It lives as long as the window and no longer: it also ends when the program is
// killed, so no stale stand-in is left for a later run to mistake for the game.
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
    DemoSimulator();
    DemoSimulator(const DemoSimulator&) = delete;
    DemoSimulator& operator=(const DemoSimulator&) = delete;
    ~DemoSimulator();

    // Starts the simulator and waits for its "ready <pid>" line. The first argument list that
    // brings it up wins (newer simulators drive the car on a dyno, older ones only stand on
    // track). Nothing when it could not be started; `error()` then says why.
    std::optional<qint64> start(const QString& program, const QList<QStringList>& argumentChoices,
                                int readyTimeoutMs = 10000);
    struct Restart {
        bool attempted = false;
        std::optional<qint64> pid;  // the new simulator; nothing when the attempt failed (see `error()`)
    };
    // When the simulator of the last `start` has ended (closed, crashed, killed), starts it again the
    // same way. After one failed attempt it stops trying, so a broken simulator does not stall every
    // tick.
    Restart restartIfEnded();
    // Ends the simulator for good: no restart after this.
    void stop();
    bool running() const { return process_.state() != QProcess::NotRunning; }
    const QString& error() const { return error_; }

private:
    std::optional<qint64> startOnce(const QString& program, const QStringList& arguments, int readyTimeoutMs);
    void end();

    QProcess process_;
    QString error_;
    bool draining_ = false;  // ready: what it prints now is dropped
    QString program_;
    QList<QStringList> argumentChoices_;
    int readyTimeoutMs_ = 0;
};

// The InSim port the demo's simulator listens on: the port `/insim 29999` opens in the game.
inline constexpr int kDemoInSimPort = 29999;

// The simulator's arguments for the demo, best first: with InSim, and with its game window, where the
// in-game messages show (it cannot open one without a display), then without.
QList<QStringList> demoArguments(int inSimPort = kDemoInSimPort);

}  // namespace gw
