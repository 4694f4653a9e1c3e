// Starts a program with fork and exec. The child makes a session of its own, so the game neither gets
// the hang-up of the terminal Gearwick was started from nor the signals sent to Gearwick's process
// group, and it stays a child of Gearwick, which Yama's ptrace scope 1 asks of a process whose memory
// Gearwick opens. A failed exec comes back to the parent through a pipe that closes on exec.
#include "platform/process_launcher.h"
#include "platform/safe_file.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string_view>

extern char** environ;

namespace gw {
namespace {

enum class Stage : int { Session, Folder, Streams, Exec };

struct ChildFailure {
    Stage stage;
    int error;
};

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string reason(int error) { return std::strerror(error); }

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The PATH is searched here rather than by execvp in the child, which may not allocate after a fork
// in a program with threads.
std::optional<std::string> findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = folders.find(':', begin);
        std::string folder(folders.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
        if (folder.empty()) folder = ".";
        const std::string candidate = folder + "/" + program;
        if (isExecutableFile(candidate)) return candidate;
        if (end == std::string_view::npos) return std::nullopt;
        begin = end + 1;
    }
}

// Only async-signal-safe calls from here to the exec.
[[noreturn]] void fail(int pipe, Stage stage) {
    const ChildFailure failure{stage, errno};
    [[maybe_unused]] const ssize_t written = ::write(pipe, &failure, sizeof failure);
    ::_exit(127);
}

bool moveTo(int fd, int target) {
    if (fd != target) return ::dup2(fd, target) == target;
    const int flags = ::fcntl(fd, F_GETFD);
    return flags >= 0 && ::fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC) == 0;
}

[[noreturn]] void runChild(int pipe, const char* folder, int input, int output, const char* program, char* const* argv) {
    if (::setsid() < 0) fail(pipe, Stage::Session);
    if (folder != nullptr && ::chdir(folder) != 0) fail(pipe, Stage::Folder);
    if (!moveTo(input, STDIN_FILENO) || !moveTo(output, STDOUT_FILENO) || !moveTo(output, STDERR_FILENO))
        fail(pipe, Stage::Streams);
    // The game gets the signal state a shell would give it, not the one of the program that started it.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (const int signal : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGCHLD, SIGUSR1, SIGUSR2})
        ::sigaction(signal, &standard, nullptr);
    ::execve(program, argv, environ);
    fail(pipe, Stage::Exec);
}

std::string describeEnd(int status, bool& failed) {
    if (WIFEXITED(status)) {
        failed = WEXITSTATUS(status) != 0;
        return "exit code " + std::to_string(WEXITSTATUS(status));
    }
    failed = true;
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

class ForkExecLauncher final : public ProcessLauncher {
public:
    LaunchResult launch(const LaunchRequest& request) override {
        if (request.arguments.empty() || request.arguments.front().empty())
            return {std::nullopt, "there is no program to start."};
        const std::string& name = request.arguments.front();
        std::string program = name;
        if (name.find('/') == std::string::npos) {
            const auto found = findOnPath(name);
            if (!found) return {std::nullopt, "there is no program " + quoted(name) + " on the PATH."};
            program = *found;
        }

        const Descriptor input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        // Not through a link, and not waiting for a reader of a FIFO: the output file is a plain file.
        const Descriptor output(request.output.empty()
                                    ? ::open("/dev/null", O_WRONLY | O_CLOEXEC)
                                    : ::open(request.output.c_str(),
                                             O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644));
        if (output.get() < 0)
            return {std::nullopt, "its output cannot be written to " + quoted(request.output.string()) + ": " +
                                      reason(errno) + "."};
        struct stat outputKind {};
        if (!request.output.empty()) {
            if (::fstat(output.get(), &outputKind) != 0 || !S_ISREG(outputKind.st_mode))
                return {std::nullopt, "its output cannot be written to " + quoted(request.output.string()) + ": " +
                                          notRegularFile(request.output, Links::Refuse)
                                              .value_or("the file is not a regular file") +
                                          "."};
            // The game's own writes block as they would on any file.
            ::fcntl(output.get(), F_SETFL, O_WRONLY | O_APPEND);
        }
        if (input.get() < 0) return {std::nullopt, "cannot open /dev/null: " + reason(errno) + "."};

        std::array<int, 2> report{};
        if (::pipe2(report.data(), O_CLOEXEC) != 0)
            return {std::nullopt, quoted(name) + ": " + reason(errno) + "."};
        Descriptor readEnd(report[0]);
        Descriptor writeEnd(report[1]);

        // Everything the child needs is made before the fork.
        std::vector<std::string> words = request.arguments;
        std::vector<char*> argv;
        argv.reserve(words.size() + 1);
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        const std::string folder = request.folder.string();

        const pid_t pid = ::fork();
        if (pid < 0) return {std::nullopt, quoted(name) + ": " + reason(errno) + "."};
        if (pid == 0)
            runChild(writeEnd.get(), folder.empty() ? nullptr : folder.c_str(), input.get(), output.get(),
                     program.c_str(), argv.data());

        writeEnd.reset();
        ChildFailure failure{};
        ssize_t got = 0;
        do {
            got = ::read(readEnd.get(), &failure, sizeof failure);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            children_.push_back(pid);
            return {static_cast<ProcessId>(pid), {}};
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        switch (failure.stage) {
            case Stage::Folder:
                return {std::nullopt, "the folder " + quoted(folder) + " cannot be entered: " + reason(failure.error) + "."};
            case Stage::Session:
            case Stage::Streams:
            case Stage::Exec:
                break;
        }
        return {std::nullopt, quoted(name) + ": " + reason(failure.error) + "."};
    }

    std::vector<EndedProcess> collectEnded() override {
        std::vector<EndedProcess> ended;
        for (auto it = children_.begin(); it != children_.end();) {
            int status = 0;
            const pid_t done = ::waitpid(*it, &status, WNOHANG);
            if (done == 0 || (done < 0 && errno == EINTR)) {
                ++it;
                continue;
            }
            EndedProcess process;
            process.pid = static_cast<ProcessId>(*it);
            if (done == *it) {
                process.how = describeEnd(status, process.failed);
            } else {
                process.how = "an unknown status";  // collected by someone else
            }
            ended.push_back(std::move(process));
            it = children_.erase(it);
        }
        return ended;
    }

private:
    std::vector<pid_t> children_;
};

}  // namespace

std::unique_ptr<ProcessLauncher> makeSystemLauncher() { return std::make_unique<ForkExecLauncher>(); }

}  // namespace gw
