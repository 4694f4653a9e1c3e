// gearwick-sim --insim over real sockets: a program's IS_ISI is answered in the release's framing, its
// messages reach the game's chat log, and programs that send garbage or flood the game leave the game
// and the other programs running.
#include "support/child_process.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace gw {
namespace {

using testing::SimProcess;
using Bytes = std::vector<std::uint8_t>;

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port free at the moment: the system's pick for port 0.
std::uint16_t freePort() {
    // Binding to port 0 lets the system choose. The socket is closed before returning, so the port
    // is only free, not reserved, when the simulator binds it.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// Holds one client connection to the simulator's InSim port. The socket is closed on destruction,
// and copying is deleted so that no two objects close the same descriptor.
class Program {
public:
    explicit Program(std::uint16_t port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        // The 5 s receive timeout bounds every recv below, so receive and closedByGame return
        // instead of blocking when the game goes quiet.
        timeval timeout{5, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        const sockaddr_in address = loopback(port);
        // A failed connect is recorded rather than thrown, and the tests check connected() before
        // they send.
        connected_ = connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~Program() { close(fd_); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool connected() const { return connected_; }
    // Returns true only when the whole buffer goes out in one call. MSG_NOSIGNAL turns a write to
    // a closed connection into an error return instead of SIGPIPE.
    bool send(const Bytes& bytes) { return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size()); }
    // Exactly `size` bytes; fewer when the game closed the connection or went quiet for 5 s.
    Bytes receive(std::size_t size) {
        Bytes bytes(size);
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = recv(fd_, bytes.data() + got, size - got, 0);
            // Zero means the game closed the connection, and a negative value includes the
            // timeout. In either case the short buffer is returned.
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    }
    // True once the game has closed the connection (reads what is left first).
    bool closedByGame() {
        std::uint8_t buffer[4096];
        for (;;) {
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            // Data still queued is read and dropped until end of stream or a reset. Any other
            // error, such as the 5 s timeout, means the connection is still open and gives false.
            if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
            if (n < 0) return false;
        }
    }
    int fd() const { return fd_; }

private:
    int fd_;
    bool connected_ = false;
};

// Builds a 44-byte IS_ISI whose size byte is the caller's, so one packet can be framed as 11 fours
// or as 44 bytes. Byte 8 carries the requested version, and the name "it" starts at offset 28.
Bytes isi(std::uint8_t sizeByte, std::uint8_t version) {
    Bytes p(44, 0);
    p[0] = sizeByte;
    p[1] = 1;
    p[2] = 1;
    p[6] = 4;
    p[8] = version;
    const std::string name = "it";
    std::copy(name.begin(), name.end(), p.begin() + 28);
    return p;
}

// Builds a 132-byte IS_MSL. The size byte 33 counts fours (33 × 4 = 132), the sound goes in byte
// 3, and the text starts at offset 4 on a zeroed buffer, so text shorter than 128 bytes stays
// zero-terminated.
Bytes msl(const std::string& text, std::uint8_t sound) {
    Bytes p(132, 0);
    p[0] = 33;
    p[1] = 40;
    p[3] = sound;
    std::copy(text.begin(), text.end(), p.begin() + 4);
    return p;
}

TEST(InSimSim, EachReleaseAnswersInItsFraming) {
    struct Case {
        const char* release;
        std::uint8_t isiSize;  // 11 fours or 44 bytes
        std::uint8_t asked;    // the InSim version the program asks for
        std::uint8_t verSize;
        const char* version;
        std::uint8_t reported;
    };
    // Traced cases: 0.8C asked for 10 reports 10, 7D reports 9 whether asked for 9 or 8, and 6R
    // asked for 8 reports 7. The reply's size byte follows the request's framing (5 fours or 20
    // bytes), and the reply is 20 bytes long in both.
    for (const Case c : {Case{"0.8C", 11, 10, 5, "0.8C", 10}, Case{"7D", 11, 9, 5, "0.7D", 9},
                         Case{"7D", 44, 8, 20, "0.7D", 9}, Case{"6R", 44, 8, 20, "0.6R", 7}}) {
        // Each case starts its own simulator on a fresh port and quits it at the end, so no case
        // sees another case's connection.
        const std::uint16_t port = freePort();
        SimProcess sim({"--release", c.release, "--insim", std::to_string(port)});
        ASSERT_TRUE(sim.ready()) << c.release;
        Program program(port);
        ASSERT_TRUE(program.connected());
        ASSERT_TRUE(program.send(isi(c.isiSize, c.asked)));
        const Bytes ver = program.receive(20);
        ASSERT_EQ(ver.size(), 20U) << c.release;
        EXPECT_EQ(ver[0], c.verSize) << c.release;
        EXPECT_EQ(ver[1], 2);
        // The version is read as a C string from offset 4, which relies on the zero that follows
        // it in the reply.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(ver.data()) + 4), c.version);
        EXPECT_EQ(ver[18], c.reported) << c.release;
        EXPECT_EQ(sim.quit(), 0);
    }
}

TEST(InSimSim, MessagesReachTheChatLogAndGarbageOrAFloodHarmsNoOne) {
    const std::uint16_t port = freePort();
    SimProcess sim({"--release", "0.8C", "--insim", std::to_string(port)});
    ASSERT_TRUE(sim.ready());
    Program good(port);
    ASSERT_TRUE(good.send(isi(11, 9)));
    // The good program completes its introduction first, so its connection is open through the
    // garbage and the flood that follow.
    ASSERT_EQ(good.receive(20).size(), 20U);

    Program garbage(port);
    // These bytes are sent with no introduction before them, and the test only requires that the
    // game closes this connection.
    ASSERT_TRUE(garbage.send({0, 3, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(garbage.closedByGame());

    // A program that sends pings without end and reads nothing: the game goes on, and drops it.
    Program flood(port);
    ASSERT_TRUE(flood.send(isi(11, 9)));
    int sends = 0;
    // 16384 four-byte pings make 65536 bytes per send, enough to fill the socket buffers while the
    // flood reads nothing.
    const Bytes pings = [] {
        Bytes bytes;
        for (int i = 0; i < 16384; ++i) bytes.insert(bytes.end(), {1, 3, 1, 3});
        return bytes;
    }();
    // With a 200 ms send timeout a full buffer returns EAGAIN, which is counted and retried. Any
    // other error, such as the game dropping the connection, ends the 3 s loop.
    timeval shortWait{0, 200000};
    setsockopt(flood.fd(), SOL_SOCKET, SO_SNDTIMEO, &shortWait, sizeof shortWait);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
        if (::send(flood.fd(), pings.data(), pings.size(), MSG_NOSIGNAL) < 0 && errno != EAGAIN) break;
        ++sends;
    }
    EXPECT_GT(sends, 0);
    // The simulator answers a command on its standard input within 2 s, which shows it kept
    // running through the flood.
    ASSERT_TRUE(sim.send("state garage"));
    EXPECT_EQ(sim.readLine(std::chrono::seconds(2)), "ok state garage");
    EXPECT_TRUE(flood.closedByGame());

    ASSERT_TRUE(good.send(msl("^3Gearwick:^2 Saved position 3", 1)));
    // The garage change told the good program of the player's pitting and the new state first.
    std::optional<std::string> line = sim.readLine();
    EXPECT_EQ(line, "msl ^3Gearwick:^2 Saved position 3");
    // The good program was never closed and still receives 32 bytes (4 + 28), which also checks
    // that it survived the garbage and the flood.
    EXPECT_EQ(good.receive(4 + 28).size(), 32U) << "IS_PLP and IS_STA";
    EXPECT_EQ(sim.quit(), 0);
}

TEST(InSimSim, RefusesOptionsItCannotFollow) {
    const std::uint16_t port = freePort();
    // The first simulator holds the port, so the last case's second listener on that port fails
    // with exit code 1, while each option error above it exits with 2.
    SimProcess first({"--release", "0.8C", "--insim", std::to_string(port)});
    ASSERT_TRUE(first.ready());
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string error;
    };
    const Case cases[] = {
        {{"--insim", "0"}, 2, "the InSim port must be a number from 1 to 65535, not '0'"},
        {{"--insim", "70000"}, 2, "the InSim port must be a number from 1 to 65535, not '70000'"},
        {{"--outsim-opts", "200"}, 2, "OutSim options must be a hex number from 0 to 1ff, not '200'"},
        {{"--release", "0.8C", "--chaos", "nan"}, 2, "chaos changes the memory layout, and 0.8C has none"},
        {{"--release", "0.8"}, 2, "unknown release '0.8'"},
        {{"--release", "0.8C", "--insim", std::to_string(port)}, 1, "cannot listen on 127.0.0.1:" + std::to_string(port)},
    };
    for (const auto& c : cases) {
        const auto result = testing::runProgram(GW_SIM_PATH, c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.error;
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace gw
