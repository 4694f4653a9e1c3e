// The system's TCP seam on the loopback: a connect finishes without waiting, bytes go both ways, a
// closed peer reads as Closed, and a port where nothing listens is refused, all without a call that
// blocks.
#include "platform/tcp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace gw {
namespace {

// A listening socket on an ephemeral loopback port.
struct Listener {
    // The address is zeroed, so it binds port 0 and the kernel picks a free loopback port, which
    // getsockname then reads back. These calls' results are not checked.
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, 4);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        // The port comes back in network byte order.
        port = ntohs(address.sin_port);
    }
    // Closing the descriptor ends the listener; the refused-port test relies on this to free a
    // port.
    ~Listener() { ::close(fd); }
    int fd = -1;
    std::uint16_t port = 0;
};

// Polls pollConnect every 5 ms until the status is no longer WouldBlock or 5 seconds have passed.
// It returns the last result, so a timeout shows as WouldBlock.
TcpResult waitFor(TcpConnection& connection) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    TcpResult result = connection.pollConnect();
    while (result.status == TcpStatus::WouldBlock && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        result = connection.pollConnect();
    }
    return result;
}

TEST(TcpSocket, ConnectsSendsReceivesAndSeesTheCloseWithoutEverWaiting) {
    Listener listener;
    const auto connector = makeSystemTcpConnector();
    std::string error;
    const auto connection = connector->connectLocal(listener.port, error);
    ASSERT_TRUE(connection) << error;
    ASSERT_EQ(waitFor(*connection).status, TcpStatus::Done);
    // accept runs only after the connect is Done, because the listen backlog completes the
    // connection without accept.
    const int peer = ::accept(listener.fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);

    std::array<std::uint8_t, 16> buffer{};
    // An empty socket answers at once with WouldBlock.
    EXPECT_EQ(connection->receive(buffer).status, TcpStatus::WouldBlock) << "nothing has come: no wait";

    const std::array<std::uint8_t, 4> hello = {1, 3, 0, 0};
    const TcpResult sent = connection->send(hello);
    EXPECT_EQ(sent.status, TcpStatus::Done);
    EXPECT_EQ(sent.bytes, 4U);
    std::array<std::uint8_t, 4> got{};
    // MSG_WAITALL blocks on the peer's side, so the only blocking calls are the test's own.
    ASSERT_EQ(::recv(peer, got.data(), got.size(), MSG_WAITALL), 4);
    EXPECT_EQ(got, hello);

    ASSERT_EQ(::send(peer, "abc", 3, 0), 3);
    TcpResult received;
    // Up to 200 tries at 5 ms apart, about a second, for the bytes to arrive.
    for (int i = 0; i < 200; ++i) {
        received = connection->receive(buffer);
        if (received.status != TcpStatus::WouldBlock) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(received.status, TcpStatus::Done);
    EXPECT_EQ(received.bytes, 3U);

    ::close(peer);
    // The same bounded wait, this time for the peer's close to show up.
    for (int i = 0; i < 200; ++i) {
        received = connection->receive(buffer);
        if (received.status != TcpStatus::WouldBlock) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(received.status, TcpStatus::Closed);
}

TEST(TcpSocket, APortWhereNothingListensIsRefused) {
    // The port of a listener that has just closed is most likely free when the connect runs.
    std::uint16_t port = 0;
    {
        Listener gone;
        port = gone.port;
    }
    const auto connector = makeSystemTcpConnector();
    std::string error;
    const auto connection = connector->connectLocal(port, error);
    // The refusal may come at once from connectLocal with error set, or later from pollConnect;
    // both are accepted.
    if (!connection) {
        EXPECT_FALSE(error.empty());
        return;
    }
    const TcpResult result = waitFor(*connection);
    // A Failed result carries a message.
    EXPECT_EQ(result.status, TcpStatus::Failed);
    EXPECT_FALSE(result.error.empty());
}

TEST(TcpSocket, AListenerThatNeverAcceptsStillLetsTheConnectFinishAndReadsNothing) {
    Listener listener;
    const auto connector = makeSystemTcpConnector();
    std::string error;
    const auto connection = connector->connectLocal(listener.port, error);
    ASSERT_TRUE(connection);
    // The backlog finishes the connect even though accept is never called.
    ASSERT_EQ(waitFor(*connection).status, TcpStatus::Done);
    std::array<std::uint8_t, 8> buffer{};
    // Nothing was sent, so receive has nothing to return.
    EXPECT_EQ(connection->receive(buffer).status, TcpStatus::WouldBlock);
}

}  // namespace
}  // namespace gw
