// A UDP socket on the loopback address, for the game's live data (OutGauge, OutSim): bound to
// 127.0.0.1 on a given or an ephemeral port, it reports its port (the one InSim's IS_ISI names) and
// takes what has arrived without ever waiting. Backends: BSD sockets, Winsock, a fake for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace gw {

// 127.0.0.1 as a number in host order.
inline constexpr std::uint32_t kLoopbackAddress = 0x7F000001u;

struct DatagramSender {
    std::uint32_t address = 0;  // IPv4, host order
    std::uint16_t port = 0;
    bool operator==(const DatagramSender&) const = default;
};

enum class ReceiveStatus : std::uint8_t {
    // A datagram was taken; `size` is its whole size, which may be more than the buffer held.
    Datagram,
    // Nothing is waiting.
    Empty,
    // The socket reported an error; what was waiting may be lost, the socket stays usable.
    Failed,
};

struct Received {
    ReceiveStatus status = ReceiveStatus::Empty;
    std::size_t size = 0;
    DatagramSender from;
    // The datagram was larger than the buffer: only its beginning is there.
    bool truncated() const { return status == ReceiveStatus::Datagram && size > bufferSize; }
    std::size_t bufferSize = 0;
};

class UdpSocket {
public:
    virtual ~UdpSocket() = default;
    // The local port the socket is bound to.
    virtual std::uint16_t port() const = 0;
    // Takes the oldest datagram waiting into `buffer`, without waiting.
    virtual Received receive(std::span<std::uint8_t> buffer) = 0;
    // Sends one datagram to 127.0.0.1:`port`; false when it could not be sent.
    virtual bool sendTo(std::uint16_t port, std::span<const std::uint8_t> bytes) = 0;
};

struct UdpOpenResult {
    std::unique_ptr<UdpSocket> socket;
    // Why there is no socket ("Address already in use"); empty when there is one.
    std::string error;
};

// A socket of this system bound to 127.0.0.1:`port`; port 0 lets the system choose a free one.
UdpOpenResult openUdpSocket(std::uint16_t port);

}  // namespace gw
