#include "sim/sim_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gw::sim {
namespace {

// Owns a descriptor and closes it on destruction; copying is deleted so that no two objects close
// the same descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Port and address are put in network byte order; INADDR_LOOPBACK is 127.0.0.1.
sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// An interrupted call counts like a full or empty buffer: the caller tries again later.
bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

class PosixStream final : public StreamSocket {
public:
    explicit PosixStream(int fd) : fd_(fd) {}

    std::optional<std::size_t> receive(std::span<std::uint8_t> buffer) override {
        // MSG_DONTWAIT keeps the call from waiting. A return of 0 means the peer closed, which
        // falls through to empty like any other error.
        const ssize_t got = recv(fd_.get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (got > 0) return static_cast<std::size_t>(got);
        if (got < 0 && wouldBlock(errno)) return 0;
        return std::nullopt;
    }

    std::optional<std::size_t> send(std::span<const std::uint8_t> bytes) override {
        // With MSG_NOSIGNAL, writing to a closed peer returns an error instead of raising SIGPIPE,
        // which would end the process.
        const ssize_t sent = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent >= 0) return static_cast<std::size_t>(sent);
        if (wouldBlock(errno)) return 0;
        return std::nullopt;
    }

private:
    Descriptor fd_;
};

class PosixListener final : public StreamListener {
public:
    explicit PosixListener(int fd) : fd_(fd) {}

    std::unique_ptr<StreamSocket> accept() override {
        // Accepted sockets are non-blocking and close-on-exec from the start; any failure,
        // including no connection waiting, gives null.
        const int fd = accept4(fd_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return nullptr;
        const int on = 1;
        // TCP_NODELAY sends small InSim packets at once instead of holding them back to merge
        // them.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return std::make_unique<PosixStream>(fd);
    }

private:
    Descriptor fd_;
};

class PosixDatagrams final : public DatagramSender {
public:
    explicit PosixDatagrams(int fd) : fd_(fd) {}

    bool sendTo(std::uint16_t port, std::span<const std::uint8_t> datagram) override {
        const sockaddr_in to = loopback(port);
        const ssize_t sent = sendto(fd_.get(), datagram.data(), datagram.size(), MSG_DONTWAIT,
                                    reinterpret_cast<const sockaddr*>(&to), sizeof to);
        // A full buffer drops the datagram as the network would; an earlier datagram that found no
        // listener comes back as ECONNREFUSED on a later call.
        return sent >= 0 || wouldBlock(errno) || errno == ECONNREFUSED;
    }

private:
    Descriptor fd_;
};

}  // namespace

std::unique_ptr<StreamListener> listenOnLoopback(std::uint16_t port, std::string& error) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("cannot make a socket: ") + std::strerror(errno);
        return nullptr;
    }
    // From here the listener owns fd, so the early return below closes it.
    auto listener = std::make_unique<PosixListener>(fd);
    const int on = 1;
    // SO_REUSEADDR lets a restarted simulator bind the port again while old connections linger in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in address = loopback(port);
    // Allows a backlog of 8 pending connections; errno from whichever of bind or listen failed
    // goes into the message.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        return nullptr;
    }
    return listener;
}

std::unique_ptr<DatagramSender> openDatagramSender(std::string& error) {
    // The socket stays unbound; the system gives it a source port on the first send.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("cannot make a UDP socket: ") + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<PosixDatagrams>(fd);
}

}  // namespace gw::sim
