// The status on any release: a game no map knows whose InSim answers shows its release, player, car and
// track from InSim with a green lamp and a hint about the memory map; a game whose memory is closed
// keeps that state and gets InSim's texts; where memory works it stays the source. Messages go through
// InSim while it is connected, and the game starts with /insim=PORT.
#include "app/app_model.h"
#include "app/game_starter.h"
#include "app/status_texts.h"
#include "files/temp_folder.h"
#include "platform/fake/fake_process_list.h"
#include "platform/fake/fake_tcp.h"
#include "support/fake_game.h"
#include "support/insim_host_packets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gw {
namespace {

using testing::Bytes;
using testing::FakeGameSetup;

class InSimStatusTest : public ::testing::Test {
protected:
    // Port 29999 is set before any tick, so the first supervisorTick that finds a game already
    // tries InSim on it. PortZeroNeverConnects sets 0 over it.
    InSimStatusTest() { app.setInSimPort(29999); }

    // Lays out 0.7D's memory in a new "lfs.exe" process. A setup with another version text makes
    // that memory show a release no built-in map knows, while the rest of the layout stays 0.7D's.
    void startGame(ProcessId pid, const FakeGameSetup& setup) {
        auto& game = processes.start(pid, "lfs.exe");
        testing::layOutFakeGame(*game.memory, builtInRelease("7D"), setup);
    }
    // The game answers IS_ISI as 0.8C does, with its state and local player.
    void answerAs08C() {
        // Stops the test, rather than dereferencing null, when no connection was made, for example
        // because no game was found.
        ASSERT_TRUE(connector->last());
        // The three packets arrive joined in one push, as one TCP read can carry several. Only the
        // tick that follows parses them into the model. The local player is number 4, which later
        // player packets must use.
        connector->last()->push(testing::joined(
            {testing::versionPacket("0.8C", "S3", 10), testing::statePacket("WE2X"),
             testing::newPlayerPacket(4, "^7Insim ^1Driver", "IN-08", "FXR")}));
        app.supervisorTick();
    }
    // The five panels come in a fixed order, so one vector comparison checks a whole status.
    std::vector<std::string> panels() const {
        return {app.panelText(StatusPanel::GameState), app.panelText(StatusPanel::Driver),
                app.panelText(StatusPanel::Car), app.panelText(StatusPanel::Track),
                app.panelText(StatusPanel::Player)};
    }

