// The TCP seam on BSD sockets: a non-blocking socket, poll() with no wait to learn how a connect went,
// send and recv that never wait and never raise SIGPIPE.
#include "platform/tcp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gw {
namespace {

// Any errno not handled as a retry or a close becomes Failed, with the errno's text and a count of
// 0.
TcpResult failure(int error) { return {TcpStatus::Failed, 0, std::strerror(error)}; }

// Owns the descriptor and closes it on destruction; copying is deleted so that only one object
// ever closes it.
class BsdTcpConnection final : public TcpConnection {
public:
    explicit BsdTcpConnection(int fd) : fd_(fd) {}
    ~BsdTcpConnection() override { ::close(fd_); }
    BsdTcpConnection(const BsdTcpConnection&) = delete;
    BsdTcpConnection& operator=(const BsdTcpConnection&) = delete;

    // A zero timeout makes poll return at once. Writability means the non-blocking connect has
    // finished, whether it succeeded or not, and SO_ERROR tells which. EINTR is reported as
    // WouldBlock so the caller simply polls again.
    TcpResult pollConnect() override {
        pollfd entry{fd_, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, 0);
        if (ready < 0) return errno == EINTR ? TcpResult{TcpStatus::WouldBlock, 0, {}} : failure(errno);
        if (ready == 0) return {TcpStatus::WouldBlock, 0, {}};
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return failure(errno);
        if (error != 0) return failure(error);
        return {TcpStatus::Done, 0, {}};
    }

    TcpResult send(std::span<const std::uint8_t> bytes) override {
        if (bytes.empty()) return {TcpStatus::Done, 0, {}};
        // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of SIGPIPE, and EPIPE is
        // reported as Closed. A partial send is Done with the bytes taken: if 60 of 100 bytes are
        // sent, the result is Done with 60, and the caller sends the remaining 40.
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) return {TcpStatus::Done, static_cast<std::size_t>(sent), {}};
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {TcpStatus::WouldBlock, 0, {}};
        if (errno == EPIPE || errno == ECONNRESET) return {TcpStatus::Closed, 0, std::strerror(errno)};
        return failure(errno);
    }

    TcpResult receive(std::span<std::uint8_t> into) override {
        if (into.empty()) return {TcpStatus::Done, 0, {}};
        const ssize_t got = ::recv(fd_, into.data(), into.size(), MSG_DONTWAIT);
        if (got > 0) return {TcpStatus::Done, static_cast<std::size_t>(got), {}};
        // A return of 0 is the peer's orderly shutdown, so the result is Closed with no text; a
        // reset is Closed with the errno's text.
        if (got == 0) return {TcpStatus::Closed, 0, {}};
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return {TcpStatus::WouldBlock, 0, {}};
        if (errno == ECONNRESET) return {TcpStatus::Closed, 0, std::strerror(errno)};
        return failure(errno);
    }

private:
    int fd_;
};

class BsdTcpConnector final : public TcpConnector {
public:
    // Connects only to the loopback address. A non-blocking connect normally reports EINPROGRESS,
    // so the connection comes back before it is established, and pollConnect must be called until
    // it returns Done.
    std::unique_ptr<TcpConnection> connectLocal(std::uint16_t port, std::string& error) override {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            error = std::strerror(errno);
            return nullptr;
        }
        // Small packets such as a keep-alive answer go out at once.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // The fd is wrapped before connect, so the early return on a connect error closes it
        // through the destructor.
        auto connection = std::make_unique<BsdTcpConnection>(fd);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // An interrupted connect keeps going asynchronously, so EINTR is treated like EINPROGRESS.
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS &&
            errno != EINTR) {
            error = std::strerror(errno);
            return nullptr;
        }
        return connection;
    }
};

}  // namespace

std::unique_ptr<TcpConnector> makeSystemTcpConnector() { return std::make_unique<BsdTcpConnector>(); }

}  // namespace gw
