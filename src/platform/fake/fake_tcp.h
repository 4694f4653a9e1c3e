// A TCP connector for tests: each connect makes a scripted connection whose peer the test plays. The
// test decides whether the connect is refused, pending or done, what arrives, how much a send takes at
// once, and when the peer closes; it reads what the program sent.
#pragma once

#include "platform/tcp_socket.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace gw {

struct FakeTcpPeer {
    TcpStatus connect = TcpStatus::Done;  // what pollConnect reports: Done, WouldBlock or Failed
    std::deque<std::uint8_t> incoming;     // bytes the program will receive
    std::vector<std::uint8_t> sent;        // bytes the program sent
    std::size_t sendRoom = static_cast<std::size_t>(-1);  // bytes a send takes before it would block
    bool closedByPeer = false;             // once `incoming` is empty, receive reports Closed
    bool resetByPeer = false;              // receive and send fail at once
    bool dropped = false;                  // the program destroyed its connection
    std::uint16_t port = 0;

    void push(const std::vector<std::uint8_t>& bytes) { incoming.insert(incoming.end(), bytes.begin(), bytes.end()); }
};

class FakeTcpConnection final : public TcpConnection {
public:
    explicit FakeTcpConnection(std::shared_ptr<FakeTcpPeer> peer) : peer_(std::move(peer)) {}
    ~FakeTcpConnection() override { peer_->dropped = true; }
    FakeTcpConnection(const FakeTcpConnection&) = delete;
    FakeTcpConnection& operator=(const FakeTcpConnection&) = delete;

    TcpResult pollConnect() override {
        if (peer_->connect == TcpStatus::Failed) return {TcpStatus::Failed, 0, "Connection refused"};
        return {peer_->connect, 0, {}};
    }
    TcpResult send(std::span<const std::uint8_t> bytes) override {
        if (peer_->resetByPeer) return {TcpStatus::Closed, 0, "Connection reset by peer"};
        const std::size_t taken = std::min(bytes.size(), peer_->sendRoom);
        if (taken == 0 && !bytes.empty()) return {TcpStatus::WouldBlock, 0, {}};
        peer_->sent.insert(peer_->sent.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
        if (peer_->sendRoom != static_cast<std::size_t>(-1)) peer_->sendRoom -= taken;
        return {TcpStatus::Done, taken, {}};
    }
    TcpResult receive(std::span<std::uint8_t> into) override {
        if (peer_->resetByPeer) return {TcpStatus::Closed, 0, "Connection reset by peer"};
        if (peer_->incoming.empty()) return {peer_->closedByPeer ? TcpStatus::Closed : TcpStatus::WouldBlock, 0, {}};
        const std::size_t count = std::min(into.size(), peer_->incoming.size());
        std::copy_n(peer_->incoming.begin(), count, into.begin());
        peer_->incoming.erase(peer_->incoming.begin(), peer_->incoming.begin() + static_cast<std::ptrdiff_t>(count));
        return {TcpStatus::Done, count, {}};
    }

private:
    std::shared_ptr<FakeTcpPeer> peer_;
};

class FakeTcpConnector final : public TcpConnector {
public:
    std::unique_ptr<TcpConnection> connectLocal(std::uint16_t port, std::string& error) override {
        ++connects;
        if (refuseAtOnce) {
            error = "Connection refused";
            return nullptr;
        }
        auto peer = std::make_shared<FakeTcpPeer>(next);
        peer->port = port;
        peers.push_back(peer);
        return std::make_unique<FakeTcpConnection>(peer);
    }
    // The newest connection's peer; nothing before the first connect.
    std::shared_ptr<FakeTcpPeer> last() const { return peers.empty() ? nullptr : peers.back(); }

    FakeTcpPeer next;  // the state each new connection's peer starts in
    bool refuseAtOnce = false;
    int connects = 0;
    std::vector<std::shared_ptr<FakeTcpPeer>> peers;
};

}  // namespace gw
