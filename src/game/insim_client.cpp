/*
 * Drives one InSim connection through the stages Idle, Connecting, Handshake and Ready, taking one
 * non-blocking step per tick. tick starts a connect when the retry time allows, polls it, queues
 * IS_ISI, then flushes out_ and reads into in_. receive cuts in_ into frames with nextFrame and
 * passes each to handle, which advances the stage and keeps the version, state and local player.
 * Every failure goes through drop, which forgets the connection, records why and sets retryAt_. A
 * failure during the handshake flips guess_, so attempts alternate between fours and bytes until
 * one framing is confirmed.
 */
#include "game/insim_client.h"

#include "game/lfs_text.h"

#include <array>

namespace gw {
namespace {

// Request ids of Gearwick's own requests; the game's unasked packets carry 0.
constexpr std::uint8_t kInitRequest = 1;
constexpr std::uint8_t kStateRequest = 2;
constexpr std::uint8_t kPlayersRequest = 3;
// The game answers in order: its reply to this ping comes after the state and the players.
constexpr std::uint8_t kCaughtUpRequest = 4;

// One receive call asks for at most this much; with kReadBudget at 64 KiB, a step makes at most 16
// full reads.
constexpr std::size_t kReadChunk = 4096;

// drop uses this to try the other framing after an attempt that never reached IS_VER.
insim::Framing other(insim::Framing framing) {
    return framing == insim::Framing::Quarters ? insim::Framing::Bytes : insim::Framing::Quarters;
}

// Lowers an ASCII capital at the front so socket errors read like the fixed problem texts, e.g.
// "Connection refused" becomes "connection refused".
std::string lowerFirst(std::string text) {
    if (!text.empty() && text.front() >= 'A' && text.front() <= 'Z') text.front() = static_cast<char>(text.front() - 'A' + 'a');
    return text;
}

}  // namespace

InSimClient::InSimClient(TcpConnector& connector, const Clock& clock) : connector_(connector), clock_(clock) {}

InSimClient::~InSimClient() { end(); }

// Setting the same port again leaves a live connection alone; a new port clears retryAt_, so the
// next tick connects at once.
void InSimClient::setPort(std::uint16_t port) {
    if (port == port_) return;
    end();
    port_ = port;
    retryAt_.reset();
}

// Only a Ready connection gets TINY_CLOSE; what flush cannot send now is discarded by forget.
// problem_ and retryAt_ are left as they were.
void InSimClient::end() {
    if (stage_ == Stage::Ready && connection_) {
        // Best effort: a goodbye the system does not take at once is not waited for.
        queue(insim::encodeTiny(insim::tiny::Close, 0, framing_));
        flush();
    }
    forget();
}

// Keeps problem_, retryAt_, guess_, framing_ and handshakes_, which outlive one connection.
void InSimClient::forget() {
    connection_.reset();
    stage_ = Stage::Idle;
    caughtUp_ = false;
    in_.clear();
    out_.clear();
    version_.reset();
    state_.reset();
    player_.reset();
}

void InSimClient::drop(std::string problem, std::chrono::milliseconds retryDelay) {
    // Read before forget, which resets stage_ to Idle. Example: dropped at 10 s with
    // kRefusedRetryDelay, retryAt_ becomes 15 s and tick waits until then.
    const bool beforeVersion = stage_ == Stage::Handshake;
    forget();
    problem_ = std::move(problem);
    retryAt_ = now() + std::chrono::duration_cast<std::chrono::nanoseconds>(retryDelay);
    // A game of another InSim generation may not have understood the framing of the last try.
    if (beforeVersion) guess_ = other(guess_);
}

void InSimClient::tick(bool gameRunning, std::optional<insim::Framing> expected) {
    // With no game or port 0, problem_ is set only when something was actually ended, and retryAt_
    // is cleared so a returning game is tried at once.
    if (!gameRunning || port_ == 0) {
        if (stage_ != Stage::Idle) {
            end();
            problem_ = gameRunning ? "InSim is switched off" : "the game has ended";
        }
        retryAt_.reset();
        return;
    }
    if (stage_ == Stage::Idle) {
        if (retryAt_ && now() < *retryAt_) return;
        startConnect(expected);
        // startConnect may already have failed through drop, leaving Idle with a retry time.
        if (stage_ == Stage::Idle) return;
    }
    if (stage_ == Stage::Connecting) {
        const TcpResult connect = connection_->pollConnect();
        if (connect.status == TcpStatus::WouldBlock) {
            // Measured from stageStarted_ set by startConnect: a connect begun at 2 s that still
            // blocks at 5.1 s is dropped.
            if (now() - stageStarted_ > kConnectTimeout) drop("the connect got no answer", kRetryDelay);
            return;
        }
        if (connect.status != TcpStatus::Done) {
            drop(connect.error.empty() ? "the connect failed" : lowerFirst(connect.error), kRetryDelay);
            return;
        }
        // The IS_ISI is queued in the framing chosen at connect and goes out through the flush
        // below in this same tick.
        stage_ = Stage::Handshake;
        stageStarted_ = now();
        lastHeard_ = now();
        insim::InitRequest init;
        init.udpPort = udpPort_;
        init.requestId = kInitRequest;
        queue(insim::encodeInit(init, framing_));
    }
    // False means a drop closed the connection, so there is nothing to read.
    if (!flush()) return;
    receive();
    if (stage_ == Stage::Handshake && now() - stageStarted_ > kHandshakeTimeout) {
        drop("the game did not answer with its version", kRefusedRetryDelay);
        return;
    }
    // lastHeard_ moves on any received bytes, so the game's 30 s keep-alive keeps a live
    // connection under this limit.
    if (stage_ == Stage::Ready && now() - lastHeard_ > kSilenceTimeout) drop("the game fell silent", kRetryDelay);
}

void InSimClient::startConnect(std::optional<insim::Framing> expected) {
    std::string error;
    connection_ = connector_.connectLocal(port_, error);
    if (!connection_) {
        drop(error.empty() ? "no connection could be made" : lowerFirst(error), kRetryDelay);
        return;
    }
    // A known release decides the framing; otherwise guess_. framingConfirmed_ false makes receive
    // watch the IS_VER size byte.
    framing_ = expected.value_or(guess_);
    framingConfirmed_ = false;
    stage_ = Stage::Connecting;
    stageStarted_ = now();
    retryAt_.reset();
}

bool InSimClient::queue(const std::vector<std::uint8_t>& packet) {
    // All or nothing: out_ never holds part of a packet, and false leaves it unchanged.
    if (out_.size() + packet.size() > kSendBacklog) return false;
    out_.insert(out_.end(), packet.begin(), packet.end());
    return true;
}

// Partial sends erase only what the system took; WouldBlock keeps the rest for a later tick.
// Returns whether the connection still stands.
bool InSimClient::flush() {
    while (!out_.empty() && connection_) {
        const TcpResult sent = connection_->send(out_);
        if (sent.status == TcpStatus::WouldBlock) break;
        if (sent.status != TcpStatus::Done) {
            drop(sent.status == TcpStatus::Closed ? "the game closed InSim" : lowerFirst(sent.error), kRetryDelay);
            return false;
        }
        out_.erase(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(sent.bytes));
    }
    return connection_ != nullptr;
}

void InSimClient::receive() {
    std::array<std::uint8_t, kReadChunk> chunk{};
    std::size_t budget = kReadBudget;
    while (budget > 0 && connection_) {
        // The last read is cut to the budget left: after 63000 bytes, the next asks for at most
        // 2536.
        const TcpResult got = connection_->receive(std::span(chunk).first(std::min(chunk.size(), budget)));
        if (got.status == TcpStatus::WouldBlock) break;
        if (got.status == TcpStatus::Closed) {
            drop(in_.empty() ? "the game closed InSim" : "the game closed InSim in the middle of a packet", kRetryDelay);
            return;
        }
        if (got.status != TcpStatus::Done) {
            drop(lowerFirst(got.error), kRetryDelay);
            return;
        }
        budget -= got.bytes;
        lastHeard_ = now();
        in_.insert(in_.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got.bytes));
        // at walks whole frames in in_; after the loop they are erased and a partial frame stays
        // at the front. After a drop forget has already emptied in_.
        std::size_t at = 0;
        while (connection_) {
            const std::span<const std::uint8_t> rest = std::span<const std::uint8_t>(in_).subspan(at);
            // The game's IS_VER shows by its size byte which framing it speaks. Before it only a
            // keep-alive may come; anything else is no game.
            if (!framingConfirmed_) {
                // The IS_VER size byte overrides the framing guessed at connect.
                if (const auto shown = insim::versionFraming(rest)) framing_ = *shown;
                if (rest.size() >= 2 && rest[1] != static_cast<std::uint8_t>(insim::PacketType::Version) &&
                    rest[1] != static_cast<std::uint8_t>(insim::PacketType::Tiny)) {
                    drop("the game sent something else than its version first", kRefusedRetryDelay);
                    return;
                }
            }
            const insim::Frame frame = insim::nextFrame(rest, framing_);
            if (frame.kind == insim::Frame::Kind::NeedMore) break;
            if (frame.kind == insim::Frame::Kind::Refused) {
                drop("the game sent " + frame.reason, kRefusedRetryDelay);
                return;
            }
            // handle may drop, which clears connection_ and ends this loop.
            handle(rest.first(frame.length));
            at += frame.length;
        }
        if (connection_) in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

// nextFrame refuses packets under 4 bytes, so packet[3] is always there.
void InSimClient::handle(std::span<const std::uint8_t> packet) {
    using insim::PacketType;
    const auto type = static_cast<PacketType>(packet[1]);
    if (stage_ == Stage::Handshake && type != PacketType::Version) {
        // Nothing comes before the game's answer to IS_ISI but its keep-alive.
        if (type == PacketType::Tiny && packet[3] == insim::tiny::None) {
            // During the handshake the keep-alive is echoed like in Ready.
            queue({packet.begin(), packet.end()});
            flush();
            return;
        }
        drop("the game sent something else than its version first", kRefusedRetryDelay);
        return;
    }
    switch (type) {
        case PacketType::Version: {
            const std::optional<insim::Version> version = insim::decodeVersion(packet);
            if (!version) return;
            // Sizes in fours came with InSim 9; a game that counts in fours and says it is older is
            // something else.
            if (framing_ == insim::Framing::Quarters && version->inSimVersion < 9) {
                drop("the game counts sizes in fours but says it speaks InSim " +
                         std::to_string(version->inSimVersion),
                     kRefusedRetryDelay);
                return;
            }
            // A later IS_VER on a Ready connection only replaces version_.
            const bool first = stage_ == Stage::Handshake;
            version_ = version;
            framingConfirmed_ = true;
            if (first) {
                stage_ = Stage::Ready;
                problem_.clear();
                ++handshakes_;
                // The next connect, after a later drop, starts with the framing that worked.
                guess_ = framing_;
                // What the game shows now: its state and every player already in the race.
                queue(insim::encodeTiny(insim::tiny::State, kStateRequest, framing_));
                queue(insim::encodeTiny(insim::tiny::Players, kPlayersRequest, framing_));
                queue(insim::encodeTiny(insim::tiny::Ping, kCaughtUpRequest, framing_));
                flush();
            }
            return;
        }
        case PacketType::Tiny:
            if (packet[3] == insim::tiny::None) {
                // The keep-alive: the same four bytes go back.
                if (!queue({packet.begin(), packet.end()})) {
                    drop("the game takes nothing more", kRetryDelay);
                    return;
                }
                flush();
            } else if (packet[3] == insim::tiny::Reply && packet[2] == kCaughtUpRequest) {
                caughtUp_ = true;
            } else if (packet[3] == insim::tiny::Close) {
                drop("the game closed InSim", kRetryDelay);
            }
            return;
        case PacketType::State:
            if (auto state = insim::decodeState(packet)) {
                state->track = lfsTextToUtf8(state->track);
                state_ = std::move(state);
            }
            return;
        case PacketType::NewPlayer: {
            const std::optional<insim::NewPlayer> player = insim::decodeNewPlayer(packet);
            // Packets of other players are ignored; a new local player replaces the last one, with
            // pitted false.
            if (!player || !player->local()) return;
            player_ = InSimPlayer{player->player, lfsTextToUtf8(player->name), lfsTextToUtf8(player->plate),
                                  player->car, false};
            return;
        }
        case PacketType::PlayerLeaves:
            // Leaving and pitting count only for the local player's id.
            if (const auto id = insim::decodePlayerId(packet); id && player_ && player_->id == *id) player_.reset();
            return;
        case PacketType::PlayerPits:
            if (const auto id = insim::decodePlayerId(packet); id && player_ && player_->id == *id) player_->pitted = true;
            return;
        default:
            // Whatever else the game tells its programs (chat, connections) is not Gearwick's business.
            return;
    }
}

bool InSimClient::sendLocalMessage(std::string_view text, std::uint8_t sound) {
    // The send methods need Ready and give false when the backlog is full or the flush ended in a
    // drop.
    if (!connected()) return false;
    if (!queue(insim::encodeLocalMessage(text, sound, framing_))) return false;
    return flush();
}

bool InSimClient::requestOutSim(unsigned hundredths) {
    if (!connected()) return false;
    if (!queue(insim::encodeSmall(insim::small::OutSim, hundredths, 0, framing_))) return false;
    return flush();
}

bool InSimClient::requestOutGauge(unsigned hundredths) {
    if (!connected()) return false;
    if (!queue(insim::encodeSmall(insim::small::OutGauge, hundredths, 0, framing_))) return false;
    return flush();
}

}  // namespace gw
