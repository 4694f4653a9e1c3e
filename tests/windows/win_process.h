// Runs the Windows programs for the tests: to the end with their output captured, or beside the test
// with its stdin and stdout on pipes. The programs are found next to each other in the build, relative to
// the test program's own folder.
#pragma once

#include "platform/windows/wide_text.h"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace gw::testing {

// A null module means the running test program. The buffer is cut to the length GetModuleFileNameW
// returns.
inline std::filesystem::path ownFolder() {
    std::wstring path(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return std::filesystem::path(path).parent_path();
}

// gearwick-cli.exe, gearwick-sim.exe and lfs.exe.
inline std::filesystem::path programPath(const std::string& file) {
    // The folder named by GW_PROGRAM_FOLDER is joined to the test's folder, and lexically_normal
    // folds away any ".." steps.
    return (ownFolder() / GW_PROGRAM_FOLDER / file).lexically_normal();
}

namespace detail {

// Words without a space, tab or quote pass unchanged, and an empty word becomes "". Trailing
// backslashes are doubled so they cannot escape the closing quote. For example, `my dir\` becomes
// `"my dir\\"`.
inline std::wstring quote(const std::wstring& word) {
    if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos) return word;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// The program comes first. Each argument is widened to UTF-16 and quoted separately.
inline std::wstring commandLine(const std::filesystem::path& program, const std::vector<std::string>& args) {
    std::wstring line = quote(program.wstring());
    for (const auto& arg : args) line += L" " + quote(win::widen(arg));
    return line;
}

// A pipe whose one end is inherited by the child.
struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    // The end the parent keeps is made non-inheritable, so only the parent holds it. If the child
    // held a copy, closing the parent's end would not close the pipe.
    bool open(bool childReads) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (CreatePipe(&read, &write, &inherit, 0) == 0) return false;
        SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0);
        return true;
    }
    void close() {
        if (read != nullptr) CloseHandle(read);
        if (write != nullptr) CloseHandle(write);
        read = write = nullptr;
    }
};

// With inheritance on, the child receives the inheritable pipe ends passed as its standard
// handles. The thread handle is closed at once. The caller owns the returned process handle, or
// gets nullptr on failure.
inline HANDLE start(const std::filesystem::path& program, const std::vector<std::string>& args, HANDLE in,
                    HANDLE out, HANDLE err) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION info{};
    std::wstring line = commandLine(program, args);
    if (CreateProcessW(program.wstring().c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                       nullptr, &startup, &info) == 0)
        return nullptr;
    CloseHandle(info.hThread);
    return info.hProcess;
}

// Reads until ReadFile fails or returns nothing, which happens once every write end of the pipe is
// closed.
inline void readAll(HANDLE pipe, std::string& sink) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0) sink.append(buffer, got);
}

}  // namespace detail

struct ProgramResult {
    int exitCode = -1;  // -1 when it was not started or did not end in time
    std::string out;
    std::string err;
};

// The parent's write ends are closed right after the start, so each reader sees the end when the
// program exits. Both pipes are drained on threads, so a program filling one pipe's buffer cannot
// stall while the other is waited on.
inline ProgramResult runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                                std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    ProgramResult result;
    detail::Pipe out;
    detail::Pipe err;
    if (!out.open(false) || !err.open(false)) return result;
    const HANDLE process = detail::start(program, args, GetStdHandle(STD_INPUT_HANDLE), out.write, err.write);
    CloseHandle(out.write);
    CloseHandle(err.write);
    out.write = err.write = nullptr;
    std::thread errReader([&] { detail::readAll(err.read, result.err); });
    if (process != nullptr) {
        std::thread outReader([&] { detail::readAll(out.read, result.out); });
        // On timeout the program is terminated and exitCode stays -1. Its pipes then close, which
        // ends outReader.
        if (WaitForSingleObject(process, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process, &code);
            result.exitCode = static_cast<int>(code);
        } else {
            TerminateProcess(process, 1);
        }
        outReader.join();
        CloseHandle(process);
    } else {
        out.close();
        err.close();
    }
    errReader.join();
    out.close();
    err.close();
    return result;
}

