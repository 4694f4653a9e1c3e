// gearwick-cli reads the game's texts in the code page of --code-page, else of the settings file the
// desktop program writes, else Windows-1252.
#include "support/child_process.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace gw {
namespace {

namespace fs = std::filesystem;
using testing::runProgram;
using testing::SimProcess;

// A settings folder of its own for the programs this test starts.
class SettingsHome {
public:
    // mkdtemp replaces XXXXXX with a unique name and creates the folder. The previous
    // XDG_CONFIG_HOME is kept so the destructor can restore it.
    SettingsHome() {
        char pattern[] = "/tmp/gw_cli_settings_XXXXXX";
        folder_ = mkdtemp(pattern);
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old;
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    }
    // Restores the variable exactly: either to its earlier value or unset if it had none, then
    // removes the folder and its contents.
    ~SettingsHome() {
        if (old_) {
            setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        fs::remove_all(folder_);
    }
    // Creates the folders on first use and replaces the whole settings file with `text` each time.
    void write(const std::string& text) const {
        fs::create_directories(folder_ / "Gearwick");
        std::ofstream(folder_ / "Gearwick" / "gearwick.ini") << text;
    }

private:
    fs::path folder_;
    std::optional<std::string> old_;
};

// Cuts the output from "name: " to the end of that line; when no newline follows, npos minus `at`
// takes the rest. Without a name line the whole output is returned, so a failing check shows
// everything.
std::string nameLine(const std::string& out) {
    const auto at = out.find("name: ");
    return at == std::string::npos ? out : out.substr(at, out.find('\n', at) - at);
}

// Order of precedence traced: no option and no file gives Éva; the option 1251 gives Йva; a 1251
// file gives Йva unless the option says 1252. An unknown value in the file falls back to the
// default, still exits 0 and warns on stderr.
TEST(CodePageCli, TheOptionTheSettingsFileAndTheDefaultChooseTheCodePage) {
    SettingsHome home;
    // "Éva" as a western system keeps it: C9 76 61, which a Cyrillic system shows as "Йva".
    SimProcess sim({"--release", "7D", "--state", "track", "--name", "Éva"});
    ASSERT_TRUE(sim.ready());
    auto status = [&sim](std::vector<std::string> options) {
        std::vector<std::string> args{"status", "--pid", sim.pidText()};
        args.insert(args.end(), options.begin(), options.end());
        return runProgram(GW_CLI_PATH, args);
    };

    EXPECT_EQ(nameLine(status({}).out), "name: Éva");
    EXPECT_EQ(nameLine(status({"--code-page", "1251"}).out), "name: Йva");

    home.write("[game]\r\nCodePage=1251\r\n");
    EXPECT_EQ(nameLine(status({}).out), "name: Йva");
    EXPECT_EQ(nameLine(status({"--code-page=cp1252"}).out), "name: Éva") << "the option wins";

    home.write("[game]\r\nCodePage=utf8\r\n");
    const auto unreadable = status({});
    EXPECT_EQ(unreadable.exitCode, 0);
    EXPECT_EQ(nameLine(unreadable.out), "name: Éva");
    EXPECT_NE(unreadable.err.find("CodePage=utf8 is not a code page Gearwick knows"), std::string::npos)
        << unreadable.err;
}

// An unknown code page counts as a usage error, exit code 2, and the message lists the accepted
// range.
TEST(CodePageCli, ACodePageItDoesNotKnowIsAWrongCommandLine) {
    const auto result = runProgram(GW_CLI_PATH, {"status", "--code-page", "65001"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("--code-page needs a Windows code page (874, 1250 to 1258), not \"65001\""),
              std::string::npos)
        << result.err;
}

}  // namespace
}  // namespace gw
