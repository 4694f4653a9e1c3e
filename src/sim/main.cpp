// gearwick-sim: a stand-in for the game process, for tests and for trying Gearwick without the game.
#include "platform/program_text.h"
#include "sim/address_space.h"
#include "sim/chaos.h"
#include "sim/command.h"
#include "sim/game_interfaces.h"
#include "sim/game_layout.h"
#include "sim/game_window.h"
#include "sim/sim_options.h"
#include "sim/stand_in_game.h"

#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using gw::sim::Chaos;
using gw::sim::Command;
using gw::sim::StandInGame;
using Clock = StandInGame::Clock;

// One game tick; the poll also waits at most this long.
constexpr auto kTickInterval = std::chrono::milliseconds(10);
// The window's position line: often enough to see the car move, seldom enough not to flicker.
constexpr auto kStatusInterval = std::chrono::milliseconds(250);

// The one variable the signal handler writes; volatile sig_atomic_t is the type a handler may set.
volatile std::sig_atomic_t gStopRequested = 0;

void requestStop(int) { gStopRequested = 1; }

void installSignalHandlers() {
    struct sigaction action{};
    // Both signals only set the flag; the loop ends at its next check.
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a signal must cut the wait short.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A reader that went away must not end the game; the lost line does not matter.
    std::signal(SIGPIPE, SIG_IGN);
}

// Flushed per line so a reader on a pipe gets each reply at once, not when the buffer fills.
void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Problems go to stderr with the program's name, keeping stdout for replies.
void complain(const std::string& message) { std::fprintf(stderr, "gearwick-sim: %s\n", message.c_str()); }

// Runs the commands on standard input; false once `quit` arrives.
class CommandReader {
public:
    // `chaos` is null for a game without a memory layout.
    CommandReader(StandInGame& game, Chaos* chaos) : game_(game), chaos_(chaos) {}

    // Reads what is available; false when standard input has ended (the game keeps running).
    bool readAvailable() {
        // Reads one chunk of up to 4096 bytes; a line split across reads waits in pending_.
        char buffer[4096];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        // Interrupted or nothing ready keeps stdin open; any other error treats it as closed.
        if (got < 0) return errno == EINTR || errno == EAGAIN;
        if (got == 0) {
            // At end of input a last line without a newline is still run.
            if (!pending_.empty()) handle(std::exchange(pending_, {}));
            return false;
        }
        pending_.append(buffer, static_cast<std::size_t>(got));
        // Complete lines run in turn; after quit the loop stops and later lines stay unread.
        for (auto end = pending_.find('\n'); end != std::string::npos && !quit_; end = pending_.find('\n')) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            handle(line);
        }
        return true;
    }

    bool quitRequested() const { return quit_; }

private:
    // Empty lines do nothing. Unknown ones and refused chaos get a complaint and no reply; only an
    // applied command is echoed as "ok" with its text, which a reader can wait for.
    void handle(const std::string& line) {
        const Command command = gw::sim::parseCommand(line);
        switch (command.kind) {
            case Command::Kind::None: return;
            case Command::Kind::Invalid: complain("unknown command: " + command.text); return;
            case Command::Kind::Quit: quit_ = true; return;
            case Command::Kind::State: game_.setState(command.state); break;
            case Command::Kind::Drive: game_.setDrive(command.drive, Clock::now()); break;
            case Command::Kind::Chaos:
                if (chaos_ == nullptr) {
                    complain("chaos changes the memory layout, and this game has none");
                    return;
                }
                // prepare returns an error text on failure; the choice is made only after it
                // succeeds.
                if (const auto error = chaos_->prepare()) {
                    complain(*error);
                    return;
                }
                chaos_->choose(command.chaos, Clock::now());
                break;
        }
        say("ok " + command.text);
    }

    StandInGame& game_;
    Chaos* chaos_;
    std::string pending_;
    bool quit_ = false;
};

