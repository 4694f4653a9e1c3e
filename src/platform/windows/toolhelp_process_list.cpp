/*
 * Finds processes in a Toolhelp snapshot, by executable name or by id, and attaches to one.
 * Attaching opens two handles. The one with the memory rights can be refused when the game runs
 * with higher rights; the lesser one can still tell whether the process runs, and holding it keeps
 * the id from passing to another process. Because the id may have been reused since the snapshot,
 * the live process's image name is compared with the snapshot's. HandleAttachedProcess owns both
 * handles, builds HandleMemory over the memory handle, and can open that handle again later by id.
 */
#include "platform/windows/toolhelp_process_list.h"

#include "platform/windows/handle_memory.h"
#include "platform/windows/wide_text.h"

#include <windows.h>
#include <tlhelp32.h>

#include <functional>
#include <unordered_map>

namespace gw::win {
namespace {

// Closes a handle when it goes out of scope; the null and the invalid value both mean "none".
class OwnedHandle {
public:
    OwnedHandle() = default;
    // CreateToolhelp32Snapshot reports failure as INVALID_HANDLE_VALUE and OpenProcess as null, so
    // both are kept as null.
    explicit OwnedHandle(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) {
            // Any handle held so far is closed before the other's is taken.
            reset();
            handle_ = other.handle_;
            other.handle_ = nullptr;
        }
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { reset(); }

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    void reset() {
        if (handle_ != nullptr) CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_ = nullptr;
};

// Walks the snapshot until `visit` says stop; false when no snapshot could be taken.
bool walkProcesses(const std::function<bool(const PROCESSENTRY32W&)>& visit) {
    const OwnedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    PROCESSENTRY32W entry{};
    // dwSize must be set before Process32FirstW, or the walk yields no entries.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more != 0; more = Process32NextW(snapshot.get(), &entry)) {
        if (!visit(entry)) break;
    }
    return true;
}

ProcessEntry entryOf(const PROCESSENTRY32W& item) {
    // The name is the bare executable file name from the snapshot. startTime is left empty here
    // and filled in by find.
    return ProcessEntry{static_cast<ProcessId>(item.th32ProcessID), narrow(item.szExeFile), {},
                        static_cast<ProcessId>(item.th32ParentProcessID)};
}

// A failed wait also counts as ended, because only WAIT_TIMEOUT proves the process still runs.
bool hasEnded(HANDLE process) { return WaitForSingleObject(process, 0) != WAIT_TIMEOUT; }

// The creation time in 100 ns steps since 1601; 0 when the system does not say.
std::uint64_t creationTime(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (process == nullptr || GetProcessTimes(process, &created, &exited, &kernel, &user) == 0) return 0;
    // Joins the two halves, so high 1 and low 2 give 4294967298.
    return (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
}

// The file name of the process's executable; empty when the system does not say.
std::string imageName(HANDLE process) {
    // Starts with MAX_PATH characters and doubles on ERROR_INSUFFICIENT_BUFFER: 260, 520 and so on
    // up to 33280. A failure at that size gives up with an empty name.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD size = static_cast<DWORD>(path.size());
        if (QueryFullProcessImageNameW(process, 0, path.data(), &size) != 0) {
            // On success size holds the written length without the terminating null.
            path.resize(size);
            break;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || path.size() > 32768) return {};
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L"\\/");
    // Keeps only the last path component, so names compare like the snapshot's szExeFile.
    return narrow(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

class HandleAttachedProcess final : public AttachedProcess {
public:
    HandleAttachedProcess(ProcessEntry entry, OwnedHandle memoryHandle, OwnedHandle lifeHandle, std::string failure)
        : entry_(std::move(entry)), memoryHandle_(std::move(memoryHandle)), lifeHandle_(std::move(lifeHandle)),
          failure_(std::move(failure)) {
        // Without a memory handle memory_ stays null, memory() returns null, and reopenMemory can
        // fill it later.
        if (memoryHandle_) memory_ = std::make_unique<HandleMemory>(memoryHandle_.get());
        // The start time comes from whichever handle exists; it is 0 when there is neither.
        startTime_ = creationTime(memoryHandle_ ? memoryHandle_.get() : lifeHandle_.get());
    }

    ProcessId pid() const override { return entry_.pid; }
    std::uint64_t startTime() const override { return startTime_; }
    ProcessMemory* memory() override { return memory_.get(); }
    // The memory handle as an integer, 0 when there is none.
    std::int64_t handle() const override {
        return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(memoryHandle_.get()));
    }
    const std::string& openFailure() const override { return failure_; }

    bool reopenMemory() override {
        if (memory_) return true;
        // While the life handle is held the id cannot pass to another process, so opening by id reaches
        // this one; without it the name is checked again.
        OwnedHandle opened(OpenProcess(kMemoryRights, FALSE, entry_.pid));
        if (!opened) {
            failure_ = describeOpenFailure(GetLastError(), entry_.pid);
            return false;
        }
        // A process that has ended, or a process with another image name when no life handle
        // guards the id, is reported with the "process has ended" text.
        if (hasEnded(opened.get()) || (!lifeHandle_ && !processNameMatches(imageName(opened.get()), {}, entry_.name))) {
            failure_ = describeOpenFailure(ERROR_INVALID_PARAMETER, entry_.pid);
            return false;
        }
        memoryHandle_ = std::move(opened);
        memory_ = std::make_unique<HandleMemory>(memoryHandle_.get());
        // A start time already known is kept, so the identity recorded at attach does not change.
        if (startTime_ == 0) startTime_ = creationTime(memoryHandle_.get());
        failure_.clear();
        return true;
    }

    bool stillRunningAs(std::string_view executable) override {
        // The recorded name is compared first, so a different executable gives false without any
        // system call.
        if (!processNameMatches(entry_.name, {}, executable)) return false;
        if (const HANDLE process = memoryHandle_ ? memoryHandle_.get() : lifeHandle_.get(); process != nullptr)
            return !hasEnded(process);
        // Neither handle could be had: only the process list can tell.
        ToolhelpProcessList list;
        const auto now = list.find(entry_.pid);
        return now && processNameMatches(*now, executable);
    }

private:
    ProcessEntry entry_;
    OwnedHandle memoryHandle_;
    OwnedHandle lifeHandle_;
    std::unique_ptr<HandleMemory> memory_;
    std::string failure_;
    std::uint64_t startTime_ = 0;
};

}  // namespace

std::string describeOpenFailure(unsigned long error, ProcessId pid) {
    const std::string head = "cannot open the memory of process " + std::to_string(pid) + ": ";
    // OpenProcess gives this code for an id no process holds; this file also uses it for a process
    // found to have ended.
    if (error == ERROR_INVALID_PARAMETER) return head + "the process has ended.";
    if (error == ERROR_ACCESS_DENIED)
        return head +
               "access is denied. The game probably runs with higher rights than this program (as "
               "administrator); start this program as administrator too, or the game without.";
    return head + "Windows error " + std::to_string(error) + ".";
}

std::optional<ProcessEntry> ToolhelpProcessList::findFirst(std::string_view executable) {
    std::optional<ProcessEntry> found;
    walkProcesses([&](const PROCESSENTRY32W& item) {
        ProcessEntry entry = entryOf(item);
        // Returning true keeps the walk going. The first match in snapshot order wins.
        if (!processNameMatches(entry, executable)) return true;
        found = std::move(entry);
        return false;
    });
    return found;
}

std::vector<ProcessEntry> ToolhelpProcessList::findAll(std::string_view executable) {
    std::vector<ProcessEntry> found;
    walkProcesses([&](const PROCESSENTRY32W& item) {
        ProcessEntry entry = entryOf(item);
        if (processNameMatches(entry, executable)) found.push_back(std::move(entry));
        return true;
    });
    return found;
}

ProcessId ToolhelpProcessList::self() const { return static_cast<ProcessId>(GetCurrentProcessId()); }

bool ToolhelpProcessList::descendsFrom(ProcessId pid, ProcessId ancestor) {
    // Ancestor 0 never matches, even for processes whose parent id is 0.
    if (ancestor == 0) return false;
    std::unordered_map<ProcessId, ProcessId> parents;
    walkProcesses([&](const PROCESSENTRY32W& item) {
        parents.emplace(static_cast<ProcessId>(item.th32ProcessID), static_cast<ProcessId>(item.th32ParentProcessID));
        return true;
    });
    // Windows keeps the id of a parent that has ended, and may give it to a new process: the walk stops
    // at a parent that is gone, and the bound stops a loop such a reuse can make.
    ProcessId current = pid;
    // The walk takes at most parents.size() + 1 steps. For example, a reused-id cycle 10 → 4 → 10
    // ends there instead of looping.
    for (std::size_t depth = 0; depth <= parents.size() && current != 0; ++depth) {
        const auto it = parents.find(current);
        // An unknown parent, or an entry naming itself as parent, ends the walk with false.
        if (it == parents.end() || it->second == current) return false;
        if (it->second == ancestor) return true;
        current = it->second;
    }
    return false;
}

std::optional<ProcessEntry> ToolhelpProcessList::find(ProcessId pid) {
    std::optional<ProcessEntry> found;
    walkProcesses([&](const PROCESSENTRY32W& item) {
        if (item.th32ProcessID != pid) return true;
        found = entryOf(item);
        return false;
    });
    if (found) {
        // Limited query rights are enough for GetProcessTimes. If the open fails, the start time
        // is 0.
        const OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
        found->startTime = creationTime(process.get());
    }
    return found;
}

std::unique_ptr<AttachedProcess> ToolhelpProcessList::attach(const ProcessEntry& entry) {
    OwnedHandle memoryHandle(OpenProcess(kMemoryRights, FALSE, entry.pid));
    const DWORD memoryError = memoryHandle ? ERROR_SUCCESS : GetLastError();
    // A game that runs with higher rights still lets a lesser program see whether it runs.
    OwnedHandle lifeHandle(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.pid));
    const HANDLE probe = memoryHandle ? memoryHandle.get() : lifeHandle.get();
    if (probe != nullptr) {
        // The id may have passed to another program since the snapshot was taken.
        if (hasEnded(probe)) return nullptr;
        const std::string name = imageName(probe);
        // An empty name means the system would not say, which is not taken as a mismatch.
        if (!name.empty() && !processNameMatches(name, {}, entry.name)) return nullptr;
    } else if (memoryError == ERROR_INVALID_PARAMETER) {
        // With neither handle open, this code means no process holds the id. Other errors, such as
        // access denied, still attach with only a failure text.
        return nullptr;
    }
    // The failure text explains the missing memory handle, while the life handle can still report
    // whether the process runs.
    std::string failure = memoryHandle ? std::string() : describeOpenFailure(memoryError, entry.pid);
    return std::make_unique<HandleAttachedProcess>(entry, std::move(memoryHandle), std::move(lifeHandle),
                                                   std::move(failure));
}

}  // namespace gw::win

namespace gw {

// Hands out the Toolhelp-based list as the system's process list.
std::unique_ptr<ProcessList> makeSystemProcessList() { return std::make_unique<win::ToolhelpProcessList>(); }

}  // namespace gw
