// The stand-in game's InSim listener and UDP sender on Winsock.
#include "sim/sim_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace gw::sim {
namespace {

// Winsock is started once for the process and left running until it ends.
bool startWinsock(std::string& error) {
    // The static local runs WSAStartup once; its result is kept, so a failure is reported again on
    // every later call.
    static const int started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (started != 0) error = "cannot start Winsock (error " + std::to_string(started) + ")";
    return started == 0;
}

// Owns a SOCKET and closes it on destruction unless it is INVALID_SOCKET.
class Socket {
public:
    explicit Socket(SOCKET socket) : socket_(socket) {}
    ~Socket() {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    SOCKET get() const { return socket_; }

private:
    SOCKET socket_;
};

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool makeNonBlocking(SOCKET socket) {
    u_long on = 1;
    // FIONBIO does not fit ioctlsocket's long in the headers' own arithmetic.
    const auto command = static_cast<long>(FIONBIO);
    return ioctlsocket(socket, command, &on) == 0;
}

// Caps a length at 0x10000 so it fits the int Winsock takes; 100000 bytes go out as 65536, and the
// caller sees the count actually sent.
int chunk(std::size_t size) { return static_cast<int>(size > 0x10000 ? 0x10000 : size); }

class WinsockStream final : public StreamSocket {
public:
    explicit WinsockStream(SOCKET socket) : socket_(socket) {}

    // A positive count is data; 0 means nothing is waiting; nullopt covers both a closed peer
    // (recv returns 0) and other errors.
    std::optional<std::size_t> receive(std::span<std::uint8_t> buffer) override {
        const int got = recv(socket_.get(), reinterpret_cast<char*>(buffer.data()), chunk(buffer.size()), 0);
        if (got > 0) return static_cast<std::size_t>(got);
        if (got == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return 0;
        return std::nullopt;
    }

    // Maps would-block to 0 bytes sent and any other failure to nullopt.
    std::optional<std::size_t> send(std::span<const std::uint8_t> bytes) override {
        const int sent = ::send(socket_.get(), reinterpret_cast<const char*>(bytes.data()), chunk(bytes.size()), 0);
        if (sent >= 0) return static_cast<std::size_t>(sent);
        if (WSAGetLastError() == WSAEWOULDBLOCK) return 0;
        return std::nullopt;
    }

private:
    Socket socket_;
};

class WinsockListener final : public StreamListener {
public:
    explicit WinsockListener(SOCKET socket) : socket_(socket) {}

    std::unique_ptr<StreamSocket> accept() override {
        // On the non-blocking listener, an empty queue also returns INVALID_SOCKET and so gives
        // nullptr.
        const SOCKET accepted = ::accept(socket_.get(), nullptr, nullptr);
        if (accepted == INVALID_SOCKET) return nullptr;
        // Wrapped before the next step so that a failure there still closes the accepted socket.
        auto stream = std::make_unique<WinsockStream>(accepted);
        if (!makeNonBlocking(accepted)) return nullptr;
        const BOOL on = TRUE;
        // Sends small writes without delay; a failure here is ignored.
        setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
        return stream;
    }

private:
    Socket socket_;
};

class WinsockDatagrams final : public DatagramSender {
public:
    explicit WinsockDatagrams(SOCKET socket) : socket_(socket) {}

    bool sendTo(std::uint16_t port, std::span<const std::uint8_t> datagram) override {
        const sockaddr_in to = loopback(port);
        const int sent = sendto(socket_.get(), reinterpret_cast<const char*>(datagram.data()), chunk(datagram.size()), 0,
                                reinterpret_cast<const sockaddr*>(&to), sizeof to);
        // A would-block drops the datagram but still counts as success.
        if (sent != SOCKET_ERROR) return true;
        // A datagram that found no listener comes back as WSAECONNRESET on a later call.
        const int error = WSAGetLastError();
        return error == WSAEWOULDBLOCK || error == WSAECONNRESET;
    }

private:
    Socket socket_;
};

}  // namespace

std::unique_ptr<StreamListener> listenOnLoopback(std::uint16_t port, std::string& error) {
    if (!startWinsock(error)) return nullptr;
    const SOCKET raw = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (raw == INVALID_SOCKET) {
        error = "cannot make a socket (error " + std::to_string(WSAGetLastError()) + ")";
        return nullptr;
    }
    // The listener owns `raw` from here on, so every early return below closes it.
    auto listener = std::make_unique<WinsockListener>(raw);
    // Exclusive: on Windows a second program could otherwise take over the port.
    const BOOL on = TRUE;
    setsockopt(raw, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
    const sockaddr_in address = loopback(port);
    if (!makeNonBlocking(raw) || bind(raw, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(raw, 8) != 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + " (error " + std::to_string(WSAGetLastError()) + ")";
        return nullptr;
    }
    return listener;
}

std::unique_ptr<DatagramSender> openDatagramSender(std::string& error) {
    if (!startWinsock(error)) return nullptr;
    const SOCKET raw = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (raw == INVALID_SOCKET) {
        error = "cannot make a UDP socket (error " + std::to_string(WSAGetLastError()) + ")";
        return nullptr;
    }
    if (!makeNonBlocking(raw)) {
        // Closed by hand because `raw` is not yet owned by a Socket.
        closesocket(raw);
        error = "cannot make the UDP socket non-blocking";
        return nullptr;
    }
    return std::make_unique<WinsockDatagrams>(raw);
}

}  // namespace gw::sim
