/*
 * Implements the scripted process list. Processes sit in a deque found by a linear search on pid;
 * `start` gives each run a new run number, and `end` only marks a process dead. The lookups walk
 * the deque and count full walks. `attach` wraps a live process in an `Attached` that holds a
 * reference back to the list, the pid and the run number, and checks on each use that the same run
 * is still alive. `Attached` objects raise the list's handle counters when memory opens and lower
 * `openHandles_` when destroyed, so the list must outlive every one it hands out.
 */
#include "platform/fake/fake_process_list.h"

#include <algorithm>

namespace gw {

class FakeProcessList::Attached final : public AttachedProcess {
public:
    // Opening memory is tried at once; on failure `handle_` stays 0 and `failure_` holds the
    // reason, and `reopenMemory` can try again.
    Attached(FakeProcessList& list, const Process& process) : list_(list), pid_(process.pid), run_(process.run) {
        reopenMemory();
    }
    ~Attached() override {
        // Handles start at 100, so 0 means nothing was opened and there is nothing to give back.
        if (handle_ != 0) --list_.openHandles_;
    }

    ProcessId pid() const override { return pid_; }
    std::uint64_t startTime() const override { return run_; }
    ProcessMemory* memory() override { return memory_.get(); }
    std::int64_t handle() const override { return handle_; }
    const std::string& openFailure() const override { return failure_; }

    bool reopenMemory() override {
        // Already open: no second handle is counted.
        if (memory_) return true;
        const Process* process = current();
        if (process == nullptr) return false;
        // Refreshed on each try, so once the test clears `openFailure` the next try succeeds and
        // `failure_` becomes empty.
        failure_ = process->openFailure;
        if (!failure_.empty()) return false;
        // The memory is shared with the list's `Process`, so bytes the test pokes later are seen
        // through this handle.
        memory_ = process->access ? process->access : std::shared_ptr<ProcessMemory>(process->memory);
        handle_ = list_.nextHandle_++;
        // Two attaches make openHandles 2 and mostHandles 2; destroying one leaves openHandles 1
        // and mostHandles 2.
        list_.mostHandles_ = std::max(list_.mostHandles_, ++list_.openHandles_);
        return true;
    }

    bool stillRunningAs(std::string_view executable) override {
        // Counted even when the process is gone.
        ++list_.probes_;
        const Process* process = current();
        return process != nullptr && processNameMatches(process->name, process->argv0, executable);
    }

private:
    const Process* current() const {
        const Process* process = list_.process(pid_);
        // After `start` reuses the pid, the run differs, so this handle sees its process as gone
        // although the pid is alive again.
        return (process != nullptr && process->alive && process->run == run_) ? process : nullptr;
    }

    FakeProcessList& list_;
    ProcessId pid_;
    std::uint64_t run_;
    std::shared_ptr<ProcessMemory> memory_;
    std::int64_t handle_ = 0;
    std::string failure_;
};

FakeProcessList::Process& FakeProcessList::start(ProcessId pid, std::string name, std::string argv0) {
    Process fresh;
    fresh.pid = pid;
    fresh.name = std::move(name);
    fresh.argv0 = std::move(argv0);
    // Runs start at 1, so no started process keeps the default run 0.
    fresh.run = nextRun_++;
    // The slot is reused, so a reference to the old `Process` now sees the new run; the list holds
    // at most one entry per pid.
    if (Process* old = process(pid)) {
        *old = std::move(fresh);
        return *old;
    }
    processes_.push_back(std::move(fresh));
    return processes_.back();
}

void FakeProcessList::end(ProcessId pid) {
    // An unknown pid is ignored.
    if (Process* p = process(pid)) p->alive = false;
}

FakeProcessList::Process* FakeProcessList::process(ProcessId pid) {
    const auto it =
        std::find_if(processes_.begin(), processes_.end(), [pid](const Process& p) { return p.pid == pid; });
    return it == processes_.end() ? nullptr : &*it;
}

std::optional<ProcessEntry> FakeProcessList::findFirst(std::string_view executable) {
    // Counted once per call, even when the walk stops at the first match.
    ++fullWalks_;
    for (const Process& p : processes_)
        if (p.alive && processNameMatches(p.name, p.argv0, executable))
            return ProcessEntry{p.pid, p.name, p.argv0, p.parent};
    return std::nullopt;
}

std::vector<ProcessEntry> FakeProcessList::findAll(std::string_view executable) {
    ++fullWalks_;
    std::vector<ProcessEntry> found;
    for (const Process& p : processes_)
        if (p.alive && processNameMatches(p.name, p.argv0, executable)) found.push_back({p.pid, p.name, p.argv0, p.parent});
    return found;
}

std::optional<ProcessEntry> FakeProcessList::find(ProcessId pid) {
    const Process* p = process(pid);
    if (p == nullptr || !p->alive) return std::nullopt;
    // Only this lookup fills the run number into the entry.
    return ProcessEntry{p->pid, p->name, p->argv0, p->parent, p->run};
}

std::unique_ptr<AttachedProcess> FakeProcessList::attach(const ProcessEntry& entry) {
    const Process* p = process(entry.pid);
    // Matched by pid alone; the handle takes whatever run that pid has now.
    if (p == nullptr || !p->alive) return nullptr;
    return std::make_unique<Attached>(*this, *p);
}

}  // namespace gw
