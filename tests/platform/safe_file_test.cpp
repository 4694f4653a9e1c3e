// What every file write and read of Gearwick shares: whole replacement that keeps a file's permissions
// and refuses a read-only one, links followed only where the user named the file, sizes refused before
// reading, locks that are had by their lock and not by what the file holds; and text from files shown
// escaped and cut.
#include "platform/safe_file.h"
#include "platform/shown_text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "files/temp_folder.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using test::readText;
using test::TempFolder;
using test::writeText;

// lstat reads a link's own mode rather than its target's. The mask keeps the permission and
// special bits, and a failed call leaves the mode at 0.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(ReplaceRegularFile, KeepsThePermissionsAndRefusesAReadOnlyFile) {
    TempFolder folder;
    const fs::path file = folder / "run.csv";
    writeText(file, "old");
    ::chmod(file.c_str(), 0600);
    // std::nullopt means success; a failure comes back as a message.
    EXPECT_EQ(replaceRegularFile(file, "new", Links::Follow), std::nullopt);
    EXPECT_EQ(readText(file), "new");
    EXPECT_EQ(modeOf(file), 0600u);

    ::chmod(file.c_str(), 0444);
    // The refusal leaves the content, the mode and the folder as they were.
    EXPECT_EQ(replaceRegularFile(file, "newer", Links::Follow), "Permission denied");
    EXPECT_EQ(readText(file), "new");
    EXPECT_EQ(modeOf(file), 0444u) << "the protection stays";
    // One entry in the folder means the write left no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
        << "no temporary file is left";
}

TEST(ReplaceRegularFile, FollowsALinkTheUserMadeButNotOneInItsOwnFolder) {
    TempFolder folder;
    const fs::path target = folder / "target.gw7Dct";
    const fs::path link = folder / "link.gw7Dct";
    writeText(target, "target");
    fs::create_symlink(target, link);

    // With Follow the target gets the text, and the link remains a link.
    EXPECT_EQ(replaceRegularFile(link, "through", Links::Follow), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readText(target), "through");

    // With Refuse the error names the symbolic link, and the target keeps its text.
    const auto refused = replaceRegularFile(link, "refused", Links::Refuse);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("symbolic link"), std::string::npos) << *refused;
    EXPECT_EQ(readText(target), "through");
    // A refused link reads as not existing.
    EXPECT_FALSE(readRegularFile(link, 100, Links::Refuse).exists);
    EXPECT_EQ(readRegularFile(link, 100, Links::Follow).bytes, "through");
}

TEST(ReadRegularFile, AMissingFileIsNoErrorAndALargeOneIsRefusedWhole) {
    TempFolder folder;
    // A missing file has exists false and an empty error, which tells it apart from a failed read.
    const FileRead missing = readRegularFile(folder / "missing", 10, Links::Refuse);
    EXPECT_FALSE(missing.exists);
    EXPECT_EQ(missing.error, "");

    writeText(folder / "eleven", "01234567890");
    // The limit is inclusive, so 11 bytes are refused at 10 and read at 11. A refused file gives
    // no bytes at all, not its first ten.
    const FileRead large = readRegularFile(folder / "eleven", 10, Links::Refuse);
    EXPECT_FALSE(large.exists);
    EXPECT_EQ(large.bytes, "");
    EXPECT_EQ(large.error, "the file is larger than 10 bytes");
    EXPECT_EQ(readRegularFile(folder / "eleven", 11, Links::Refuse).bytes, "01234567890");
}

TEST(LockFile, IsHadByItsLockWhateverTheFileHolds) {
    TempFolder folder;
    const fs::path path = folder / "gearwick.lock";
    // The file's contents play no part in who holds the lock.
    writeText(path, "\x01 garbage left by anyone");
    OpenedFile first = openLockFile(path);
    ASSERT_TRUE(first.file.valid()) << first.error;
    EXPECT_TRUE(tryLockFile(first.file));
    // This is a second open of the same path from the same process, so the lock belongs to each
    // opened file and not to the process.
    OpenedFile second = openLockFile(path);
    ASSERT_TRUE(second.file.valid()) << second.error;
    EXPECT_FALSE(tryLockFile(second.file)) << "held by the first";
    // Assigning an empty NativeFile closes the first file, which releases its lock.
    first.file = NativeFile();
    EXPECT_TRUE(tryLockFile(second.file)) << "let go of when its holder closes it";
}

TEST(ShownText, EscapesControlCharactersAndCutsLongText) {
    struct Case {
        std::string text;
        std::string shown;
    };
    // Control bytes and DEL become lowercase \xNN. The UTF-8 encoding of a C1 control is escaped
    // byte by byte, and each byte that is not UTF-8 becomes U+FFFD while valid UTF-8 stays. Text
    // is cut after 200 source bytes, followed by "...". In the last case the 200th byte is the
    // first ESC, whose escape is kept whole.
    const Case cases[] = {
        {"0.7D", "0.7D"},
        {"title\x1b]0;owned\x07", "title\\x1b]0;owned\\x07"},
        {"tab\tand\r\nline", "tab\\x09and\\x0d\\x0aline"},
        {"del\x7f", "del\\x7f"},
        // CSI of the C1 range in UTF-8, and bytes that are no UTF-8.
        {"c1\xc2\x9b" "31m", "c1\\xc2\\x9b31m"},
        {"bad\xff\xc3", "bad\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"Grüße", "Grüße"},
        {std::string(250, 'a'), std::string(200, 'a') + "..."},
        {std::string(199, 'a') + "\x1b\x1b", std::string(199, 'a') + "\\x1b..."},
    };
    for (const Case& c : cases) EXPECT_EQ(shownText(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace gw
