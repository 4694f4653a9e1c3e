// Several programs writing the same file at the same moment, for the tests of files that every Gearwick
// program of the user shares: each "program" is a child process, and all of them start their work
// together.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace gw::testing {

// Runs `program(i)` for i from 0 to count - 1, each in a child process of its own; the children wait
// until all of them exist, so their work overlaps. Gives how many did not report success.
inline int runProgramsAtOnce(int count, const std::function<bool(int)>& program) {
    int go[2];
    if (pipe(go) != 0) return count;
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t child = fork();
        if (child < 0) break;
        if (child == 0) {
            close(go[1]);
            char start = 0;
            // Blocks until the parent closes its end: the moment every child has been started.
            while (read(go[0], &start, 1) < 0) {
            }
            _exit(program(i) ? 0 : 1);
        }
        children.push_back(child);
    }
    close(go[0]);
    close(go[1]);
    int failed = count - static_cast<int>(children.size());
    for (const pid_t child : children) {
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    return failed;
}

}  // namespace gw::testing
