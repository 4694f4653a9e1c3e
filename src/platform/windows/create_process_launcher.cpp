// Starts a program with CreateProcess. It gets no console of its own and none of Gearwick's (so closing
// the console of gearwick-cli.exe does not end it), it leaves the job Gearwick may run in where the job
// allows it (so a job that kills its processes at the end does not take the game along), and only its
// three standard handles are inherited.
#include "platform/process_launcher.h"

#include "platform/command_line.h"
#include "platform/windows/wide_text.h"

#include <windows.h>

#include <array>
#include <vector>

namespace gw {
namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string systemMessage(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length != 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
    if (buffer != nullptr) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    if (text.empty()) return "Windows error " + std::to_string(error) + ".";
    return win::narrow(text) + ".";
}

class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (handle_ != nullptr) CloseHandle(handle_);
    }
    HANDLE get() const { return handle_; }
    HANDLE release() {
        HANDLE handle = handle_;
        handle_ = nullptr;
        return handle;
    }

private:
    HANDLE handle_;
};

HANDLE openInheritable(const std::wstring& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

class CreateProcessLauncher final : public ProcessLauncher {
public:
    ~CreateProcessLauncher() override {
        for (const Started& started : started_) CloseHandle(started.process);
    }

    LaunchResult launch(const LaunchRequest& request) override {
        if (request.arguments.empty() || request.arguments.front().empty())
            return {std::nullopt, "there is no program to start."};
        const std::string& name = request.arguments.front();

        Handle input(openInheritable(L"NUL", GENERIC_READ, OPEN_EXISTING));
        Handle output(request.output.empty()
                          ? openInheritable(L"NUL", GENERIC_WRITE, OPEN_EXISTING)
                          : openInheritable(request.output.wstring(), FILE_APPEND_DATA, OPEN_ALWAYS));
        if (output.get() == nullptr)
            return {std::nullopt, "its output cannot be written to " + quoted(win::narrow(request.output.wstring())) +
                                      ": " + systemMessage(GetLastError())};
        if (input.get() == nullptr) return {std::nullopt, "NUL cannot be opened: " + systemMessage(GetLastError())};

        // LFS looks for its data in the folder it starts in: without a folder that is its own.
        std::filesystem::path folder = request.folder;
        const std::filesystem::path program = win::widen(name);
        if (folder.empty() && program.has_parent_path()) folder = program.parent_path();

        std::wstring commandLine = win::widen(windowsCommandLine(request.arguments));

        // Wine starts the program with every inheritable handle whatever the list below says: the
        // standard handles this program was given (a script's pipe) are kept from it, or the game would
        // hold that pipe open, and its reader waiting, for as long as it runs.
        for (const DWORD standard : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
            const HANDLE handle = GetStdHandle(standard);
            if (handle != nullptr && handle != INVALID_HANDLE_VALUE) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
        }
        std::array<HANDLE, 2> inherited{input.get(), output.get()};
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        std::vector<unsigned char> storage(size);
        auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
        if (InitializeProcThreadAttributeList(attributes, 1, 0, &size) == 0)
            return {std::nullopt, quoted(name) + ": " + systemMessage(GetLastError())};
        UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                  sizeof inherited, nullptr, nullptr);

        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof startup;
        startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        startup.StartupInfo.hStdInput = input.get();
        startup.StartupInfo.hStdOutput = output.get();
        startup.StartupInfo.hStdError = output.get();
        PROCESS_INFORMATION info{};
        const std::wstring folderText = folder.wstring();
        const DWORD flags = EXTENDED_STARTUPINFO_PRESENT | CREATE_NEW_PROCESS_GROUP | DETACHED_PROCESS |
                            CREATE_UNICODE_ENVIRONMENT;
        BOOL created = FALSE;
        DWORD error = ERROR_SUCCESS;
        // Leaving the job is refused by a job that does not allow it; then the game stays in it.
        for (const DWORD extra : {static_cast<DWORD>(CREATE_BREAKAWAY_FROM_JOB), static_cast<DWORD>(0)}) {
            created = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags | extra, nullptr,
                                     folderText.empty() ? nullptr : folderText.c_str(), &startup.StartupInfo, &info);
            error = created != 0 ? ERROR_SUCCESS : GetLastError();
            if (created != 0 || error != ERROR_ACCESS_DENIED) break;
        }
        DeleteProcThreadAttributeList(attributes);
        if (created == 0) {
            if (error == ERROR_DIRECTORY || (!folderText.empty() && GetFileAttributesW(folderText.c_str()) ==
                                                                        INVALID_FILE_ATTRIBUTES))
                return {std::nullopt, "the folder " + quoted(win::narrow(folderText)) +
                                          " cannot be entered: " + systemMessage(error)};
            return {std::nullopt, quoted(name) + ": " + systemMessage(error)};
        }
        CloseHandle(info.hThread);
        started_.push_back({static_cast<ProcessId>(info.dwProcessId), info.hProcess});
        return {static_cast<ProcessId>(info.dwProcessId), {}};
    }

    std::vector<EndedProcess> collectEnded() override {
        std::vector<EndedProcess> ended;
        for (auto it = started_.begin(); it != started_.end();) {
            if (WaitForSingleObject(it->process, 0) == WAIT_TIMEOUT) {
                ++it;
                continue;
            }
            DWORD code = 0;
            GetExitCodeProcess(it->process, &code);
            ended.push_back({it->pid, "exit code " + std::to_string(code), code != 0});
            CloseHandle(it->process);
            it = started_.erase(it);
        }
        return ended;
    }

private:
    struct Started {
        ProcessId pid;
        HANDLE process;
    };
    std::vector<Started> started_;
};

}  // namespace

std::unique_ptr<ProcessLauncher> makeSystemLauncher() { return std::make_unique<CreateProcessLauncher>(); }

}  // namespace gw
