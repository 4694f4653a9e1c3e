#include "sim/insim_host.h"

#include <algorithm>
#include <array>

namespace gw::sim {
namespace {

using namespace insim;

// Work per call and connection stays bounded, so a flood cannot hold up the game's own loop.
constexpr std::size_t kReadPerServe = 16 * 1024;
constexpr std::size_t kPacketsPerServe = kReadPerServe / 4;
// A program that does not read what the game sends is dropped before its backlog grows without end.
constexpr std::size_t kMostUnsent = 64 * 1024;

}  // namespace

struct InSimHost::Connection {
    int id = 0;
    std::unique_ptr<StreamSocket> socket;
    std::vector<std::uint8_t> in;
    std::vector<std::uint8_t> out;
    bool initialised = false;
    bool closed = false;
    SizeUnit unit = SizeUnit::Fours;
    std::string program;
    std::uint16_t udpPort = 0;
    Clock::time_point lastHeard{};
    Clock::time_point nextKeepAlive{};

    void queue(const PacketBytes& packet) { out.insert(out.end(), packet.begin(), packet.end()); }
};

insim::State insimState(const InSimGameView& game) {
    State state;
    state.track = game.track;
    switch (game.state) {
        case PlayerState::Track:
            state.flags = ISS_GAME | ISS_VISIBLE;
            state.inGameCam = 3;  // driver's view: the one OutGauge is sent in
            state.viewPlid = game.player.plid;
            state.numP = 1;
            state.raceInProg = 1;
            break;
        case PlayerState::Garage:
            state.flags = ISS_GAME | ISS_VISIBLE;
            state.numP = 1;
            state.raceInProg = 1;
            break;
        case PlayerState::Idle:
            state.flags = ISS_FRONT_END | ISS_VISIBLE;
            state.track.clear();
            break;
    }
    return state;
}

InSimHost::InSimHost(InSimHostSettings settings, std::unique_ptr<StreamListener> listener)
    : settings_(std::move(settings)), listener_(std::move(listener)) {}

InSimHost::~InSimHost() = default;

std::size_t InSimHost::programs() const { return connections_.size(); }

std::vector<InSimEvent> InSimHost::serve(Clock::time_point now, const InSimGameView& game) {
    std::vector<InSimEvent> events;
    accept(now, events);
    for (auto& c : connections_) read(*c, now, game, events);
    if (lastState_ && *lastState_ != game.state) tellChanges(game);
    lastState_ = game.state;
    const auto silence = settings_.keepAlive * 7 / 3;
    for (auto& c : connections_) {
        if (c->closed) continue;
        if (now - c->lastHeard > silence) {
            close(*c, "silent for " + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(silence).count()) + " s",
                  events);
            continue;
        }
        if (c->initialised && now >= c->nextKeepAlive) {
            c->queue(encodeTiny(TINY_NONE, 0, c->unit));
            c->nextKeepAlive = now + settings_.keepAlive;
        }
        if (!flush(*c)) close(*c, "the connection failed", events);
        else if (c->out.size() > kMostUnsent) close(*c, "it does not read what the game sends", events);
    }
    std::erase_if(connections_, [](const auto& c) { return c->closed; });
    return events;
}

void InSimHost::accept(Clock::time_point now, std::vector<InSimEvent>& events) {
    if (!listener_) return;
    // A few per call: a storm of connections waits in the system's backlog rather than in this loop.
    for (int taken = 0; taken < 16; ++taken) {
        auto socket = listener_->accept();
        if (!socket) return;
        if (connections_.size() >= kMostPrograms) {
            events.push_back({InSimEvent::Kind::Closed, 0, {}, "the game takes at most 8 programs", {}, 0, 0, 0});
            continue;  // the socket closes as it goes
        }
        auto c = std::make_unique<Connection>();
        c->id = nextId_++;
        c->socket = std::move(socket);
        c->unit = settings_.voice.sizeUnit;
        c->lastHeard = now;
        c->nextKeepAlive = now + settings_.keepAlive;
        connections_.push_back(std::move(c));
    }
}

void InSimHost::read(Connection& c, Clock::time_point now, const InSimGameView& game, std::vector<InSimEvent>& events) {
    std::array<std::uint8_t, 4096> buffer{};
    std::size_t total = 0;
    // A program that sends its last packets and closes at once is heard out before it is let go.
    bool ended = false;
    // What is not handled yet counts against the next read: the backlog never grows past one step.
    while (!c.closed && total < kReadPerServe && c.in.size() < kReadPerServe) {
        const auto got = c.socket->receive(buffer);
        if (!got) {
            ended = true;
            break;
        }
        if (*got == 0) break;
        total += *got;
        c.lastHeard = now;
        c.in.insert(c.in.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*got));
    }
    std::size_t used = 0;
    for (std::size_t handled = 0; !c.closed && handled < kPacketsPerServe; ++handled) {
        const std::span<const std::uint8_t> rest(c.in.data() + used, c.in.size() - used);
        // The first packet must be IS_ISI, and its own size byte says how the program counts: 11 fours
        // or 44 bytes. A release before 0.7 counts only in bytes.
        if (!c.initialised && !rest.empty() && settings_.voice.sizeUnit == SizeUnit::Fours)
            c.unit = rest[0] == kIsiSize ? SizeUnit::Bytes : SizeUnit::Fours;
        const Cut cut = cutPacket(rest, c.unit);
        if (cut.kind == Cut::Kind::NeedMore) break;
        if (cut.kind == Cut::Kind::Refused) {
            close(c, "it sent " + cut.reason, events);
            break;
        }
        handle(c, rest.first(cut.size), game, events);
        used += cut.size;
    }
    c.in.erase(c.in.begin(), c.in.begin() + static_cast<std::ptrdiff_t>(std::min(used, c.in.size())));
    if (ended && !c.closed) {
        close(c, c.in.empty() ? "the program closed the connection" : "the connection closed in the middle of a packet",
              events);
    }
}

