// A small InSim host on a loopback port, on a thread of its own, for tests that run the real programs
// against a game that speaks InSim: it answers IS_ISI with IS_VER, TINY_SST with IS_STA, TINY_NPL with
// the local player, pings with replies, and keeps what it receives (the local messages' texts).
// Linux only; header-only so every test folder can include it.
#pragma once

#include "support/insim_host_packets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gw::testing {

// Values the host reports: the version, product and InSim version in IS_VER, the track in IS_STA,
// and the name, plate and car for player 1.
struct HostGame {
    std::string version = "0.8C";
    std::string product = "S3";
    std::uint8_t inSimVersion = 10;
    std::string track = "BL1";
    std::string name = "Driver";
    std::string plate = "GW-01";
    std::string car = "XRG";
};

class LoopbackInSimHost {
public:
    // The port stays zero after value-initialisation, so the kernel picks a free one and
    // getsockname reads it back. If bind or listen fails, the constructor returns with no thread
    // and port() stays 0.
    explicit LoopbackInSimHost(HostGame game = {}) : game_(std::move(game)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 8) != 0)
            return;
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // Both loops poll with a 50 ms timeout, so the thread sees stop_ soon after it is set. Joining
    // before closing the listener keeps the thread from using a closed descriptor.
    ~LoopbackInSimHost() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    LoopbackInSimHost(const LoopbackInSimHost&) = delete;
    LoopbackInSimHost& operator=(const LoopbackInSimHost&) = delete;

    std::uint16_t port() const { return port_; }
    std::string portText() const { return std::to_string(port_); }
    // The texts of the IS_MSL packets received so far.
    std::vector<std::string> localMessages() const {
        const std::lock_guard lock(mutex_);
        return messages_;
    }
    // Connections that sent a valid IS_ISI, and what the last one named as UDP port.
    int introductions() const { return introductions_; }

private:
    // Serves one connection at a time: the next one is accepted only after talk returns.
    void serve() {
        while (!stop_) {
            pollfd entry{listener_, POLLIN, 0};
            if (::poll(&entry, 1, 50) <= 0) continue;
            const int peer = ::accept(listener_, nullptr, nullptr);
            if (peer < 0) continue;
            talk(peer);
            ::close(peer);
        }
    }

    // Buffers the received bytes and cuts them into Quarters-framed packets. A partial packet
    // stays in `in` until more bytes arrive. A zero length byte, a closed peer or answer returning
    // false ends the connection.
    void talk(int peer) {
        std::vector<std::uint8_t> in;
        while (!stop_) {
            pollfd entry{peer, POLLIN, 0};
            if (::poll(&entry, 1, 50) <= 0) continue;
            std::uint8_t chunk[4096];
            const ssize_t got = ::recv(peer, chunk, sizeof chunk, 0);
            if (got <= 0) return;
            in.insert(in.end(), chunk, chunk + got);
            while (!in.empty()) {
                // A length byte of 5 means a 20-byte packet.
                const std::size_t size = in[0] * std::size_t{4};
                if (size == 0) return;
                if (in.size() < size) break;
                const Bytes packet(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(size));
                in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(size));
                if (!answer(peer, packet)) return;
            }
        }
    }

    // Returns false to drop the connection: an IS_ISI of the wrong size, a failed or short send,
    // or TINY_CLOSE. Every reply echoes the request id from byte 2.
    bool answer(int peer, const Bytes& packet) {
        const auto send = [peer](const Bytes& bytes) {
            return ::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
        };
        switch (static_cast<insim::PacketType>(packet[1])) {
            case insim::PacketType::Init:
                if (packet.size() != insim::kInitSize) return false;
                // Counted before the request id is checked, so an IS_ISI with request id 0 counts
                // but gets no IS_VER.
                ++introductions_;
                return packet[2] == 0 || send(versionPacket(game_.version, game_.product, game_.inSimVersion,
                                                            insim::Framing::Quarters, packet[2]));
            case insim::PacketType::Tiny:
                if (packet[3] == insim::tiny::State)
                    return send(statePacket(game_.track, insim::kStateInGame, insim::Framing::Quarters, packet[2]));
                if (packet[3] == insim::tiny::Players)
                    return send(newPlayerPacket(1, game_.name, game_.plate, game_.car, 0, insim::Framing::Quarters,
                                                packet[2]));
                if (packet[3] == insim::tiny::Ping) return send(tinyPacket(insim::tiny::Reply, packet[2]));
                // Other tiny subtypes get no reply.
                return packet[3] != insim::tiny::Close;
            case insim::PacketType::LocalMessage: {
                // The serving thread appends while the test thread copies in localMessages, so
                // both lock the mutex.
                const std::lock_guard lock(mutex_);
                // Keeps the text from byte 4 up to its first zero byte.
                messages_.emplace_back(reinterpret_cast<const char*>(packet.data() + 4));
                return true;
            }
            default:
                return true;
        }
    }

    HostGame game_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    // Written by the destructor and read by the serving thread.
    std::atomic<bool> stop_{false};
    // Incremented on the serving thread and read by the test.
    std::atomic<int> introductions_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
    std::thread thread_;
};

}  // namespace gw::testing
