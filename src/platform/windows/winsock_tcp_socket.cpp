// The TCP seam on Winsock: a socket in non-blocking mode (FIONBIO), select() with a zero timeout to
// learn how a connect went, send and recv that never wait. Winsock is started once per connector.
#include "platform/tcp_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <string>

namespace gw {
namespace {

// Works like the UDP helper but also trims trailing spaces. It falls back to "Winsock error" and
// the number when the trimmed text is empty, not only when the system has no text.
std::string winsockError(int code) {
    char* text = nullptr;
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 && text != nullptr ? std::string(text, length) : std::string();
    if (text != nullptr) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                                message.back() == '.')) {
        message.pop_back();
    }
    return message.empty() ? "Winsock error " + std::to_string(code) : message;
}

TcpResult failure(int code) { return {TcpStatus::Failed, 0, winsockError(code)}; }

// These codes mean the call could not finish now and should be tried again, not that the socket
// failed.
bool transient(int code) { return code == WSAEWOULDBLOCK || code == WSAEINTR || code == WSAEINPROGRESS; }

class WinsockTcpConnection final : public TcpConnection {
public:
    explicit WinsockTcpConnection(SOCKET socket) : socket_(socket) {}
    ~WinsockTcpConnection() override { closesocket(socket_); }
    WinsockTcpConnection(const WinsockTcpConnection&) = delete;
    WinsockTcpConnection& operator=(const WinsockTcpConnection&) = delete;

    // Checks a connect started by connectLocal without waiting. It gives Done once the socket is
    // writable, WouldBlock while neither set is marked, and Failed with the socket's own error
    // once the exception set is marked. It is called again until it leaves WouldBlock.
    TcpResult pollConnect() override {
        fd_set writable;
        fd_set failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(socket_, &writable);
        FD_SET(socket_, &failed);
        timeval noWait{0, 0};
        // Winsock ignores the first argument of select; the zero timeout makes the check return at
        // once.
        const int ready = select(0, nullptr, &writable, &failed, &noWait);
        if (ready == SOCKET_ERROR) return failure(WSAGetLastError());
        if (FD_ISSET(socket_, &failed)) {
            int error = 0;
            int length = sizeof error;
            getsockopt(socket_, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
            // When the socket reports no error of its own, the failure is reported as a refused
            // connection.
            return failure(error != 0 ? error : WSAECONNREFUSED);
        }
        if (FD_ISSET(socket_, &writable)) return {TcpStatus::Done, 0, {}};
        return {TcpStatus::WouldBlock, 0, {}};
    }

    TcpResult send(std::span<const std::uint8_t> bytes) override {
        if (bytes.empty()) return {TcpStatus::Done, 0, {}};
        // Caps each call at 1 MiB, which also keeps the cast to int in range.
        const int length = static_cast<int>(std::min<std::size_t>(bytes.size(), 1U << 20));
        const int sent = ::send(socket_, reinterpret_cast<const char*>(bytes.data()), length, 0);
        // A partial send is still Done; the count tells the caller how many bytes went, and the
        // rest must be sent again.
        if (sent != SOCKET_ERROR) return {TcpStatus::Done, static_cast<std::size_t>(sent), {}};
        const int code = WSAGetLastError();
        if (transient(code)) return {TcpStatus::WouldBlock, 0, {}};
        if (code == WSAECONNRESET || code == WSAECONNABORTED || code == WSAESHUTDOWN)
            return {TcpStatus::Closed, 0, winsockError(code)};
        return failure(code);
    }

    TcpResult receive(std::span<std::uint8_t> into) override {
        if (into.empty()) return {TcpStatus::Done, 0, {}};
        const int length = static_cast<int>(std::min<std::size_t>(into.size(), 1U << 20));
        const int got = ::recv(socket_, reinterpret_cast<char*>(into.data()), length, 0);
        if (got > 0) return {TcpStatus::Done, static_cast<std::size_t>(got), {}};
        // recv gives 0 when the peer has closed in order, reported as Closed with no error text. A
        // reset or abort below is also Closed but carries its text.
        if (got == 0) return {TcpStatus::Closed, 0, {}};
        const int code = WSAGetLastError();
        if (transient(code)) return {TcpStatus::WouldBlock, 0, {}};
        if (code == WSAECONNRESET || code == WSAECONNABORTED) return {TcpStatus::Closed, 0, winsockError(code)};
        return failure(code);
    }

private:
    SOCKET socket_;
};

class WinsockTcpConnector final : public TcpConnector {
public:
    WinsockTcpConnector() {
        WSADATA data{};
        // The start-up result is kept so that connectLocal refuses to make sockets when Winsock
        // could not start.
        started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~WinsockTcpConnector() override {
        if (started_) WSACleanup();
    }
    WinsockTcpConnector(const WinsockTcpConnector&) = delete;
    WinsockTcpConnector& operator=(const WinsockTcpConnector&) = delete;

    std::unique_ptr<TcpConnection> connectLocal(std::uint16_t port, std::string& error) override {
        if (!started_) {
            error = "Winsock could not be started";
            return nullptr;
        }
        const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (socket == INVALID_SOCKET) {
            error = winsockError(WSAGetLastError());
            return nullptr;
        }
        // Wrapped at once, so every early return below closes the socket through the destructor.
        auto connection = std::make_unique<WinsockTcpConnection>(socket);
        u_long nonBlocking = 1;
        if (ioctlsocket(socket, static_cast<long>(FIONBIO), &nonBlocking) != 0) {
            error = winsockError(WSAGetLastError());
            return nullptr;
        }
        // Small packets such as a keep-alive answer go out at once.
        const BOOL on = TRUE;
        // Its result is not checked, so a refusal leaves the connection usable.
        setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // On a non-blocking socket, connect normally fails with WSAEWOULDBLOCK while the attempt
        // goes on. That counts as started, and pollConnect later learns the result.
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == SOCKET_ERROR) {
            const int code = WSAGetLastError();
            if (!transient(code)) {
                error = winsockError(code);
                return nullptr;
            }
        }
        return connection;
    }

private:
    bool started_ = false;
};

}  // namespace

std::unique_ptr<TcpConnector> makeSystemTcpConnector() { return std::make_unique<WinsockTcpConnector>(); }

}  // namespace gw
