// Finding processes by executable name and attaching to one: the OS side of game discovery. Linux reads
// procfs, Windows takes a process snapshot, tests use a scripted list.
#pragma once

#include "platform/process_memory.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

using ProcessId = std::uint32_t;

struct ProcessEntry {
    ProcessId pid = 0;
    // The short name the OS keeps for the process (Linux: /proc/<pid>/comm, Windows: the exe file name).
    std::string name;
    // The first word of the command line as the process was started; a game under Wine shows its Windows
    // path here ("C:\LFS\LFS.exe"). Empty when unknown.
    std::string argv0;
    // The process that started it; 0 when unknown or when it has none.
    ProcessId parent = 0;
    // When it started (AttachedProcess::startTime); 0 when unknown. Filled by `find`.
    std::uint64_t startTime = 0;
};

// True when `executable` names the process, ignoring the letter case of a to z: its short name, the last
// element of argv[0] split at '/' and '\', or the whole of argv[0].
bool processNameMatches(std::string_view name, std::string_view argv0, std::string_view executable);
bool processNameMatches(const ProcessEntry& entry, std::string_view executable);

// One process the program has attached to. Owns the OS handle on its memory (the fd of /proc/<pid>/mem
// on Linux); destroying it closes the handle.
class AttachedProcess {
public:
    virtual ~AttachedProcess() = default;

    virtual ProcessId pid() const = 0;
    // The process's memory, or null when it could not be opened.
    virtual ProcessMemory* memory() = 0;
    // The OS handle value shown in the status hint; 0 when the memory could not be opened.
    virtual std::int64_t handle() const = 0;
    // Why the memory could not be opened and how to fix it; empty when it is open.
    virtual const std::string& openFailure() const = 0;
    // Tries again to open the memory when the first attempt failed (the user may have fixed the
    // permission meanwhile). True when the memory is open afterwards.
    virtual bool reopenMemory() = 0;
    // The cheap check made on every discovery while attached: true while this very process (not a later
    // one that reuses its id) is alive and still carries `executable` as its name.
    virtual bool stillRunningAs(std::string_view executable) = 0;
    // When the process started, in the system's own unit (Linux: clock ticks after boot, Windows: the
    // creation time); with the id it names one run of a program, as ids are reused. 0 when unknown.
    virtual std::uint64_t startTime() const = 0;
};

class ProcessList {
public:
    virtual ~ProcessList() = default;

    // Walks every process in the platform's order and gives the first one named `executable`.
    virtual std::optional<ProcessEntry> findFirst(std::string_view executable) = 0;
    // Every live process named `executable`, in the platform's order.
    virtual std::vector<ProcessEntry> findAll(std::string_view executable) = 0;
    // The names of one process; nothing when no live process has that id.
    virtual std::optional<ProcessEntry> find(ProcessId pid) = 0;
    // Attaches to the process and opens its memory for reading and writing, nothing more. Null when the
    // process has ended meanwhile; an attachment whose memory could not be opened says why.
    virtual std::unique_ptr<AttachedProcess> attach(const ProcessEntry& entry) = 0;

    // The program's own process; 0 when there is none to speak of (a scripted list).
    virtual ProcessId self() const = 0;
    // Whether `pid` was started by `ancestor`, or by a process that `ancestor` started, and so on. The
    // game a program started itself is such a process (under Yama's ptrace scope 1 the only kind whose
    // memory it may open).
    virtual bool descendsFrom(ProcessId pid, ProcessId ancestor);
};

// The process list of the operating system the program runs on.
std::unique_ptr<ProcessList> makeSystemProcessList();

}  // namespace gw
