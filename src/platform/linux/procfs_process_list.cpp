/*
 * Finds game processes by walking a procfs root and attaches to one through its mem file. Each
 * numeric entry of the root is a process folder: its comm, cmdline and stat files give the short
 * name, argv[0], parent, state and start time. Zombies and dead tasks are skipped everywhere. An
 * attached process is bound to its pid and start time, so a later process that reuses the pid
 * fails the start-time check and is treated as gone. When the memory cannot be opened, the
 * attached process keeps a readable reason built from the Yama ptrace scope and the folder's
 * owner.
 */
#include "platform/linux/procfs_process_list.h"

#include "platform/linux/open_failure.h"
#include "platform/linux/proc_mem_file.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gw {
namespace {

// Plain syscalls rather than streams: a discovery runs twice a second and the full walk reads two files
// for every process of the system.
bool readSmallFile(const std::string& path, std::string& out, std::size_t limit = 4096) {
    // Reads at most `limit` bytes, retrying on EINTR. A read error returns false but leaves `out`
    // holding the bytes read before it. The buffer is trimmed to what was actually read, so a
    // 12-byte comm under a limit of 64 ends as 12 characters.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.resize(limit);
    std::size_t done = 0;
    bool ok = true;
    while (done < limit) {
        const ssize_t got = ::read(fd, out.data() + done, limit - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    out.resize(done);
    return ok;
}

std::string processFolder(const std::string& root, ProcessId pid) { return root + "/" + std::to_string(pid); }

std::optional<std::string> readName(const std::string& folder) {
    std::string text;
    // comm ends in a newline, which is stripped so the name compares equal to the executable name.
    if (!readSmallFile(folder + "/comm", text, 64)) return std::nullopt;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The first element of the command line; empty for kernel threads and zombies.
std::string readArgv0(const std::string& folder) {
    std::string text;
    if (!readSmallFile(folder + "/cmdline", text)) return {};
    // cmdline separates the arguments with NUL bytes, so the first NUL ends argv[0]; text with no
    // NUL is kept whole.
    const auto end = text.find('\0');
    if (end != std::string::npos) text.resize(end);
    return text;
}

std::optional<ProcStat> readStat(const std::string& folder) {
    std::string text;
    if (!readSmallFile(folder + "/stat", text)) return std::nullopt;
    return parseProcStat(text);
}

// A zombie or a dead task still has its procfs entry until its parent reaps it, but no memory.
bool isLive(const ProcStat& stat) { return stat.state != 'Z' && stat.state != 'X' && stat.state != 'x'; }

// The whole entry name must be digits, so entries such as "self" and "sys" are skipped, and so is
// a parse that stops early. A pid of 0 is rejected too.
std::optional<ProcessId> parsePid(const char* text) {
    ProcessId pid = 0;
    const std::string_view view(text);
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), pid);
    if (error != std::errc() || end != view.data() + view.size() || pid == 0) return std::nullopt;
    return pid;
}

std::string ownExecutable() {
    std::array<char, 4096> buffer{};
    // readlink writes no terminating NUL, so the string is built from the returned length; the
    // result is empty on failure.
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return length > 0 ? std::string(buffer.data(), static_cast<std::size_t>(length)) : std::string();
}

// Holds the pid and the start time seen at attach. memory_ stays null until reopenMemory succeeds,
// and failure_ holds the last reason it failed.
class ProcfsAttachedProcess final : public AttachedProcess {
public:
    ProcfsAttachedProcess(std::string root, ProcessId pid, std::uint64_t startTime)
        : root_(std::move(root)), folder_(processFolder(root_, pid)), pid_(pid), startTime_(startTime) {}

    ProcessId pid() const override { return pid_; }
    std::uint64_t startTime() const override { return startTime_; }
    ProcessMemory* memory() override { return memory_.get(); }
    // 0 stands for "no descriptor" while the memory is not open.
    std::int64_t handle() const override { return memory_ ? memory_->fd() : 0; }
    const std::string& openFailure() const override { return failure_; }

    // Once memory is open, further calls do nothing. The start time is checked only after the
    // open, so a file opened on a pid that has just been reused is discarded, not kept.
    bool reopenMemory() override {
        if (memory_) return true;
        int error = 0;
        auto file = ProcMemFile::open(root_, pid_, error);
        if (!file) {
            failure_ = describe(error);
            return false;
        }
        // The id may have passed to a new process while the file was being opened.
        if (!sameRun()) {
            failure_ = describe(ESRCH);
            return false;
        }
        memory_ = std::move(file);
        failure_.clear();
        return true;
    }

    // A changed start time means the pid now names another process, even if that process has the
    // same name.
    bool stillRunningAs(std::string_view executable) override {
        const auto stat = readStat(folder_);
        if (!stat || !isLive(*stat) || stat->startTime != startTime_) return false;
        // The short name decides in one read; argv[0] is read only for a game whose short name differs.
        return processNameMatches(stat->name, {}, executable) ||
               processNameMatches(stat->name, readArgv0(folder_), executable);
    }

private:
    bool sameRun() const {
        const auto stat = readStat(folder_);
        return stat && isLive(*stat) && stat->startTime == startTime_;
    }

    // Reads the ptrace scope under the same root as the processes. from_chars stops at the
    // trailing newline, so "1\n" gives 1; a missing or unreadable file leaves the scope empty.
    std::string describe(int error) const {
        OpenFailureFacts facts;
        facts.error = error;
        facts.pid = pid_;
        std::string scope;
        if (readSmallFile(root_ + "/sys/kernel/yama/ptrace_scope", scope, 16)) {
            int value = 0;
            if (std::from_chars(scope.data(), scope.data() + scope.size(), value).ec == std::errc())
                facts.ptraceScope = value;
        }
        struct stat info {};
        // Running as root is never counted as another user, whoever owns the folder.
        if (::stat(folder_.c_str(), &info) == 0) facts.otherUser = info.st_uid != ::geteuid() && ::geteuid() != 0;
        facts.program = ownExecutable();
        return describeOpenFailure(facts);
    }

    std::string root_;
    std::string folder_;
    ProcessId pid_;
    std::uint64_t startTime_;
    std::unique_ptr<ProcMemFile> memory_;
    std::string failure_;
};

}  // namespace

// The name lies between the first '(' and the last ')', because the name itself may hold spaces or
// parentheses: in "7 (a) b) S 1 …" the name is "a) b" and the state is 'S'.
std::optional<ProcStat> parseProcStat(std::string_view text) {
    const auto open = text.find('(');
    const auto close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    ProcStat stat;
    stat.name = std::string(text.substr(open + 1, close - open - 1));
    // After ") " come the fields from the third on: state is the 3rd, the start time the 22nd.
    std::string_view rest = text.substr(close + 1);
    // Starts at 2 so that the first token after ')' becomes field 3.
    std::size_t field = 2;
    while (!rest.empty()) {
        const auto begin = rest.find_first_not_of(' ');
        if (begin == std::string_view::npos) break;
        rest = rest.substr(begin);
        const auto end = rest.find(' ');
        const std::string_view value = rest.substr(0, end);
        ++field;
        if (field == 3) stat.state = value.empty() ? '?' : value.front();
        if (field == 4 && std::from_chars(value.data(), value.data() + value.size(), stat.parent).ec != std::errc())
            return std::nullopt;
        // Parsing ends at field 22; a line with fewer fields, or a non-numeric parent or start
        // time, gives nothing.
        if (field == 22) {
            if (std::from_chars(value.data(), value.data() + value.size(), stat.startTime).ec != std::errc())
                return std::nullopt;
            return stat;
        }
        if (end == std::string_view::npos) break;
        rest = rest.substr(end);
    }
    return std::nullopt;
}

ProcfsProcessList::ProcfsProcessList(std::string procRoot) : procRoot_(std::move(procRoot)) {}

// Entries come in readdir order, not pid order. The name is tested first by comm alone, and
// argv[0] is then read either way for the entry. The stat file is read last, only for a match.
// `take` returns false to end the walk early, and the directory is closed in every case.
template <typename Take>
void ProcfsProcessList::walk(std::string_view executable, Take take) {
    DIR* dir = ::opendir(procRoot_.c_str());
    if (dir == nullptr) return;
    while (const dirent* item = ::readdir(dir)) {
        const auto pid = parsePid(item->d_name);
        if (!pid) continue;
        const std::string folder = processFolder(procRoot_, *pid);
        const auto name = readName(folder);
        if (!name) continue;  // ended during the walk
        ProcessEntry entry{*pid, *name, {}};
        if (!processNameMatches(entry.name, {}, executable)) {
            entry.argv0 = readArgv0(folder);
            if (!processNameMatches(entry, executable)) continue;
        } else {
            entry.argv0 = readArgv0(folder);
        }
        const auto stat = readStat(folder);
        if (!stat || !isLive(*stat)) continue;
        entry.parent = stat->parent;
        if (!take(std::move(entry))) break;
    }
    ::closedir(dir);
}

// The first match in directory order wins, not the lowest pid.
std::optional<ProcessEntry> ProcfsProcessList::findFirst(std::string_view executable) {
    std::optional<ProcessEntry> found;
    walk(executable, [&](ProcessEntry entry) {
        found = std::move(entry);
        return false;
    });
    return found;
}

std::vector<ProcessEntry> ProcfsProcessList::findAll(std::string_view executable) {
    std::vector<ProcessEntry> found;
    walk(executable, [&](ProcessEntry entry) {
        found.push_back(std::move(entry));
        return true;
    });
    return found;
}

// Looks only at stat, so a process matches by pid whatever its name, as long as it is not a
// zombie.
std::optional<ProcessEntry> ProcfsProcessList::find(ProcessId pid) {
    const std::string folder = processFolder(procRoot_, pid);
    const auto stat = readStat(folder);
    if (!stat || !isLive(*stat)) return std::nullopt;
    return ProcessEntry{pid, stat->name, readArgv0(folder), stat->parent, stat->startTime};
}

ProcessId ProcfsProcessList::self() const { return static_cast<ProcessId>(::getpid()); }

// The start time is read again here rather than taken from the entry. When the open fails while
// the same run is still live, the process is still returned, with a null memory and its reason in
// openFailure. A process that ended or was replaced in the meantime gives null.
std::unique_ptr<AttachedProcess> ProcfsProcessList::attach(const ProcessEntry& entry) {
    const auto stat = readStat(processFolder(procRoot_, entry.pid));
    if (!stat || !isLive(*stat)) return nullptr;
    auto attached = std::make_unique<ProcfsAttachedProcess>(procRoot_, entry.pid, stat->startTime);
    if (!attached->reopenMemory()) {
        // A process that ended while being attached is simply not there; only a live one keeps the reason.
        const auto now = readStat(processFolder(procRoot_, entry.pid));
        if (!now || !isLive(*now) || now->startTime != stat->startTime) return nullptr;
    }
    return attached;
}

std::unique_ptr<ProcessList> makeSystemProcessList() { return std::make_unique<ProcfsProcessList>(); }

}  // namespace gw
