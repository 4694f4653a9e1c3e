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
    // Under scope 1 a process may open the memory of its own descendants: a game that Gearwick starts
    // needs no change to the system. Scope 2 and 3, and a game of another user, leave only the wider ways.
    if (facts.ptraceScope == 1 && !facts.otherUser)
        return head + why +
               " To fix it, start LFS from Gearwick, or allow tracing: sudo sysctl kernel.yama.ptrace_scope=0, or "
               "sudo setcap cap_sys_ptrace=ep " +
               program + ". Gearwick starts LFS with \"Start LFS\" in its status bar, or with gearwick-cli launch -- "
               "COMMAND.";
    // Another user's game stays closed whatever the sysctl says: only its user, root or the capability
    // may open it.
    if (facts.otherUser && !(facts.ptraceScope && *facts.ptraceScope >= 3))
        return head + why +
               " To fix it, run the program as the game's user, or give it the cap_sys_ptrace capability "
               "(sudo setcap cap_sys_ptrace=ep " +
               program + ").";
    return head + why +
           " To fix it, run the program as the game's user with ptrace allowed "
           "(sudo sysctl kernel.yama.ptrace_scope=0), or give it the cap_sys_ptrace capability "
           "(sudo setcap cap_sys_ptrace=ep " +
           program + ").";
}

}  // namespace gw
