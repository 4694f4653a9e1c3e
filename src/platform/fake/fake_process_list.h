// A scripted process list for tests: processes with names, a memory image each, a switch that makes
// opening their memory fail, and counters that show how a discovery went (full walks, probes, handles).
#pragma once

#include "platform/fake/memory_image.h"
#include "platform/process_list.h"

#include <cstdint>
#include <memory>
#include <string>
#include <deque>

namespace gw {

class FakeProcessList final : public ProcessList {
public:
    struct Process {
        ProcessId pid = 0;
        std::string name;
        std::string argv0;
        std::shared_ptr<MemoryImage> memory = std::make_shared<MemoryImage>();
        // When set, attaching hands out this road to the memory instead (a wrapper that injects faults).
        std::shared_ptr<ProcessMemory> access;
        // Non-empty: opening the memory fails with this reason.
        std::string openFailure;
        // Tells apart two runs that share an id.
        std::uint64_t run = 0;
        bool alive = true;
        ProcessId parent = 0;
    };

    // Starts a process; a live one with the same id is replaced, as if it ended and the id was reused.
    Process& start(ProcessId pid, std::string name, std::string argv0 = {});
    // Ends a process; it stays in the list as dead until started again.
    void end(ProcessId pid);
    Process* process(ProcessId pid);

    std::optional<ProcessEntry> findFirst(std::string_view executable) override;
    std::vector<ProcessEntry> findAll(std::string_view executable) override;
    std::optional<ProcessEntry> find(ProcessId pid) override;
    std::unique_ptr<AttachedProcess> attach(const ProcessEntry& entry) override;
    ProcessId self() const override { return self_; }
    // The process that plays the program itself; 0 (the start value) for none.
    void setSelf(ProcessId pid) { self_ = pid; }

    int fullWalks() const { return fullWalks_; }
    int probes() const { return probes_; }
    int openHandles() const { return openHandles_; }
    int mostHandlesOpenAtOnce() const { return mostHandles_; }
    std::int64_t lastHandle() const { return nextHandle_ - 1; }

private:
    class Attached;
    friend class Attached;

    std::deque<Process> processes_;  // deque: references handed out stay valid
    std::uint64_t nextRun_ = 1;
    std::int64_t nextHandle_ = 100;
    int fullWalks_ = 0;
    int probes_ = 0;
    int openHandles_ = 0;
    int mostHandles_ = 0;
    ProcessId self_ = 0;
};

}  // namespace gw
