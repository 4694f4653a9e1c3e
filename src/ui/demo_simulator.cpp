#include "ui/demo_simulator.h"

#include "ui/simulator_tie.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>


namespace gw {

QString findSimulator(const QString& applicationFolder) {
    const QString name = QStringLiteral("gearwick-sim");
    const QDir here(applicationFolder);
    // findExecutable adds the system's executable suffix (".exe" on Windows) itself.
    for (const QString& folder : {here.path(), QDir::cleanPath(here.filePath(QStringLiteral("..")))}) {
        const QString found = QStandardPaths::findExecutable(name, {folder});
        if (!found.isEmpty()) return QFileInfo(found).canonicalFilePath();
    }
    return QStandardPaths::findExecutable(name);
}

QList<QStringList> demoArguments(int inSimPort) {
    const QStringList base = {QStringLiteral("--release"), QStringLiteral("7D"), QStringLiteral("--state"),
                              QStringLiteral("track")};
    const QStringList driving = base + QStringList{QStringLiteral("--drive"), QStringLiteral("dyno")};
    const QList<QStringList> choices = {driving + QStringList{QStringLiteral("--window")}, driving, base};
    // With InSim on the port Gearwick connects to, so the demo's messages go through InSim; where the
    // port is taken (a game or another demo runs) or InSim is off (port 0), the same choices without it.
    if (inSimPort <= 0) return choices;
    const QStringList insim = {QStringLiteral("--insim"), QString::number(inSimPort)};
    QList<QStringList> withInSim;
    for (const QStringList& choice : choices) withInSim.append(choice + insim);
    return withInSim + choices;
}

DemoSimulator::DemoSimulator() {
    // Nobody reads the simulator's chatter once it is ready; keep it from piling up.
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, &process_, [this] {
        if (draining_) process_.readAllStandardOutput();
    });
}

DemoSimulator::~DemoSimulator() { stop(); }

std::optional<qint64> DemoSimulator::start(const QString& program, const QList<QStringList>& argumentChoices,
                                           int readyTimeoutMs) {
    program_ = program;
    argumentChoices_ = argumentChoices;
    readyTimeoutMs_ = readyTimeoutMs;
    for (const QStringList& arguments : argumentChoices) {
        if (auto pid = startOnce(program, arguments, readyTimeoutMs)) return pid;
    }
    return std::nullopt;
}

DemoSimulator::Restart DemoSimulator::restartIfEnded() {
    if (program_.isEmpty() || running()) return {};
    Restart restart{true, start(program_, argumentChoices_, readyTimeoutMs_)};
    if (!restart.pid) program_.clear();
    return restart;
}

std::optional<qint64> DemoSimulator::startOnce(const QString& program, const QStringList& arguments,
                                               int readyTimeoutMs) {
    end();
    // A restart waits for its own ready line, which the drain of the last run must not swallow.
    draining_ = false;
    process_.setProgram(program);
    process_.setArguments(arguments);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setStandardErrorFile(QProcess::nullDevice());
    // The simulator goes when this program goes, however it goes.
    tieBeforeStart(process_);
    process_.start();
    if (!process_.waitForStarted(readyTimeoutMs)) {
        error_ = process_.errorString();
        return std::nullopt;
    }
    if (const QString problem = tieAfterStart(process_); !problem.isEmpty())
        qWarning("the game simulator would outlive this program: %s", qPrintable(problem));
    const QDeadlineTimer deadline(readyTimeoutMs);
    while (!deadline.hasExpired()) {
        while (process_.canReadLine()) {
            const QString line = QString::fromUtf8(process_.readLine()).trimmed();
            if (line.startsWith(QStringLiteral("ready "))) {
                bool ok = false;
                const qint64 pid = line.mid(6).trimmed().toLongLong(&ok);
                if (ok) {
                    error_.clear();
                    draining_ = true;
                    return pid;
                }
            }
        }
        if (process_.state() == QProcess::NotRunning) break;
        process_.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    error_ = process_.state() == QProcess::NotRunning
                 ? QStringLiteral("the simulator ended before it was ready")
                 : QStringLiteral("the simulator did not report ready in time");
    end();
    return std::nullopt;
}

void DemoSimulator::stop() {
    program_.clear();
    end();
}

void DemoSimulator::end() {
    if (process_.state() == QProcess::NotRunning) return;
    // Asked first, so it can leave in its own way; a simulator that does not listen is ended.
    process_.write("quit\n");
    if (process_.waitForFinished(1000)) return;
    process_.terminate();
    if (!process_.waitForFinished(2000)) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

}  // namespace gw
