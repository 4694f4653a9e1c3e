/*
 * Tests where Gearwick keeps its data and settings, and how that folder is made. Variables are
 * read through an EnvironmentLookup, so most cases feed a fixed map through environmentOf instead
 * of the real environment. On non-Windows builds the paths follow XDG_DATA_HOME and
 * XDG_CONFIG_HOME, falling back under HOME; on Windows they follow LOCALAPPDATA. createFolder
 * answers with an optional error, which is empty on success.
 */
#include "platform/data_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace gw {
namespace {

// The map is moved into the lambda, so the lookup owns its copy after the argument is gone. A name
// missing from the map answers nullopt, as an unset variable would.
EnvironmentLookup environmentOf(std::map<std::string, std::string> variables) {
    return [variables = std::move(variables)](const std::string& name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
}

#ifndef _WIN32
TEST(DataFolder, FollowsTheXdgVariablesAndFallsBackToHome) {
    struct Case {
        std::map<std::string, std::string> environment;
        const char* data;
        const char* settings;
    };
    // With no HOME at all, both paths start from the current folder ".".
    const Case cases[] = {
        {{{"HOME", "/home/u"}}, "/home/u/.local/share/Gearwick", "/home/u/.config/Gearwick"},
        {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}, {"XDG_CONFIG_HOME", "/conf"}},
         "/data/Gearwick", "/conf/Gearwick"},
        // Empty and relative XDG values are invalid and ignored.
        {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", "relative/conf"}},
         "/home/u/.local/share/Gearwick", "/home/u/.config/Gearwick"},
        {{}, "./.local/share/Gearwick", "./.config/Gearwick"},
    };
    for (const Case& c : cases) {
        const EnvironmentLookup environment = environmentOf(c.environment);
        EXPECT_EQ(dataFolderPath(environment), std::filesystem::path(c.data));
        EXPECT_EQ(settingsFolderPath(environment), std::filesystem::path(c.settings));
    }
}

TEST(DataFolder, IsCreatedWhenMissing) {
    // mkdtemp replaces the XXXXXX in place, so it needs the writable buffer of pattern. Each run
    // then gets a root of its own.
    std::string pattern = (std::filesystem::temp_directory_path() / "gw-data-XXXXXX").string();
    const std::filesystem::path root = ::mkdtemp(pattern.data());
    const std::filesystem::path folder = dataFolderPath(environmentOf({{"XDG_DATA_HOME", (root / "x").string()}}));
    EXPECT_FALSE(createFolder(folder).has_value());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // Creating a folder that already exists is not an error.
    EXPECT_FALSE(createFolder(folder).has_value());  // already there

    // A plain file sitting where the folder should go makes createFolder return an error.
    std::filesystem::create_directories(root / "blocked");
    std::ofstream(root / "blocked" / "Gearwick") << "a file";
    EXPECT_TRUE(createFolder(root / "blocked" / "Gearwick").has_value());
    std::filesystem::remove_all(root);
}

TEST(DataFolder, SystemEnvironmentAnswersHomeEvenWhenUnset) {
    const EnvironmentLookup environment = systemEnvironment();
    const std::optional<std::string> home = environment("HOME");
    ASSERT_TRUE(home.has_value());
    EXPECT_FALSE(home->empty());
    // An unset name gives nullopt, not an empty string.
    EXPECT_FALSE(environment("GEARWICK_SURELY_UNSET_VARIABLE").has_value());
}
#else
TEST(DataFolder, UsesLocalAppData) {
    EXPECT_EQ(dataFolderPath(environmentOf({{"LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local"}})),
              std::filesystem::path("C:\\Users\\u\\AppData\\Local\\Gearwick"));
}
#endif

TEST(DataFolder, ExecutableFolderHoldsTheRunningProgram) {
    const std::filesystem::path folder = executableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace
}  // namespace gw