    FakeProcessList processes;
    test::TempFolder maps;
    FakeTcpConnector* connector = nullptr;
    // The lambda runs while app is initialised and records the fake's address before ownership
    // moves into AppModel. connector is declared before app, so its nullptr initialiser has
    // already run and is not applied over the stored address.
    AppModel app{processes, maps.path(), [this] {
                     auto fake = std::make_unique<FakeTcpConnector>();
                     connector = fake.get();
                     return fake;
                 }()};
};

TEST_F(InSimStatusTest, AReleaseNoMapKnowsShowsWhatInSimTells) {
    startGame(11, FakeGameSetup{}.withVersionText("0.8C"));
    app.supervisorTick();
    EXPECT_EQ(app.gameState(), GameState::UnknownRelease);
    EXPECT_EQ(app.panelText(StatusPanel::GameState), "Unknown LFS version!");
    EXPECT_EQ(connector->last()->sent[0], 11) << "a release no map knows is asked in fours";
    answerAs08C();
    EXPECT_EQ(app.gameState(), GameState::UnknownRelease) << "memory still has no map";
    EXPECT_EQ(app.inSimRelease(), "0.8C");
    // The ^7 and ^1 codes in the InSim name are dropped from the Driver panel, and the car code
    // FXR is shown with its long name.
    EXPECT_EQ(panels(), (std::vector<std::string>{"LFS 0.8C is running.", "Insim Driver (IN-08)", "FXR (FXO GTR)",
                                                  "WE2X", "On track"}));
    EXPECT_EQ(app.strings().Name, "Insim Driver");
    EXPECT_EQ(app.strings().CarCode, "FXR");
    EXPECT_EQ(app.sources().release, StatusSource::InSim);
    EXPECT_EQ(app.sources().player, StatusSource::InSim);
    EXPECT_NE(app.statusHint().find("LFS 0.8C has no memory map, and editing needs one"), std::string::npos)
        << app.statusHint();
    EXPECT_NE(app.statusHint().find("A new game release"), std::string::npos);

    // A pit packet for player 4 changes only the Player panel, which shows InSim's answers still
    // being applied after the first batch.
    connector->last()->push(testing::playerPacket(insim::PacketType::PlayerPits, 4));
    app.supervisorTick();
    EXPECT_EQ(app.panelText(StatusPanel::Player), "In garage");

    // The game closes InSim: the release is unknown again.
    connector->last()->closedByPeer = true;
    // One tick after the peer closes is enough for inSimRelease to be empty and the state text to
    // fall back to the unknown release.
    app.supervisorTick();
    EXPECT_FALSE(app.inSimRelease());
    EXPECT_EQ(app.panelText(StatusPanel::GameState), "Unknown LFS version!");
}

TEST_F(InSimStatusTest, WhereMemoryWorksItStaysTheSource) {
    startGame(12, FakeGameSetup{});
    app.supervisorTick();
    ASSERT_EQ(app.gameState(), GameState::Attached);
    EXPECT_EQ(connector->last()->sent[0], 11) << "0.7D is asked in fours";
    answerAs08C();
    EXPECT_TRUE(app.inSim().connected());
    // Memory's values win although InSim answered. The release reads 7D, not 0.8C, and the Player
    // panel carries memory's ", 12", which the InSim-only cases lack.
    EXPECT_EQ(panels(), (std::vector<std::string>{"LFS 7D is running.", "Driver (GW-01)", "XRG (XR GT)", "BL1",
                                                  "On track, 12"}));
    EXPECT_EQ(app.sources().release, StatusSource::Memory);
    EXPECT_EQ(app.sources().player, StatusSource::Memory);
}

// A 0.6T layout attaches like 0.7D, but the first byte it sends is 44 rather than 11. Byte 8 is
// pinned as well.
TEST_F(InSimStatusTest, AReleaseOfTheOldFamilyIsAskedInBytes) {
    auto& game = processes.start(13, "lfs.exe");
    testing::layOutFakeGame(*game.memory, builtInRelease("6T"), {});
    app.supervisorTick();
    ASSERT_EQ(app.gameState(), GameState::Attached);
    EXPECT_EQ(connector->last()->sent[0], 44);
    EXPECT_EQ(connector->last()->sent[8], 8);
}

TEST_F(InSimStatusTest, AGameWithClosedMemoryKeepsItsStateAndInSimAddsTheRest) {
    startGame(14, FakeGameSetup{});
    // Opening the memory fails with a permission error. The state stays MemoryClosed, no source
    // names the release, and InSim fills the player panels. The hint repeats the open failure's
    // text.
    processes.process(14)->openFailure = "cannot open the memory of process 14: permission denied.";
    app.supervisorTick();
    ASSERT_EQ(app.gameState(), GameState::MemoryClosed);
    answerAs08C();
    EXPECT_EQ(app.gameState(), GameState::MemoryClosed);
    EXPECT_EQ(panels(), (std::vector<std::string>{"LFS found, but its memory cannot be opened.",
                                                  "Insim Driver (IN-08)", "FXR (FXO GTR)", "WE2X", "On track"}));
    EXPECT_NE(app.statusHint().find("permission denied"), std::string::npos);
    EXPECT_EQ(app.sources().release, StatusSource::None);
    EXPECT_EQ(app.sources().player, StatusSource::InSim);
}

TEST_F(InSimStatusTest, TheGameQuittingEndsTheConnection) {
    startGame(15, FakeGameSetup{}.withVersionText("0.8C"));
    app.supervisorTick();
    answerAs08C();
    // The connection is taken before the game ends, so the check is made on the connection that
    // was open rather than on whatever last() returns later.
    const auto peer = connector->last();
    processes.end(15);
    app.supervisorTick();
    EXPECT_TRUE(peer->dropped);
    EXPECT_FALSE(app.inSim().connected());
    EXPECT_EQ(app.panelText(StatusPanel::GameState), "LFS is NOT running!");
}

TEST_F(InSimStatusTest, PortZeroNeverConnects) {
    app.setInSimPort(0);
    startGame(16, FakeGameSetup{}.withVersionText("0.8C"));
    app.supervisorTick();
    // Two ticks give the supervisor a second chance to connect, and it still makes none. With no
    // InSim, nothing names the 0.8C release.
    app.supervisorTick();
    EXPECT_EQ(connector->connects, 0);
    EXPECT_EQ(app.panelText(StatusPanel::GameState), "Unknown LFS version!");
}

// The argument is appended unless a later word already starts with /insim=, in any letter case.
// Port 0 adds nothing. The first word is the program, so a program named "/insim" still gets the
// argument.
TEST(InSimArgument, IsAddedUnlessTheCommandHasOne) {
    using Words = std::vector<std::string>;
    EXPECT_EQ(withInSimArgument({"wine", "C:\\LFS\\LFS.exe"}, 29999),
              (Words{"wine", "C:\\LFS\\LFS.exe", "/insim=29999"}));
    EXPECT_EQ(withInSimArgument({"LFS.exe", "/insim=30000"}, 29999), (Words{"LFS.exe", "/insim=30000"}));
    EXPECT_EQ(withInSimArgument({"LFS.exe", "/InSim=0"}, 29999), (Words{"LFS.exe", "/InSim=0"}));
    EXPECT_EQ(withInSimArgument({"LFS.exe"}, 0), (Words{"LFS.exe"})) << "port 0: never";
    EXPECT_EQ(withInSimArgument({"/insim"}, 29999), (Words{"/insim", "/insim=29999"}))
        << "the program itself is no argument";
}

// Only plain digits with surrounding spaces in 0 to 65535 parse. A sign, trailing letters, an
// empty text or 65536 give no value. readInSimPort falls back to 29999 when the key is missing or
// unreadable, and it writes the reason only into a problem string it is given.
TEST(InSimSettings, PortReadsWithItsDefaultAndRefusesWhatIsNoPort) {
    EXPECT_EQ(parseInSimPort("29999"), 29999);
    EXPECT_EQ(parseInSimPort(" 0 "), 0);
    EXPECT_EQ(parseInSimPort("65535"), 65535);
    EXPECT_FALSE(parseInSimPort("65536"));
    EXPECT_FALSE(parseInSimPort("-1"));
    EXPECT_FALSE(parseInSimPort("+5"));
    EXPECT_FALSE(parseInSimPort("12ab"));
    EXPECT_FALSE(parseInSimPort(""));

    test::TempFolder folder;
    IniFile ini;
    ASSERT_FALSE(ini.open(folder.path() / "gearwick.ini"));
    EXPECT_EQ(readInSimPort(ini), 29999);
    writeInSimPort(ini, 0);
    EXPECT_EQ(readInSimPort(ini), 0);
    ini.write(kInSimSection, kInSimPortKey, "lots");
    std::string problem;
    EXPECT_EQ(readInSimPort(ini, &problem), 29999);
    EXPECT_EQ(problem, "[insim] Port=lots is no port (0 to 65535)");
}

}  // namespace
}  // namespace gw