void InSimHost::handle(Connection& c, std::span<const std::uint8_t> packet, const InSimGameView& game,
                       std::vector<InSimEvent>& events) {
    if (log_) log_(packet, describePacket(packet));
    if (!c.initialised) {
        const auto isi = decodeIsi(packet);
        if (!isi) {
            close(c, "its first packet was not IS_ISI", events);
            return;
        }
        c.initialised = true;
        c.program = isi->name;
        c.udpPort = isi->udpPort;
        // A program that asks for InSim 8 or older still gets sizes in bytes.
        if (settings_.voice.sizeUnit == SizeUnit::Fours && isi->insimVersion <= 8) c.unit = SizeUnit::Bytes;
        if (isi->reqI != 0) c.queue(encodeVer(settings_.voice, isi->reqI, c.unit));
        events.push_back({InSimEvent::Kind::Connected, c.id, c.program, {}, {}, 0, 0, 0});
        return;
    }
    switch (packet[1]) {
        case ISP_TINY:
            if (packet.size() == kTinySize) answerTiny(c, packet[3], packet[2], game);
            if (packet.size() == kTinySize && packet[3] == TINY_CLOSE) close(c, "the program closed InSim", events);
            return;
        case ISP_SMALL:
            if (const auto small = decodeSmall(packet); small && (small->subType == SMALL_SSP || small->subType == SMALL_SSG))
                events.push_back({InSimEvent::Kind::Stream, c.id, c.program, {}, {}, small->subType, small->value, c.udpPort});
            return;
        case ISP_MSL:
        case ISP_MST:
        case ISP_MSX:
            if (const auto message = decodeText(packet))
                events.push_back({InSimEvent::Kind::Message, c.id, c.program, {}, *message, 0, 0, 0});
            return;
        default:
            // The game ignores what it has no use for; so does the stand-in.
            return;
    }
}

void InSimHost::answerTiny(Connection& c, std::uint8_t subType, std::uint8_t reqI, const InSimGameView& game) {
    switch (subType) {
        case TINY_VER: c.queue(encodeVer(settings_.voice, reqI, c.unit)); return;
        case TINY_PING: c.queue(encodeTiny(TINY_REPLY, reqI, c.unit)); return;
        case TINY_SST: c.queue(encodeSta(insimState(game), reqI, c.unit)); return;
        case TINY_NPL:
            // A pitted player keeps the slot, so the garage still lists the player.
            if (game.state != PlayerState::Idle) c.queue(encodeNpl(game.player, reqI, c.unit));
            return;
        default: return;  // TINY_NONE is the program's keep-alive
    }
}

void InSimHost::tellChanges(const InSimGameView& game) {
    const PlayerState before = *lastState_;
    for (auto& c : connections_) {
        if (c->closed || !c->initialised) continue;
        if (game.state == PlayerState::Track) c->queue(encodeNpl(game.player, 0, c->unit));
        else if (before == PlayerState::Track && game.state == PlayerState::Garage)
            c->queue(encodePlayerLeft(ISP_PLP, game.player.plid, c->unit));
        else if (before != PlayerState::Idle && game.state == PlayerState::Idle)
            c->queue(encodePlayerLeft(ISP_PLL, game.player.plid, c->unit));
        c->queue(encodeSta(insimState(game), 0, c->unit));
    }
}

bool InSimHost::flush(Connection& c) {
    std::size_t sent = 0;
    while (sent < c.out.size()) {
        const auto took = c.socket->send(std::span<const std::uint8_t>(c.out).subspan(sent));
        if (!took) {
            c.out.clear();
            return false;
        }
        if (*took == 0) break;
        sent += *took;
    }
    c.out.erase(c.out.begin(), c.out.begin() + static_cast<std::ptrdiff_t>(sent));
    return true;
}

void InSimHost::close(Connection& c, std::string reason, std::vector<InSimEvent>& events) {
    if (c.closed) return;
    // What was answered before goes out first, as far as the system takes it at once.
    flush(c);
    c.closed = true;
    events.push_back({InSimEvent::Kind::Closed, c.id, c.program, std::move(reason), {}, 0, 0, 0});
}

}  // namespace gw::sim
