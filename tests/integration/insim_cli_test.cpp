// gearwick-cli against a release no map knows (gearwick-sim with another version text) whose InSim a
// loopback host in the test plays: status names the release InSim gives and the player, and exits 0;
// --json says where each part came from; message goes as IS_MSL with no display at all; a port where
// nothing listens, or a host that never answers, leaves the release unknown.
#include "support/child_process.h"
#include "support/loopback_insim_host.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace gw {
namespace {

using testing::runProgram;
using testing::SimProcess;

// Runs the built gearwick-cli with the given arguments and hands back its exit code, standard
// output and standard error.
testing::ProgramResult cli(const std::vector<std::string>& args) { return runProgram(GW_CLI_PATH, args); }

// A port where nothing listens (a listener that was there a moment ago).
std::string closedPort() {
    // The host opens a listener on a port. When `gone` is destroyed at the return, that port is
    // released, so the copied text names a port that was in use a moment ago and now has nothing
    // behind it.
    testing::LoopbackInSimHost gone;
    return gone.portText();
}

class InSimCli : public ::testing::Test {
protected:
    // The simulator runs release 7D but reports the version text 0.8C. Its own name and plate
    // (Driver, GW-01) differ from the host's, so the expected output shows which values came from
    // InSim.
    SimProcess sim{{"--release", "7D", "--version-text", "0.8C", "--state", "track", "--name", "Driver", "--plate",
                    "GW-01"}};
    // The loopback host answers as version 0.8C, product S3 and protocol 10, on track WE2X, with a
    // coloured name, the plate IN-08 and the car code FXR. The tests below compare their output
    // against these values.
    testing::LoopbackInSimHost host{testing::HostGame{"0.8C", "S3", 10, "WE2X", "^7Insim ^1Driver", "IN-08", "FXR"}};
};

TEST_F(InSimCli, StatusNamesTheReleaseInSimGivesAndExits0) {
    ASSERT_TRUE(sim.ready());
    const auto result = cli({"--insim-port", host.portText(), "--pid", sim.pidText(), "status"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Traced from the fixture: the ^7 and ^1 colour codes are dropped from "^7Insim ^1Driver", the
    // code FXR is shown as the car FXO GTR, and the name and plate are the host's, not the
    // simulator's Driver and GW-01.
    EXPECT_EQ(result.out, "LFS 0.8C is running.\npid: " + sim.pidText() +
                              "\n"
                              "name: Insim Driver\n"
                              "plate: IN-08\n"
                              "car: FXO GTR\n"
                              "code: FXR\n"
                              "track: WE2X\n"
                              "player: On track\n");
    // Exit code 0 comes with this hint on standard error, because the release is known from InSim
    // but has no memory map.
    EXPECT_EQ(result.err,
              "gearwick-cli: LFS 0.8C has no memory map, and editing needs one: see \"A new game release\" in the "
              "guide.\n");
    // At least one introduction reached the host, so the release came over the socket rather than
    // from the process.
    EXPECT_GE(host.introductions(), 1);
}

TEST_F(InSimCli, StatusJsonSaysWhereEachPartCameFrom) {
    ASSERT_TRUE(sim.ready());
    const auto result = cli({"--insim-port", host.portText(), "--pid", sim.pidText(), "status", "--json"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Each InSim-derived field is tagged here. Release source and player source are "insim", and
    // version, product and protocol repeat the host's 0.8C, S3 and 10. place_offset is null, and
    // the hint's quotes are escaped inside the JSON string.
    EXPECT_EQ(result.out, "{\"state\":\"LFS 0.8C is running.\",\"pid\":" + sim.pidText() +
                              ",\"running\":true,\"release\":\"0.8C\",\"access\":\"open\",\"name\":\"Insim Driver\","
                              "\"plate\":\"IN-08\",\"car\":\"FXO GTR\",\"code\":\"FXR\",\"track\":\"WE2X\","
                              "\"player\":\"On track\",\"place\":\"track\",\"place_offset\":null,\"release "
                              "source\":\"insim\",\"player source\":\"insim\",\"insim version\":\"0.8C\",\"insim "
                              "product\":\"S3\",\"insim protocol\":10,\"hint\":\"LFS 0.8C has no memory map, and "
                              "editing needs one: see \\\"A new game release\\\" in the guide.\"}\n");
}

TEST_F(InSimCli, MessageGoesThroughInSimWithNoDisplay) {
    ASSERT_TRUE(sim.ready());
    // env -u strips DISPLAY and WAYLAND_DISPLAY from the environment, so the message can only get
    // through over the InSim connection.
    const auto result = runProgram("/usr/bin/env", {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", GW_CLI_PATH,
                                                    "--insim-port", host.portText(), "--pid", sim.pidText(),
                                                    "message", "Hello through InSim"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The CLI may exit before the host has read the packet, so the test polls every 10 ms for up
    // to 5 s before it compares.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (host.localMessages().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The host receives exactly one local message: the given text behind the "^3Gearwick:^2 "
    // prefix.
    EXPECT_EQ(host.localMessages(), (std::vector<std::string>{"^3Gearwick:^2 Hello through InSim"}));
}

TEST_F(InSimCli, AMessageLongerThanTheChordTakesFitsThroughInSim) {
    ASSERT_TRUE(sim.ready());
    // 100 characters go through InSim. 112 are refused with exit code 1 and an error that names
    // 111 as the most that fits.
    const std::string text(100, 'x');
    const auto result = cli({"--insim-port", host.portText(), "--pid", sim.pidText(), "message", text});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const auto tooLong = cli({"--insim-port", host.portText(), "--pid", sim.pidText(), "message", std::string(112, 'x')});
    EXPECT_EQ(tooLong.exitCode, 1);
    EXPECT_NE(tooLong.err.find("111 fit in an InSim message"), std::string::npos) << tooLong.err;
}

TEST_F(InSimCli, WithoutInSimTheReleaseStaysUnknown) {
    ASSERT_TRUE(sim.ready());
    // A port whose listener has just gone away and port 0 are both accepted as options, but
    // neither gives InSim, so the release cannot be read.
    for (const std::string& port : {closedPort(), std::string("0")}) {
        const auto result = cli({"--insim-port", port, "--pid", sim.pidText(), "status"});
        // Exit code 4 comes with only the state line and the pid, because without InSim there is
        // no name, plate, car or track to print.
        EXPECT_EQ(result.exitCode, 4) << port;
        EXPECT_EQ(result.out, "Unknown LFS version!\npid: " + sim.pidText() + "\n");
    }
}

TEST_F(InSimCli, AListenerThatNeverAnswersIsGivenUp) {
    ASSERT_TRUE(sim.ready());
    // A socket that listens and never accepts: the connect goes through, no IS_VER ever comes.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    // sin_port stays zero from the value-initialisation, so bind takes a port the system chooses,
    // and getsockname below reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The kernel completes connections into the backlog of 4 without any accept, so the CLI's
    // connect succeeds and then waits for a reply that never comes.
    ASSERT_EQ(::listen(silent, 4), 0);
    socklen_t length = sizeof address;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    // The socket is closed only after the CLI returns, so it listens for the whole run. Exit code
    // 4 shows that the CLI stopped waiting on its own.
    const auto result = cli({"--insim-port", std::to_string(ntohs(address.sin_port)), "--pid", sim.pidText(), "status"});
    ::close(silent);
    EXPECT_EQ(result.exitCode, 4) << "given up, not waited on for ever";
    EXPECT_EQ(result.out, "Unknown LFS version!\npid: " + sim.pidText() + "\n");
}

TEST(InSimCliOptions, APortMustBeAPort) {
    // A value out of range (65536, -1), one that is not a number and an empty one are each refused
    // with usage exit code 2 before anything is connected, which is why no --pid is given.
    for (const char* bad : {"65536", "-1", "port", ""}) {
        const auto result = cli({"--insim-port", bad, "status"});
        EXPECT_EQ(result.exitCode, 2) << bad;
        EXPECT_NE(result.err.find("--insim-port needs a port from 0 to 65535"), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace gw
