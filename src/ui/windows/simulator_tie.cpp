/*
 * Ties a game process started through QProcess to one job object set to kill on close, so the
 * started process ends with this program. Nothing needs to be done before start here. After start,
 * the child is opened by its process id and added to the job; the result is an error text, or an
 * empty string on success.
 */
#include "ui/simulator_tie.h"

#include <windows.h>

namespace gw {
namespace {

QString lastError(const char* what) {
    return QStringLiteral("%1 failed (Windows error %2)").arg(QString::fromLatin1(what)).arg(GetLastError());
}

// Made once and never closed by hand: the system closes it when the program ends, however it ends, and
// that ends every process in it.
HANDLE demoJob(QString& error) {
    static HANDLE job = [&error]() -> HANDLE {
        const HANDLE made = CreateJobObjectW(nullptr, nullptr);
        if (made == nullptr) {
            error = lastError("CreateJobObject");
            return nullptr;
        }
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits) == 0) {
            error = lastError("SetInformationJobObject");
            CloseHandle(made);
            return nullptr;
        }
        return made;
    }();
    if (job == nullptr && error.isEmpty()) error = QStringLiteral("the job could not be made");
    return job;
}

}  // namespace

void tieBeforeStart(QProcess&) {}

QString tieAfterStart(QProcess& process) {
    QString error;
    const HANDLE job = demoJob(error);
    if (job == nullptr) return error;
    // These two access rights are the ones AssignProcessToJobObject requires on the process
    // handle.
    const HANDLE child = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(process.processId()));
    if (child == nullptr) return lastError("OpenProcess");
    const BOOL assigned = AssignProcessToJobObject(job, child);
    const QString failure = assigned != 0 ? QString() : lastError("AssignProcessToJobObject");
    // The child handle is closed whether or not the assignment worked; the membership in the job
    // does not depend on this handle.
    CloseHandle(child);
    return failure;
}

}  // namespace gw
