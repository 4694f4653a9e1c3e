#include "ui/program_console.h"

#include "platform/windows/wide_text.h"

#include <windows.h>

#include <cstdio>

namespace gw {
namespace {

bool gAttached = false;

// A standard error that was handed over (a pipe or a file of a script) goes first.
bool redirected(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    const DWORD type = GetFileType(handle);
    return type == FILE_TYPE_PIPE || type == FILE_TYPE_DISK;
}

}  // namespace

void useStartingConsole() {
    // Standard handles that were handed over stay as they are; the console only serves what was not.
    const bool outHanded = redirected(GetStdHandle(STD_OUTPUT_HANDLE));
    const bool errHanded = redirected(GetStdHandle(STD_ERROR_HANDLE));
    if (AttachConsole(ATTACH_PARENT_PROCESS) == 0) return;
    gAttached = true;
    FILE* ignored = nullptr;
    if (!outHanded) freopen_s(&ignored, "CONOUT$", "w", stdout);
    if (!errHanded) freopen_s(&ignored, "CONOUT$", "w", stderr);
}

void reportError(const std::string& text) {
    const std::string line = "gearwick: " + text + "\r\n";
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (redirected(err)) {
        WriteFile(err, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        return;
    }
    if (gAttached) {
        const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE) {
            const std::wstring wide = win::widen(line);
            WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
            CloseHandle(console);
            return;
        }
    }
    MessageBoxW(nullptr, win::widen(text).c_str(), L"Gearwick", MB_OK | MB_ICONERROR);
}

}  // namespace gw
