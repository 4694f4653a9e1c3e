#include "sim/game_interfaces.h"

#include "game/ansi_text.h"

#include <filesystem>

namespace gw::sim {
namespace {

std::string utf8Of(const std::string& ansi) { return ansiToUtf8(ansi); }

// Message types other than ISP_MST and ISP_MSX are logged with the "msl " prefix.
const char* prefixOf(insim::PacketType type) {
    switch (type) {
        case insim::ISP_MST: return "mst ";
        case insim::ISP_MSX: return "msx ";
        default: return "msl ";
    }
}

}  // namespace

std::unique_ptr<GameInterfaces> GameInterfaces::open(const SimOptions& options, Clock::time_point start,
                                                     std::string& error) {
    // The listener comes first, then the sender. If either fails, the function returns null at
    // once, before anything else is built.
    auto listener = listenOnLoopback(*options.insimPort, error);
    if (!listener) return nullptr;
    auto sender = openDatagramSender(error);
    if (!sender) return nullptr;
    InSimHostSettings settings;
    settings.voice = insim::releaseVoiceOf(utf8ToAnsi(insimVersionText(options)));
    settings.keepAlive = options.insimKeepAlive;

    const GameSetup& g = options.game;
    InSimGameView view;
    view.player.name = utf8ToAnsi(g.name);
    view.player.plate = utf8ToAnsi(g.plate);
    view.player.car = utf8ToAnsi(g.code);
    view.track = utf8ToAnsi(g.track);

    std::unique_ptr<GameInterfaces> self(new GameInterfaces(std::make_unique<InSimHost>(settings, std::move(listener)),
                                                            std::make_unique<LiveStreams>(options.streams, std::move(sender)),
                                                            view, start));
    if (!options.insimLog.empty()) {
        // The path is built from the UTF-8 bytes through u8string, so a non-ASCII name is not read
        // in the locale's narrow encoding.
        const std::filesystem::path path(std::u8string(options.insimLog.begin(), options.insimLog.end()));
        // The log is opened for appending in binary mode. Each packet becomes one line of hex, a
        // tab and its reading, flushed at once, so the file holds every packet up to a sudden end
        // of the process.
        auto log = std::make_shared<std::ofstream>(path, std::ios::app | std::ios::binary);
        if (!*log) {
            error = "cannot write the InSim log '" + options.insimLog + "'";
            return nullptr;
        }
        // The lambda holds its own share of the stream and log_ holds another, so the file stays
        // open for as long as the host can call the lambda.
        self->host_->setPacketLog([log](std::span<const std::uint8_t> packet, const std::string& reading) {
            *log << insim::hexOf(packet) << '\t' << reading << '\n';
            log->flush();
        });
        self->log_ = std::move(log);
    }
    return self;
}

void GameInterfaces::serve(Clock::time_point now, const StandInGame& game, const Output& output) {
    // The state is refreshed before serving, so the host works from this pass's state.
    view_.state = game.state();
    for (const InSimEvent& event : host_->serve(now, view_)) {
        const std::string program = utf8Of(event.program);
        switch (event.kind) {
            case InSimEvent::Kind::Connected: output.show("^3InSim: ^8" + program + " connected"); break;
            case InSimEvent::Kind::Closed:
                streams_->forget(event.connection);
                // A program with no name is called "a program" here, and the chat line about it
                // leaving is shown only for a named program.
                output.complain("InSim: " + (program.empty() ? std::string("a program") : "\"" + program + "\"") +
                                " is gone: " + event.reason);
                if (!program.empty()) output.show("^3InSim: ^8" + program + " left");
                break;
            case InSimEvent::Kind::Message: {
                const std::string text = utf8Of(event.message.text);
                // Each message goes both to standard output, with its type prefix, and to the chat
                // window, without one.
                output.say(prefixOf(event.message.type) + text);
                output.show(text);
                break;
            }
            case InSimEvent::Kind::Stream:
                // An empty complaint means the stream request was accepted.
                if (const std::string complaint =
                        streams_->request(event.stream, event.interval, event.udpPort, event.connection, now);
                    !complaint.empty())
                    output.complain(complaint);
                break;
        }
    }
    // With nothing to send, the live view is never built.
    if (!streams_->sending()) return;
    LiveView live;
    live.sample = game.sampleAt(now);
    live.maxTorque = game.fullThrottleTorque(live.sample);
    live.pose = game.pose();
    live.car = view_.player.car;
    live.onTrack = game.state() == PlayerState::Track;
    // The time is milliseconds since start, cut to 32 bits, so it wraps after about 49.7 days.
    live.timeMs = static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - start_).count());
    streams_->tick(now, live);
}

}  // namespace gw::sim
