// gearwick-cli message against gearwick-sim --window under an X server: the text reaches the game's chat
// shortcut and the game "sends" it on Ctrl+F12. Skipped without a DISPLAY.
#include "support/child_process.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace gw {
namespace {

using testing::runProgram;
using testing::SimProcess;

TEST(MessageCli, TheGameSendsTheMessageOnTheChord) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no DISPLAY";
    SimProcess sim({"--release", "7D", "--state", "track", "--window"});
    if (!sim.ready()) GTEST_SKIP() << "the simulator could not open its window";

    const auto result = runProgram(GW_CLI_PATH, {"message", "Saved position 3", "--pid", sim.pidText()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto line = sim.readLine();
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(*line, "chat /echo ^3Gearwick:^2 Saved position 3");
}

TEST(MessageCli, NoWindowNoMessage) {
    SimProcess sim({"--release", "6R", "--state", "track"});
    ASSERT_TRUE(sim.ready());
    const auto result = runProgram(GW_CLI_PATH, {"message", "hello", "--pid", sim.pidText()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "gearwick-cli: The game's window was not found, so the message was not shown.\n");
}

}  // namespace
}  // namespace gw
