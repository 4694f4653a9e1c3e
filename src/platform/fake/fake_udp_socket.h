// A UDP socket for tests: datagrams are queued by hand with their sender, and what the code sends is
// kept.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "platform/udp_socket.h"

namespace gw {

// Queued datagrams go to `receive` oldest first, and each `sendTo` is recorded.
class FakeUdpSocket final : public UdpSocket {
public:
    struct Sent {
        std::uint16_t port;
        std::vector<std::uint8_t> bytes;
    };

    explicit FakeUdpSocket(std::uint16_t port = 50000) : port_(port) {}

    void queue(std::vector<std::uint8_t> bytes, DatagramSender from = {kLoopbackAddress, 63392}) {
        waiting_.push_back({std::move(bytes), from});
    }
    // The next receive reports a socket error.
    void failNext() { failNext_ = true; }
    std::size_t waiting() const { return waiting_.size(); }
    const std::vector<Sent>& sent() const { return sent_; }

    std::uint16_t port() const override { return port_; }
    Received receive(std::span<std::uint8_t> buffer) override {
        Received received;
        received.bufferSize = buffer.size();
        // `exchange` clears the flag, so only one receive fails, and the queue is left as it was.
        if (std::exchange(failNext_, false)) {
            received.status = ReceiveStatus::Failed;
            return received;
        }
        // With nothing queued, the result keeps its default status and only `bufferSize` is set.
        if (waiting_.empty()) return received;
        auto [bytes, from] = std::move(waiting_.front());
        waiting_.pop_front();
        // A datagram larger than the buffer is cut and still consumed: 10 bytes into a 4-byte
        // buffer copies 4 while `size` reports 10.
        const std::size_t copied = std::min(bytes.size(), buffer.size());
        if (copied > 0) std::memcpy(buffer.data(), bytes.data(), copied);
        received.status = ReceiveStatus::Datagram;
        received.size = bytes.size();
        received.from = from;
        return received;
    }
    bool sendTo(std::uint16_t port, std::span<const std::uint8_t> bytes) override {
        sent_.push_back({port, {bytes.begin(), bytes.end()}});
        // Always reports success.
        return true;
    }

private:
    std::uint16_t port_;
    std::deque<std::pair<std::vector<std::uint8_t>, DatagramSender>> waiting_;
    std::vector<Sent> sent_;
    bool failNext_ = false;
};

}  // namespace gw
