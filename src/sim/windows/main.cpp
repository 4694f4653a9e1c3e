// gearwick-sim for Windows: the same stand-in game as on Linux, with a Win32 process loop. Standard input
// is read on a thread of its own (a pipe cannot be waited on together with window messages); the main
// thread waits for its lines, the window's messages and the next tick at once.
#include "platform/windows/wide_text.h"
#include "platform/program_text.h"
#include "sim/address_space.h"
#include "sim/command.h"
#include "sim/game_interfaces.h"
#include "sim/game_layout.h"
#include "sim/sim_options.h"
#include "sim/stand_in_game.h"
#include "sim/windows/game_window.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using gw::sim::Command;
using gw::sim::StandInGame;
using Clock = StandInGame::Clock;

constexpr auto kTickInterval = std::chrono::milliseconds(10);
// The window's position line: often enough to see the car move, seldom enough not to flicker.
constexpr auto kStatusInterval = std::chrono::milliseconds(250);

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

int run(StandInGame& game, gw::sim::Win32GameWindow* window, gw::sim::GameInterfaces* interfaces) {
    InputLines input;
    // Like the game, it runs on when whatever started it ends (gearwick-cli launch, a console's start):
    // the demo, which wants it gone with its window, holds it in a job that ends it.
    const gw::sim::GameInterfaces::Output output{say, [window](const std::string& line) {
                                                     if (window != nullptr) window->showChat(line);
                                                 },
                                                 [](const std::string& problem) { complain(problem); }};
    std::vector<HANDLE> waits{input.readyEvent()};
    auto nextTick = Clock::now();
    auto nextStatus = nextTick;
    for (;;) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextTick - Clock::now());
        const auto timeout = static_cast<DWORD>(std::clamp<long long>(wait.count(), 0, kTickInterval.count()));
        MsgWaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, timeout, QS_ALLINPUT);
        for (const std::string& line : input.take())
            if (!handle(game, line)) return 0;
        if (window != nullptr) {
            bool closed = false;
            window->processMessages(
                [&game, window] {
                    const std::string text = game.chatShortcutText();
                    if (text.empty()) {
                        complain("Ctrl+F12 pressed while the chat shortcut is empty");
                    } else {
                        say("chat " + text);
                        window->showChat(text);
                    }
                },
                [&closed] { closed = true; });
            if (closed) return 0;
        }
        const auto now = Clock::now();
        if (now >= nextTick) {
            game.tick(now);
            nextTick = now + kTickInterval;
        }
        if (interfaces != nullptr) interfaces->serve(now, game, output);
        if (window != nullptr && now >= nextStatus) {
            window->showStatus(game.positionText());
            nextStatus = now + kStatusInterval;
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
        std::fputs(gw::wrapForTerminal(gw::sim::usageText(gw::sim::UsageSystem::Windows), gw::helpColumns()).c_str(), stdout);
        return 0;
    }
    if (!options.chaos.off()) {
        complain("chaos is only in the Linux simulator");
        return 2;
    }

    // A release no map knows has no memory layout the program could read.
    std::optional<gw::sim::GameLayout> layout;
    if (!options.unmappedVersion) {
        if (const auto error = gw::sim::layOutHere(options.game, layout)) {
            complain(*error);
            return 1;
        }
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

    std::unique_ptr<gw::sim::GameInterfaces> interfaces;
    if (options.insimPort) {
        std::string error;
        interfaces = gw::sim::GameInterfaces::open(options, Clock::now(), error);
        if (!interfaces) {
            complain(error);
            return 1;
        }
    }

    StandInGame game = layout ? StandInGame(std::move(*layout)) : StandInGame(options.game.state, options.game.slot);
    game.setDrive(options.drive, Clock::now());
    say("ready " + std::to_string(GetCurrentProcessId()));
    return run(game, window.get(), interfaces.get());
}
