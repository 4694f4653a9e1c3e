// The Winsock TCP seam on the loopback, under Wine when cross-built: a connect that finishes without
// waiting, bytes both ways, a peer's close, and a port where nothing listens.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/tcp_socket.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

namespace gw {
namespace {

class WinsockListener {
public:
    WinsockListener() {
        WSADATA data{};
        started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(socket_, 4);
        // The length is passed in and out: the buffer size going in, and the address size coming
        // back.
        int length = sizeof address;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~WinsockListener() {
        closesocket(socket_);
        if (started_) WSACleanup();
    }
    WinsockListener(const WinsockListener&) = delete;
    WinsockListener& operator=(const WinsockListener&) = delete;
    SOCKET socket() const { return socket_; }
    std::uint16_t port() const { return port_; }

private:
    bool started_ = false;
    SOCKET socket_ = INVALID_SOCKET;
    std::uint16_t port_ = 0;
};

// Repeats `step` while it reports WouldBlock, up to 1000 more times 5 ms apart, about five
// seconds. The last result is returned, which may still be WouldBlock.
template <typename Step>
TcpResult retry(Step step) {
    TcpResult result = step();
    for (int i = 0; i < 1000 && result.status == TcpStatus::WouldBlock; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        result = step();
    }
    return result;
}

TEST(WinsockTcp, ConnectsSendsReceivesAndSeesTheClose) {
    WinsockListener listener;
    const auto connector = makeSystemTcpConnector();
    std::string error;
    const auto connection = connector->connectLocal(listener.port(), error);
    ASSERT_TRUE(connection) << error;
    // connectLocal can return before the connection is made. pollConnect is polled until Done, and
    // only then is the peer accepted from the backlog.
    ASSERT_EQ(retry([&] { return connection->pollConnect(); }).status, TcpStatus::Done);
    const SOCKET peer = ::accept(listener.socket(), nullptr, nullptr);
    ASSERT_NE(peer, INVALID_SOCKET);

    std::array<std::uint8_t, 16> buffer{};
    // Nothing has been sent yet, so receive must report WouldBlock rather than block.
    EXPECT_EQ(connection->receive(buffer).status, TcpStatus::WouldBlock);
    const std::array<std::uint8_t, 4> keepAlive = {1, 3, 0, 0};
    EXPECT_EQ(connection->send(keepAlive).bytes, 4U);
    std::array<char, 4> got{};
    int taken = 0;
    // TCP may deliver the four bytes in pieces. The loop gathers them, and it stops on an error or
    // a close.
    while (taken < 4) {
        const int n = ::recv(peer, got.data() + taken, 4 - taken, 0);
        if (n <= 0) break;
        taken += n;
    }
    ASSERT_EQ(taken, 4);
    EXPECT_EQ(got[1], 3);

    ASSERT_EQ(::send(peer, "abc", 3, 0), 3);
    const TcpResult received = retry([&] { return connection->receive(buffer); });
    EXPECT_EQ(received.status, TcpStatus::Done);
    EXPECT_EQ(received.bytes, 3U);
    closesocket(peer);
    // Once the peer closes, receive must report Closed, distinct from Done.
    EXPECT_EQ(retry([&] { return connection->receive(buffer); }).status, TcpStatus::Closed);
}

TEST(WinsockTcp, APortWhereNothingListensIsRefused) {
    std::uint16_t port = 0;
    {
        // The listener is opened and closed inside the block, leaving a port that was just free
        // and now has no listener.
        WinsockListener gone;
        port = gone.port();
    }
    const auto connector = makeSystemTcpConnector();
    std::string error;
    const auto connection = connector->connectLocal(port, error);
    // A refusal may come at once from connectLocal, with a message, or later as Failed from
    // pollConnect. Both are accepted.
    if (!connection) {
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_EQ(retry([&] { return connection->pollConnect(); }).status, TcpStatus::Failed);
}

}  // namespace
}  // namespace gw
