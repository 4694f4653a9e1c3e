#include "ui/simulator_tie.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

namespace gw {

void tieBeforeStart(QProcess& process) {
    // A parent that died before the child asked for the signal is caught by the parent check.
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
    });
}

QString tieAfterStart(QProcess&) { return {}; }

}  // namespace gw
