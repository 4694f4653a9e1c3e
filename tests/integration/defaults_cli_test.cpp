#include "support/child_process.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace gw::testing {
namespace {

ProgramResult cli(std::vector<std::string> args) {
    // Restricted to this test program, which is no game: the command runs as without a game.
    args.insert(args.begin(), {"--pid", std::to_string(::getpid())});
    return runProgram(GW_CLI_PATH, args);
}

TEST(DefaultsCli, DemoEnginesWithoutAGamePrintsTheFactoryTable) {
    const auto result = cli({"defaults", "demo-engines"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.rfind("[DemoEngine]", 0), 0U) << result.out;
    EXPECT_NE(result.out.find("seDemoXFGRedline=8000"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("seDemoXRGRedline=7000"), std::string::npos);
    EXPECT_NE(result.out.find("seDemoFBMRedline=9200"), std::string::npos);
    // A saved group holds its float fields first, in the group's child order.
    EXPECT_LT(result.out.find("veDemoXFGPower1="), result.out.find("seDemoXFGRedline"));
    EXPECT_LT(result.out.find("veDemoXFGPower1="), result.out.find("veDemoXFGFuelTank="));
}

TEST(DefaultsCli, PagesAndUsage) {
    for (const char* page : {"cartypes", "demo-wheels", "tyre-colours"}) {
        const auto result = cli({"defaults", page});
        EXPECT_EQ(result.exitCode, 0) << page << ": " << result.err;
        EXPECT_FALSE(result.out.empty()) << page;
    }
    // Without a game the 0.7 table: no factory weight, so no key for it.
    EXPECT_EQ(cli({"defaults", "cartypes"}).out.find("veWeight0="), std::string::npos);
    EXPECT_NE(cli({"defaults", "cartypes"}).out.find("veTorque0="), std::string::npos);
    EXPECT_EQ(cli({"defaults", "engine"}).exitCode, 2);
    EXPECT_EQ(cli({"defaults"}).exitCode, 2);
}

}  // namespace
}  // namespace gw::testing