// A program beside the test, talked to through its stdin and stdout. Destroying it ends the program.
class ChildProcess {
public:
    // `mergeErrors`: its standard error comes through the same pipe as its standard output.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args, bool mergeErrors = false) {
        // The child reads from `in` and writes into `out`. If either pipe cannot be made, process_
        // stays null and started() is false.
        detail::Pipe in;
        detail::Pipe out;
        if (!in.open(true) || !out.open(false)) {
            in.close();
            out.close();
            return;
        }
        // Without mergeErrors, the child writes its errors to the test's own standard error.
        process_ = detail::start(program, args, in.read, out.write, mergeErrors ? out.write : GetStdHandle(STD_ERROR_HANDLE));
        // The parent's copies of the child's ends are closed, so stdout_ reaches its end when the
        // child exits.
        CloseHandle(in.read);
        CloseHandle(out.write);
        stdin_ = in.write;
        stdout_ = out.read;
        if (process_ == nullptr) return;
        pid_ = GetProcessId(process_);
        // The reader thread buffers output, so readLine can wait with a timeout instead of
        // blocking in ReadFile.
        reader_ = std::thread([this] { readLines(); });
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // The order matters. The child is ended and its stdin closed, then the reader is joined, and
    // only then is stdout_ closed. This keeps the handle from being closed under a running
    // ReadFile.
    ~ChildProcess() {
        kill();
        if (stdin_ != nullptr) CloseHandle(stdin_);
        if (reader_.joinable()) reader_.join();
        if (stdout_ != nullptr) CloseHandle(stdout_);
        if (process_ != nullptr) CloseHandle(process_);
    }

    bool started() const { return process_ != nullptr; }
    DWORD pid() const { return pid_; }
    HANDLE handle() const { return process_; }

    bool send(const std::string& line) {
        const std::string text = line + "\n";
        DWORD put = 0;
        // Succeeds only when the whole line, newline included, was written.
        return stdin_ != nullptr && WriteFile(stdin_, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) != 0 &&
               put == text.size();
    }

    std::optional<std::string> readLine(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        // Waits until a full line is buffered or output has ended.
        if (!arrived_.wait_for(lock, timeout, [this] { return buffered_.find('\n') != std::string::npos || ended_; }))
            return std::nullopt;
        const auto end = buffered_.find('\n');
        // If output ended on a partial line, that text stays buffered and nothing is returned.
        if (end == std::string::npos) return std::nullopt;
        std::string line = buffered_.substr(0, end);
        buffered_.erase(0, end + 1);
        // A trailing carriage return is dropped, so "\r\n" lines compare like "\n" lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }

    // Ends it as if it crashed and waits until it is gone.
    void kill() {
        if (process_ == nullptr) return;
        // A process that has already ended is not terminated again. The wait of up to 30 s then
        // lets the process finish going away.
        if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 1);
        WaitForSingleObject(process_, 30000);
    }

    // Waits for the end; its exit code, or -1 after `timeout`.
    int wait(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        // Also -1 when the program never started.
        if (process_ == nullptr || WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        return static_cast<int>(code);
    }

private:
    // Runs on reader_. Each chunk is appended under the mutex and wakes readLine. ended_ is set
    // once the pipe reports its end.
    void readLines() {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(stdout_, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0) {
            const std::lock_guard lock(mutex_);
            buffered_.append(buffer, got);
            arrived_.notify_all();
        }
        const std::lock_guard lock(mutex_);
        ended_ = true;
        arrived_.notify_all();
    }

    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
    HANDLE stdin_ = nullptr;
    HANDLE stdout_ = nullptr;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::string buffered_;
    bool ended_ = false;
};

// The simulator, started and waited for until it has laid out its memory ("ready <pid>").
class SimProcess {
public:
    explicit SimProcess(const std::vector<std::string>& args, const std::filesystem::path& program = programPath("lfs.exe"))
        : child_(program, args) {
        // Lines before "ready " are discarded. The pid in that line must match the child's own
        // pid, or ready_ stays false. ready_ also stays false if output ends, or no line comes
        // within 30 s.
        while (auto line = child_.readLine(std::chrono::seconds(30))) {
            if (line->rfind("ready ", 0) == 0) {
                ready_ = std::stoul(line->substr(6)) == child_.pid();
                break;
            }
        }
    }

    bool ready() const { return ready_; }
    DWORD pid() const { return child_.pid(); }
    std::string pidText() const { return std::to_string(child_.pid()); }
    bool send(const std::string& command) { return child_.send(command); }
    std::optional<std::string> readLine(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return child_.readLine(timeout);
    }
    void kill() { child_.kill(); }
    ChildProcess& child() { return child_; }

private:
    ChildProcess child_;
    bool ready_ = false;
};

}  // namespace gw::testing
