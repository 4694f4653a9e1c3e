/*
 * Opens a non-blocking UDP socket bound to the loopback address and wraps it so that it can
 * receive datagrams and send them to other loopback ports. Each socket carries its own WinsockUse,
 * so Winsock stays started from before the socket is made until after it is closed. openUdpSocket
 * turns on exclusive use and non-blocking mode, binds, then reads back the bound port. Receiving
 * reports a datagram, nothing to read, or a failure, and marks a cut datagram by a size one past
 * the buffer.
 */
#include "platform/udp_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <string>
#include <utility>

namespace gw {

namespace {

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(kLoopbackAddress);
    return address;
}

// Gets the system's text for a Winsock error code and trims the line ends and final period. When
// the system has no text, it gives "Winsock error" followed by the number.
std::string winsockError(int code) {
    char* text = nullptr;
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 && text != nullptr ? std::string(text, length) : "Winsock error " + std::to_string(code);
    // FORMAT_MESSAGE_ALLOCATE_BUFFER made FormatMessageA allocate this buffer, so it is given back
    // with LocalFree.
    if (text != nullptr) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

// Winsock counts its users: each socket holds one start-up for as long as it lives.
class WinsockUse {
public:
    WinsockUse() {
        WSADATA data{};
        // The destructor calls cleanup only when this start-up succeeded, so a failed start-up is
        // never paired with a cleanup.
        started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~WinsockUse() {
        if (started_) WSACleanup();
    }
    WinsockUse(const WinsockUse&) = delete;
    WinsockUse& operator=(const WinsockUse&) = delete;
    bool started() const { return started_; }

private:
    bool started_ = false;
};

class WinsockUdpSocket final : public UdpSocket {
public:
    WinsockUdpSocket(std::unique_ptr<WinsockUse> use, SOCKET socket, std::uint16_t port)
        : use_(std::move(use)), socket_(socket), port_(port) {}
    // The body closes the socket before the members are destroyed, and use_ is destroyed after
    // that. So Winsock is cleaned up only once the socket is gone.
    ~WinsockUdpSocket() override { closesocket(socket_); }
    WinsockUdpSocket(const WinsockUdpSocket&) = delete;
    WinsockUdpSocket& operator=(const WinsockUdpSocket&) = delete;

    std::uint16_t port() const override { return port_; }

    Received receive(std::span<std::uint8_t> buffer) override {
        sockaddr_in from{};
        int fromSize = sizeof from;
        // recvfrom takes an int length, so a larger span is read as if it held the largest int.
        const int size = buffer.size() > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(buffer.size());
        const int got = recvfrom(socket_, reinterpret_cast<char*>(buffer.data()), size, 0,
                                 reinterpret_cast<sockaddr*>(&from), &fromSize);
        Received received;
        received.bufferSize = buffer.size();
        if (got == SOCKET_ERROR) {
            const int error = WSAGetLastError();
            if (error == WSAEMSGSIZE) {
                // Winsock drops the rest of a datagram too large and does not say its size: one byte
                // more than the buffer marks it as cut.
                received.status = ReceiveStatus::Datagram;
                // For example, a 512-byte buffer gives a size of 513. The 512 bytes that fit are
                // in the buffer, and the sender is still filled in below.
                received.size = buffer.size() + 1;
            } else {
                // A datagram of ours that met a closed port comes back as WSAECONNRESET: nothing to read.
                received.status = (error == WSAEWOULDBLOCK || error == WSAECONNRESET) ? ReceiveStatus::Empty
                                                                                      : ReceiveStatus::Failed;
                return received;
            }
        } else {
            received.status = ReceiveStatus::Datagram;
            received.size = static_cast<std::size_t>(got);
        }
        // received.from is left as it was when the sender is not IPv4. The Empty and Failed cases
        // have already returned without a sender.
        if (from.sin_family == AF_INET) received.from = {ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)};
        return received;
    }

    bool sendTo(std::uint16_t port, std::span<const std::uint8_t> bytes) override {
        // No UDP payload can be larger than this, and the check also keeps the cast to int below
        // in range. A send of fewer bytes than asked counts as failed.
        if (bytes.size() > 0xFFFF) return false;
        const sockaddr_in to = loopback(port);
        const int sent = sendto(socket_, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0,
                                reinterpret_cast<const sockaddr*>(&to), sizeof to);
        return sent == static_cast<int>(bytes.size());
    }

private:
    std::unique_ptr<WinsockUse> use_;
    SOCKET socket_;
    std::uint16_t port_;
};

}  // namespace

UdpOpenResult openUdpSocket(std::uint16_t port) {
    auto use = std::make_unique<WinsockUse>();
    if (!use->started()) return {nullptr, "Winsock cannot be started"};
    const SOCKET socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (socket == INVALID_SOCKET) return {nullptr, winsockError(WSAGetLastError())};
    // Reads the error before closesocket, which could set a new one, and closes the socket so no
    // failing step leaks it. Winsock's start-up is released when use goes out of scope on return.
    const auto fail = [socket]() -> UdpOpenResult {
        const std::string error = winsockError(WSAGetLastError());
        closesocket(socket);
        return {nullptr, error};
    };
    // Without it another program could bind the same port and read what the game sends.
    BOOL exclusive = TRUE;
    // Set before bind, since it governs how the bind may share the port.
    setsockopt(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    u_long nonBlocking = 1;
    // Non-blocking mode lets receive return WSAEWOULDBLOCK at once, reported as Empty, when no
    // datagram waits.
    if (ioctlsocket(socket, static_cast<long>(FIONBIO), &nonBlocking) != 0) return fail();
    const sockaddr_in address = loopback(port);
    if (bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return fail();
    sockaddr_in bound{};
    int boundSize = sizeof bound;
    // The port is read back from the socket, so asking for port 0 gives the port the system
    // picked.
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &boundSize) != 0) return fail();
    return {std::make_unique<WinsockUdpSocket>(std::move(use), socket, ntohs(bound.sin_port)), {}};
}

}  // namespace gw
