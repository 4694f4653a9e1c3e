#include "platform/linux/open_failure.h"

#include <cerrno>
#include <cstring>

namespace gw {

std::string describeOpenFailure(const OpenFailureFacts& facts) {
    const std::string head = "cannot open the memory of process " + std::to_string(facts.pid) + ": ";
    if (facts.error == ENOENT || facts.error == ESRCH) return head + "the process has ended.";
    if (facts.error != EACCES && facts.error != EPERM) return head + std::strerror(facts.error) + ".";

    std::string why;
    if (facts.ptraceScope && *facts.ptraceScope >= 3)
        why = "the kernel forbids reading another process's memory until the next restart "
              "(kernel.yama.ptrace_scope = 3).";
    else if (facts.otherUser)
        why = "the game runs as another user.";
    else if (facts.ptraceScope && *facts.ptraceScope >= 1)
        why = "the kernel's ptrace restriction forbids it (kernel.yama.ptrace_scope = " +
              std::to_string(*facts.ptraceScope) + ").";
    else
        why = "permission denied.";
    const std::string program = facts.program.empty() ? "PROGRAM" : facts.program;
    return head + why +
           " To fix it, run the program as the game's user with ptrace allowed "
           "(sudo sysctl kernel.yama.ptrace_scope=0), or give it the cap_sys_ptrace capability "
           "(sudo setcap cap_sys_ptrace=ep " +
           program + ").";
}

}  // namespace gw
