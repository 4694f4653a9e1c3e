// A TCP connection to a program on this machine (the game's InSim port), never blocking: connecting,
// sending and receiving each return at once with what they could do. Linux uses BSD sockets, Windows
// Winsock, tests a scripted fake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace gw {

enum class TcpStatus : std::uint8_t {
    Done,        // `bytes` moved (for a connect: connected)
    WouldBlock,  // nothing can move now; try again later (for a connect: still in progress)
    Closed,      // the other side closed the connection in good order
    Failed,      // an error: `error` says which; the connection is of no more use
};

struct TcpResult {
    TcpStatus status = TcpStatus::Failed;
    std::size_t bytes = 0;
    std::string error;
};

class TcpConnection {
public:
    virtual ~TcpConnection() = default;
    // Whether the connect has finished: Done once connected, WouldBlock while it is under way, Failed
    // when it was refused or went wrong.
    virtual TcpResult pollConnect() = 0;
    // Sends what the system takes at once, possibly only part of `bytes`.
    virtual TcpResult send(std::span<const std::uint8_t> bytes) = 0;
    // Receives what has arrived, at most `into.size()` bytes.
    virtual TcpResult receive(std::span<std::uint8_t> into) = 0;
};

class TcpConnector {
public:
    virtual ~TcpConnector() = default;
    // Starts a connect to 127.0.0.1 on `port`. Nothing when it failed at once (`error` says why); a
    // refusal may as well come later, from pollConnect. Closing is destroying the connection.
    virtual std::unique_ptr<TcpConnection> connectLocal(std::uint16_t port, std::string& error) = 0;
};

std::unique_ptr<TcpConnector> makeSystemTcpConnector();

}  // namespace gw