// Each pass polls, reads commands, handles window events, ticks the game every kTickInterval,
// serves the interfaces and refreshes the status line every kStatusInterval. Returns 0 on stop,
// quit or window close, 1 if the wait fails.
int run(StandInGame& game, Chaos* chaos, gw::sim::GameWindow* window, gw::sim::GameInterfaces* interfaces) {
    CommandReader commands(game, chaos);
    // Replies go to stdout, chat to the window when one is open, problems to stderr.
    const gw::sim::GameInterfaces::Output output{
        say, [window](const std::string& text) {
            if (window != nullptr) window->showChat(text);
        },
        [](const std::string& problem) { complain(problem); }};
    bool stdinOpen = true;
    bool closed = false;
    auto nextTick = Clock::now();
    auto nextStatus = nextTick;
    // End of stdin alone keeps the game running.
    while (gStopRequested == 0 && !commands.quitRequested() && !closed) {
        std::vector<pollfd> waits;
        // stdin goes in first, so waits.front() is stdin whenever it is open.
        if (stdinOpen) waits.push_back({STDIN_FILENO, POLLIN, 0});
        if (window != nullptr) waits.push_back({window->descriptor(), POLLIN, 0});
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextTick - Clock::now());
        // The timeout runs to the next tick, clamped to 0..10 ms; a past-due tick gives 0, no
        // wait.
        const int timeout = static_cast<int>(std::clamp<long long>(wait.count(), 0, kTickInterval.count()));
        // EINTR comes from a signal and is not an error; the loop re-checks the stop flag.
        if (poll(waits.data(), waits.size(), timeout) < 0 && errno != EINTR) {
            complain(std::string("waiting for input failed: ") + std::strerror(errno));
            return 1;
        }
        if (stdinOpen && waits.front().revents != 0) stdinOpen = commands.readAvailable();
        // Xlib may already hold events it read from the connection, so look even without a wake-up.
        if (window != nullptr)
            window->processEvents(
                [&game, window] {
                    const std::string text = game.chatShortcutText();
                    // Ctrl+F12 with an empty shortcut only complains; otherwise the text goes to
                    // stdout and the window.
                    if (text.empty()) {
                        complain("Ctrl+F12 pressed while the chat shortcut is empty");
                    } else {
                        say("chat " + text);
                        window->showChat(text);
                    }
                },
                [&closed] { closed = true; });
        const auto now = Clock::now();
        // The game ticks before chaos. The next tick is counted from now, so a late tick shifts
        // the schedule rather than catching up.
        if (now >= nextTick) {
            game.tick(now);
            if (chaos != nullptr) chaos->tick(now);
            nextTick = now + kTickInterval;
        }
        // Served on every pass, not only on ticks.
        if (interfaces != nullptr) interfaces->serve(now, game, output);
        if (window != nullptr && now >= nextStatus) {
            window->showStatus(game.positionText());
            nextStatus = now + kStatusInterval;
        }
    }
    return 0;
}

}  // namespace

// Exit codes: 2 for bad options, 1 for failed setup, otherwise run's result.
int main(int argc, char** argv) {
    const auto parsed = gw::sim::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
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
        std::fputs(gw::wrapForTerminal(gw::sim::usageText(gw::sim::UsageSystem::Linux), gw::helpColumns()).c_str(), stdout);
        return 0;
    }
    installSignalHandlers();

    // A release no map knows has no memory layout the program could read.
    std::optional<gw::sim::GameLayout> layout;
    if (!options.unmappedVersion) {
        if (const auto error = gw::sim::layOutHere(options.game, layout)) {
            complain(*error);
            return 1;
        }
    }
    // Gearwick finds the game by this name; and under Yama's ptrace restriction it may open this
    // process's memory only when the process allows it.
    prctl(PR_SET_NAME, "lfs.exe", 0, 0, 0);
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);

    std::unique_ptr<gw::sim::GameWindow> window;
    if (options.window) {
        std::string error;
        window = gw::sim::GameWindow::open(error);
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

    // Without a given seed the wall clock's count is used, so unseeded runs differ.
    const std::uint64_t seed = options.seed.value_or(static_cast<std::uint64_t>(
        std::chrono::system_clock::now().time_since_epoch().count()));
    std::unique_ptr<Chaos> chaos;
    if (layout) chaos = std::make_unique<Chaos>(*layout, seed);
    if (!options.chaos.off()) {
        if (const auto error = chaos->prepare()) {
            complain(*error);
            return 1;
        }
    }
    // With a layout the game takes it; without one it is built from the options' state and slot.
    StandInGame game = layout ? StandInGame(std::move(*layout)) : StandInGame(options.game.state, options.game.slot);
    game.setDrive(options.drive, Clock::now());
    if (!options.chaos.off()) chaos->choose(options.chaos, Clock::now());
    // Printed only after all setup, so a reader knows the process is ready and which pid it has.
    say("ready " + std::to_string(getpid()));
    return run(game, chaos.get(), window.get(), interfaces.get());
}
