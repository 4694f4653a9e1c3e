// Processes through a Toolhelp snapshot, and attachment through process handles. While attached, whether
// the game still runs is a wait on its handle, not another snapshot.
#pragma once

#include "platform/process_list.h"

namespace gw::win {

class ToolhelpProcessList final : public ProcessList {
public:
    std::optional<ProcessEntry> findFirst(std::string_view executable) override;
    std::vector<ProcessEntry> findAll(std::string_view executable) override;
    std::optional<ProcessEntry> find(ProcessId pid) override;
    std::unique_ptr<AttachedProcess> attach(const ProcessEntry& entry) override;
    ProcessId self() const override;
    // One snapshot for the whole line of parents.
    bool descendsFrom(ProcessId pid, ProcessId ancestor) override;
};

// Why a process's memory could not be opened, from the error of OpenProcess, and how to allow it.
std::string describeOpenFailure(unsigned long error, ProcessId pid);

}  // namespace gw::win
