// gearwick-sim for Windows: the same stand-in game as on Linux, with a Win32 process loop. Standard input
// is read on a thread of its own (a pipe cannot be waited on together with window messages); the main
// thread waits for its lines, the window's messages and the next tick at once.
#include "platform/windows/wide_text.h"
#include "platform/program_text.h"
#include "sim/address_space.h"
#include "sim/command.h"
#include "sim/game_layout.h"
#include "sim/sim_options.h"
#include "sim/stand_in_game.h"
#include "sim/windows/game_window.h"

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using gw::sim::Command;
using gw::sim::StandInGame;
using Clock = StandInGame::Clock;

constexpr auto kTickInterval = std::chrono::milliseconds(10);

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void complain(const std::string& message) {
    std::fprintf(stderr, "gearwick-sim: %s\n", message.c_str());
    std::fflush(stderr);
}

// The arguments as UTF-8: the narrow argv of main is in the ANSI code page.
std::vector<std::string> arguments() {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i) result.push_back(gw::win::narrow(words[i]));
    LocalFree(words);
    return result;
}

// Reads standard input on its own thread and hands complete lines to the main thread.
class InputLines {
public:
    InputLines() : ready_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
        std::thread([this] { readAll(); }).detach();
    }

    HANDLE readyEvent() const { return ready_; }

    // The lines that arrived since the last call.
    std::vector<std::string> take() {
        const std::lock_guard lock(mutex_);
        std::vector<std::string> lines(lines_.begin(), lines_.end());
        lines_.clear();
        return lines;
    }

private:
    void readAll() {
        const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
        std::string pending;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(input, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0) {
            pending.append(buffer, got);
            for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
                std::string line = pending.substr(0, end);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                pending.erase(0, end + 1);
                push(std::move(line));
            }
        }
        // The end of input is not a command; a last line without its newline still is one.
        if (!pending.empty()) push(std::move(pending));
    }

    void push(std::string line) {
        {
            const std::lock_guard lock(mutex_);
            lines_.push_back(std::move(line));
        }
        SetEvent(ready_);
    }

    HANDLE ready_;
    std::mutex mutex_;
    std::deque<std::string> lines_;
};

// A handle that becomes signalled when the program that started this one ends, so that a test or a
// desktop program that dies leaves no simulator behind; null when the parent is unknown or gone already.
HANDLE parentProcess() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return nullptr;
    DWORD parent = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more != 0; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == GetCurrentProcessId()) {
            parent = entry.th32ParentProcessID;
            break;
        }
    }
    CloseHandle(snapshot);
    if (parent == 0) return nullptr;
    const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, parent);
    if (process == nullptr) return nullptr;
    // The id may belong to a later process already: the parent must have started before this one.
    FILETIME parentStart{};
    FILETIME ownStart{};
    FILETIME unused{};
    FILETIME unused2{};
    FILETIME unused3{};
    if (GetProcessTimes(process, &parentStart, &unused, &unused2, &unused3) == 0 ||
        GetProcessTimes(GetCurrentProcess(), &ownStart, &unused, &unused2, &unused3) == 0 ||
        CompareFileTime(&parentStart, &ownStart) > 0) {
        CloseHandle(process);
        return nullptr;
    }
    return process;
}

// Runs one command line; false once `quit` arrives.
bool handle(StandInGame& game, const std::string& line) {
    const Command command = gw::sim::parseCommand(line);
    switch (command.kind) {
        case Command::Kind::None: return true;
        case Command::Kind::Invalid: complain("unknown command: " + command.text); return true;
        case Command::Kind::Quit: return false;
        case Command::Kind::State: game.setState(command.state); break;
        case Command::Kind::Drive: game.setDrive(command.drive, Clock::now()); break;
        case Command::Kind::Chaos: complain("chaos is only in the Linux simulator"); return true;
    }
    say("ok " + command.text);
    return true;
}

int run(StandInGame& game, gw::sim::Win32GameWindow* window) {
    InputLines input;
    std::vector<HANDLE> waits{input.readyEvent()};
    const HANDLE parent = parentProcess();
    if (parent != nullptr) waits.push_back(parent);
    auto nextTick = Clock::now();
    for (;;) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextTick - Clock::now());
        const auto timeout = static_cast<DWORD>(std::clamp<long long>(wait.count(), 0, kTickInterval.count()));
        MsgWaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, timeout, QS_ALLINPUT);
        if (parent != nullptr && WaitForSingleObject(parent, 0) == WAIT_OBJECT_0) return 0;
        for (const std::string& line : input.take())
            if (!handle(game, line)) return 0;
        if (window != nullptr) {
            bool closed = false;
            window->processMessages(
                [&game] {
                    const std::string text = game.chatShortcutText();
                    if (text.empty())
                        complain("Ctrl+F12 pressed while the chat shortcut is empty");
                    else
                        say("chat " + text);
                },
                [&closed] { closed = true; });
            if (closed) return 0;
        }
        const auto now = Clock::now();
        if (now >= nextTick) {
            game.tick(now);
            nextTick = now + kTickInterval;
        }
    }
}

}  // namespace

int main() {
    const auto parsed = gw::sim::parseOptions(arguments());
    if (!parsed.error.empty()) {
        complain(parsed.error + " (see gearwick-sim --help)");
        return 2;
    }
    const gw::sim::SimOptions& options = parsed.options;
    if (options.version) {
        std::printf("gearwick-sim %s\n", std::string(gw::kGearwickVersion).c_str());
        return 0;
    }
    if (options.help) {
        std::fputs(gw::wrapForTerminal(gw::sim::kUsage, gw::helpColumns()).c_str(), stdout);
        return 0;
    }
    if (!options.chaos.off()) {
        complain("chaos is only in the Linux simulator");
        return 2;
    }

    gw::sim::GameLayout layout = gw::sim::layOutGame(options.game);
    if (const auto fault = gw::sim::checkLayout(layout)) {
        complain("the memory layout is inconsistent: " + *fault);
        return 1;
    }
    if (const auto error = gw::sim::realise(layout.plan)) {
        complain(*error);
        return 1;
    }

    std::unique_ptr<gw::sim::Win32GameWindow> window;
    if (options.window) {
        std::string error;
        window = gw::sim::Win32GameWindow::open(error);
        if (!window) {
            complain(error);
            return 1;
        }
    }

    StandInGame game(std::move(layout));
    game.setDrive(options.drive, Clock::now());
    say("ready " + std::to_string(GetCurrentProcessId()));
    return run(game, window.get());
}
