/*
 * Turns SIGTERM, SIGINT and SIGHUP into the Qt signal received on the event loop's thread through
 * a self-pipe. The handler writes each signal's number as one byte, and a socket notifier on the
 * read end emits one received per byte. The pipe is global, so only one instance watches at a
 * time. Its destructor restores the default actions and closes the pipe.
 */
#include "ui/termination_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace gw {
namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// The handler may only write to a pipe; the window's thread reads the other end.
int gPipe[2] = {-1, -1};

void notePending(int signalNumber) {
    // write may change errno, and the interrupted code may still be about to read it.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a wake-up, so a lost byte loses nothing.
    [[maybe_unused]] const ssize_t written = write(gPipe[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // A second instance finds the pipe open and stays inactive with watcher_ null. O_NONBLOCK
    // keeps the handler from blocking and ends the read loop below once the pipe is empty.
    if (gPipe[0] >= 0 || pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("the termination signals cannot be watched: %s", gPipe[0] >= 0 ? "already watched" : strerror(errno));
        return;
    }
    auto* notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
    watcher_ = notifier;
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char bytes[16];
        ssize_t got = 0;
        // Reads until nothing is left, so several signals that arrive together each emit their own
        // received.
        while ((got = read(gPipe[0], bytes, sizeof bytes)) > 0) {
            for (ssize_t i = 0; i < got; ++i) Q_EMIT received(bytes[i]);
        }
    });
    struct sigaction action{};
    action.sa_handler = notePending;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kSignals) sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (watcher_ == nullptr) return;
    // Default actions come back before the pipe closes, so no handler writes to a closed
    // descriptor.
    for (const int signalNumber : kSignals) std::signal(signalNumber, SIG_DFL);
    delete watcher_;
    close(gPipe[0]);
    close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
}

}  // namespace gw
