// Runs a program for a test: with its stdin and stdout on pipes (to talk to it while it runs), or to the
// end with both outputs captured. Header-only so every test folder can include it.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace gw::testing {

struct ProgramResult {
    int exitCode = -1;  // -1 when it did not end normally (signal, timeout, not started)
    std::string out;
    std::string err;
};

namespace detail {

inline void ignoreSigpipe() {
    // Writing to a child that has ended must fail with EPIPE, not kill the test.
    static const bool done = [] {
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

inline pid_t spawn(const std::string& path, const std::vector<std::string>& args, int in, int out, int err) {
    std::vector<std::string> words{path};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in >= 0) posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    if (err >= 0) posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

inline int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace detail

// Runs `path` with `args` to its end (killed after `timeout`) and captures stdout and stderr.
inline ProgramResult runProgram(const std::string& path, const std::vector<std::string>& args,
                                std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return {};
    }
    const pid_t pid = detail::spawn(path, args, -1, out[1], err[1]);
    close(out[1]);
    close(err[1]);
    ProgramResult result;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = pid > 0 ? 2 : 0;
    while (open > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    close(out[0]);
    close(err[0]);
    if (pid <= 0) return result;
    if (open > 0) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = open > 0 ? -1 : detail::exitCodeOf(status);
    return result;
}

// A program that runs beside the test: the test writes lines to its stdin and reads lines from its
// stdout. Destroying it kills the program if it still runs.
class ChildProcess {
public:
    ChildProcess(const std::string& path, const std::vector<std::string>& args) {
        detail::ignoreSigpipe();
        int in[2];
        int out[2];
        if (pipe2(in, O_CLOEXEC) != 0) return;
        if (pipe2(out, O_CLOEXEC) != 0) {
            close(in[0]);
            close(in[1]);
            return;
        }
        pid_ = detail::spawn(path, args, in[0], out[1], -1);
        close(in[0]);
        close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        kill(SIGKILL);
        if (stdin_ >= 0) close(stdin_);
        if (stdout_ >= 0) close(stdout_);
    }

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }

    // Writes `line` and a newline to the program's stdin.
    bool send(const std::string& line) {
        if (stdin_ < 0) return false;
        const std::string text = line + "\n";
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t put = write(stdin_, text.data() + done, text.size() - done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            done += static_cast<std::size_t>(put);
        }
        return true;
    }

    // The next line of its stdout, without the newline; nothing at the end of the output or after
    // `timeout`.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto end = buffered_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffered_.substr(0, end);
                buffered_.erase(0, end + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || stdout_ < 0) return std::nullopt;
            pollfd fd{stdout_, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            const ssize_t got = read(stdout_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return std::nullopt;
            buffered_.append(buffer, static_cast<std::size_t>(got));
        }
    }

    // Sends `signal` and reaps the program; gives its exit code (-1 after a signal).
    int kill(int signal = SIGTERM) {
        if (pid_ <= 0 || reaped_) return exitCode_;
        ::kill(pid_, signal);
        return wait();
    }

    // Waits for the program to end; gives its exit code (-1 after a signal).
    int wait() {
        if (pid_ <= 0 || reaped_) return exitCode_;
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        exitCode_ = detail::exitCodeOf(status);
        return exitCode_;
    }

    bool running() {
        if (pid_ <= 0 || reaped_) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            reaped_ = true;
            exitCode_ = detail::exitCodeOf(status);
            return false;
        }
        return true;
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    std::string buffered_;
    bool reaped_ = false;
    int exitCode_ = -1;
};

// Reads the child's lines until one holds `text`, for at most `within`; the lines read are kept in
// `seen` for a failure message.
inline bool waitForLine(ChildProcess& child, const std::string& text, std::chrono::milliseconds within,
                        std::string& seen) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + within;
    while (Clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        const auto line = child.readLine(left);
        if (!line) return false;
        seen += *line + "\n";
        if (line->find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace gw::testing
