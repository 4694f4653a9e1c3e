// Says why the memory of a game process could not be opened and how the user can allow it. On Linux the
// usual cause is the kernel's ptrace restriction, which hits a game under Wine like any other process.
#pragma once

#include "platform/process_list.h"

#include <optional>
#include <string>

namespace gw {

struct OpenFailureFacts {
    int error = 0;  // errno of the failed open
    ProcessId pid = 0;
    // kernel.yama.ptrace_scope; nothing when the kernel has no Yama.
    std::optional<int> ptraceScope;
    // The game belongs to another user than the one the program runs as.
    bool otherUser = false;
    // The program's own path, for the setcap command it suggests.
    std::string program;
};

std::string describeOpenFailure(const OpenFailureFacts& facts);

}  // namespace gw
