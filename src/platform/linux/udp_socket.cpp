#include "platform/udp_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace gw {

namespace {

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(kLoopbackAddress);
    return address;
}

class PosixUdpSocket final : public UdpSocket {
public:
    PosixUdpSocket(int fd, std::uint16_t port) : fd_(fd), port_(port) {}
    ~PosixUdpSocket() override { ::close(fd_); }
    PosixUdpSocket(const PosixUdpSocket&) = delete;
    PosixUdpSocket& operator=(const PosixUdpSocket&) = delete;

    std::uint16_t port() const override { return port_; }

    Received receive(std::span<std::uint8_t> buffer) override {
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        // MSG_TRUNC gives the datagram's whole size, so a datagram too large is seen as one.
        const ssize_t got = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC,
                                       reinterpret_cast<sockaddr*>(&from), &fromSize);
        Received received;
        received.bufferSize = buffer.size();
        if (got < 0) {
            received.status = (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? ReceiveStatus::Empty
                                                                                           : ReceiveStatus::Failed;
            return received;
        }
        received.status = ReceiveStatus::Datagram;
        received.size = static_cast<std::size_t>(got);
        if (from.sin_family == AF_INET) received.from = {ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)};
        return received;
    }

    bool sendTo(std::uint16_t port, std::span<const std::uint8_t> bytes) override {
        const sockaddr_in to = loopback(port);
        const ssize_t sent = ::sendto(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                                      reinterpret_cast<const sockaddr*>(&to), sizeof to);
        return sent == static_cast<ssize_t>(bytes.size());
    }

private:
    int fd_;
    std::uint16_t port_;
};

}  // namespace

UdpOpenResult openUdpSocket(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return {nullptr, std::strerror(errno)};
    const sockaddr_in address = loopback(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        return {nullptr, std::strerror(error)};
    }
    sockaddr_in bound{};
    socklen_t boundSize = sizeof bound;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundSize) != 0) {
        const int error = errno;
        ::close(fd);
        return {nullptr, std::strerror(error)};
    }
    return {std::make_unique<PosixUdpSocket>(fd, ntohs(bound.sin_port)), {}};
}

}  // namespace gw
