// The stand-in game's sockets: a TCP listener on the loopback address for InSim and a UDP sender for
// OutGauge and OutSim. Every call returns at once; nothing here ever waits for a peer. Linux in
// sim_socket.cpp, Windows in windows/sim_socket.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace gw::sim {

class StreamSocket {
public:
    virtual ~StreamSocket() = default;
    // Bytes read into `buffer`, 0 when none wait; empty when the peer closed or the connection failed.
    virtual std::optional<std::size_t> receive(std::span<std::uint8_t> buffer) = 0;
    // Bytes the system took (possibly fewer than given, possibly 0); empty when the connection failed.
    virtual std::optional<std::size_t> send(std::span<const std::uint8_t> bytes) = 0;
};

class StreamListener {
public:
    virtual ~StreamListener() = default;
    // A connection that waits to be taken; null when none does.
    virtual std::unique_ptr<StreamSocket> accept() = 0;
};

class DatagramSender {
public:
    virtual ~DatagramSender() = default;
    // Sends one datagram to 127.0.0.1:`port`; false when the system refused it (nobody listening is not
    // a refusal).
    virtual bool sendTo(std::uint16_t port, std::span<const std::uint8_t> datagram) = 0;
};

// Listens on 127.0.0.1:`port`; null with `error` set when the port cannot be had.
std::unique_ptr<StreamListener> listenOnLoopback(std::uint16_t port, std::string& error);
std::unique_ptr<DatagramSender> openDatagramSender(std::string& error);

}  // namespace gw::sim
