/*
 * Tests IniFile, which reads INI text and keeps every line it does not touch: section and key
 * names match without letter case, and one pair of surrounding quotes is removed from a value.
 * Writes change a value where it stands or append new keys and sections, so comments, odd lines,
 * line endings and a byte order mark survive a save. Files are made with TempFolder and writeText
 * and checked byte for byte with readText. Later tests cover re-reading a file that changed on
 * disk, typed access, error reasons, saves refused by permissions in a child process without root
 * rights, and updateLocked for several programs saving one file.
 */
#include "files/ini_file.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <thread>

#include "files/temp_folder.h"
#include "support/programs_at_once.h"

namespace gw {
namespace {

using test::readText;
using test::TempFolder;
using test::writeText;

// The text opens with a comment line before any section and uses CRLF throughout. The "[engine]"
// header differs in letter case from the lookups. There are blanks around one '=', a comment line
// and a line without '=' inside the section, and a quoted value and an empty value, so one text
// serves both the reading test and the saving test.
constexpr std::string_view kMixedFile =
    "; written by hand\r\n"
    "[Other]\r\n"
    "Keep=me\r\n"
    "\r\n"
    "[engine]\r\n"
    "VETURBOLAG = 0000000000000080FE3F\r\n"
    "; a note about the next key\r\n"
    "UnknownKey=\"  spaced  \"\r\n"
    "Quoted=\"TRUE\"\r\n"
    "Empty=\r\n"
    "not a key line\r\n"
    "\r\n"
    "[Last]\r\n"
    "x=1\r\n";

// open returns an optional error, so ASSERT_FALSE means it succeeded. All three letter-case
// spellings reach the same "[engine]" section and "VETURBOLAG" key. The blanks around '=' are
// trimmed, but the quotes are stripped with the blanks inside them kept. Neither the comment line
// nor the line without '=' can be read as a key.
TEST(IniFile, ReadsWithoutLetterCaseAndWithoutQuotes) {
    TempFolder folder;
    writeText(folder / "mixed.gw7Deng", kMixedFile);
    IniFile ini;
    ASSERT_FALSE(ini.open(folder / "mixed.gw7Deng"));
    EXPECT_TRUE(ini.fileExists());

    EXPECT_EQ(ini.read("Engine", "veTurboLag"), "0000000000000080FE3F");
    EXPECT_EQ(ini.read("ENGINE", "VeTuRbOlAg"), "0000000000000080FE3F");
    EXPECT_EQ(ini.read("Engine", "UnknownKey"), "  spaced  ");
    EXPECT_EQ(ini.read("Engine", "Quoted"), "TRUE");
    EXPECT_EQ(ini.read("Engine", "Empty"), "");
    EXPECT_EQ(ini.read("Engine", "not a key line"), std::nullopt);
    EXPECT_EQ(ini.read("Engine", "; a note about the next key"), std::nullopt);
    EXPECT_EQ(ini.read("Engine", "Missing"), std::nullopt);
    EXPECT_EQ(ini.read("Missing", "x"), std::nullopt);
    EXPECT_EQ(ini.read("other", "KEEP"), "me");
    EXPECT_TRUE(ini.hasSection("LAST"));
    // sectionNames and keyNames list names in file order and in the file's own spelling, not the
    // spelling the caller asked with.
    EXPECT_EQ(ini.sectionNames(), (std::vector<std::string>{"Other", "engine", "Last"}));
    EXPECT_EQ(ini.keyNames("Engine"), (std::vector<std::string>{"VETURBOLAG", "UnknownKey", "Quoted", "Empty"}));
}

// In the expected text, the changed line keeps the file's key spelling but loses the blanks around
// '='. The new engine key goes after the section's last non-blank line, ahead of the blank line
// before "[Last]". A blank line is put before the appended "[NewOne]", and every added line ends
// in CRLF because the file uses CRLF.
TEST(IniFile, SaveKeepsEveryOtherLineInPlaceAndAppendsNewKeysAndSections) {
    TempFolder folder;
    const auto path = folder / "mixed.gw7Deng";
    writeText(path, kMixedFile);
    IniFile ini;
    ASSERT_FALSE(ini.open(path));
    ini.write("Engine", "veTurboLag", "00000000000000C0FF3F");  // changed where it stands, file's spelling
    ini.write("Engine", "seCylinders", "8");                      // appended before the blank line
    ini.write("NewOne", "a", "1");                                // new section at the end
    ini.write("Last", "y", "2");
    ASSERT_FALSE(ini.save());
    // A successful save clears the modified flag. The blocked-path test below shows that it stays
    // set when the save fails.
    EXPECT_FALSE(ini.modified());

    EXPECT_EQ(readText(path),
              "; written by hand\r\n"
              "[Other]\r\n"
              "Keep=me\r\n"
              "\r\n"
              "[engine]\r\n"
              "VETURBOLAG=00000000000000C0FF3F\r\n"
              "; a note about the next key\r\n"
              "UnknownKey=\"  spaced  \"\r\n"
              "Quoted=\"TRUE\"\r\n"
              "Empty=\r\n"
              "not a key line\r\n"
              "seCylinders=8\r\n"
              "\r\n"
              "[Last]\r\n"
              "x=1\r\n"
              "y=2\r\n"
              "\r\n"
              "[NewOne]\r\n"
              "a=1\r\n");
}

// Values with outer blanks or quotes come back unchanged through text() and setText(). A line
// break cannot stay inside one line, so "a\nb" reads back as "a b".
TEST(IniFile, ValuesThatNeedQuotesReadBackExactly) {
    IniFile ini;
    ini.write("S", "blanks", "  two  ");
    ini.write("S", "quotes", "\"quoted\"");
    ini.write("S", "break", "a\nb");
    IniFile again;
    again.setText(ini.text());
    EXPECT_EQ(again.read("S", "blanks"), "  two  ");
    EXPECT_EQ(again.read("S", "quotes"), "\"quoted\"");
    EXPECT_EQ(again.read("S", "break"), "a b");
}

// A leading UTF-8 byte order mark and "\n" endings are both kept when a key is added: "n=1" gets
// "\n", not CRLF. The mark does not become part of the first header, since "[A]" is still found as
// "a".
TEST(IniFile, KeepsTheFilesLineEndingsAndByteOrderMark) {
    IniFile ini;
    ini.setText("\xEF\xBB\xBF[A]\nk=v\n");
    ini.write("A", "n", "1");
    EXPECT_EQ(ini.text(), "\xEF\xBB\xBF[A]\nk=v\nn=1\n");
    EXPECT_EQ(ini.read("a", "K"), "v");

    // Lines ended by CR alone, as old Mac editors save them, are lines too.
    ini.setText("[game]\rCodePage=1250\r\r[AMain]\rLeft=10\r");
    EXPECT_EQ(ini.read("game", "CodePage"), "1250");
    EXPECT_EQ(ini.read("AMain", "Left"), "10");
    // The added key goes straight after "Left=10" with a lone "\r" ending, because that is the
    // ending the file uses.
    ini.write("AMain", "Top", "20");
    EXPECT_EQ(ini.text(), "[game]\rCodePage=1250\r\r[AMain]\rLeft=10\rTop=20\r");
}

// Found by fuzzing: a stray carriage return before a line end in a file of "\n" lines made a line
// that was no section header when read one after saving.
TEST(IniFile, AStrayCarriageReturnReadsTheSameBeforeAndAfterASave) {
    // The stray "\r" after "[A]" must end the header line the same way when the original text is
    // read and when the saved text is read. Otherwise the two documents would list different
    // sections, and x would not be found under A.
    IniFile ini;
    ini.setText("k=1\n[A]\r\r\nx=2\r\n");
    IniFile saved;
    saved.setText(ini.text());
    EXPECT_EQ(ini.sectionNames(), saved.sectionNames());
    EXPECT_EQ(ini.read("A", "x"), "2");
    EXPECT_EQ(saved.read("A", "x"), "2");
}

// An empty section name on write goes to the section set by setDefaultSection. A document with no
// endings of its own gets CRLF, as the expected text shows.
TEST(IniFile, EmptySectionNameMeansTheDefaultSection) {
    IniFile ini;
    ini.setDefaultSection("gw7D");
    ini.write("", "x", "1");
    EXPECT_EQ(ini.read("GW7D", "x"), "1");
    EXPECT_EQ(ini.text(), "[gw7D]\r\nx=1\r\n");
}

// open adds ".ini" only to a name without an extension; "quicksave.gw7Dct" and "quicksave.gwct"
// keep theirs. Opening a path that does not exist still succeeds.
TEST(IniFile, NameWithoutExtensionGetsIni) {
    TempFolder folder;
    IniFile ini;
    ASSERT_FALSE(ini.open(folder / "settings"));
    EXPECT_EQ(ini.path(), folder / "settings.ini");
    ASSERT_FALSE(ini.open(folder / "quicksave.gw7Dct"));
    EXPECT_EQ(ini.path(), folder / "quicksave.gw7Dct");
    ASSERT_FALSE(ini.open(folder / "quicksave.gwct"));
    EXPECT_EQ(ini.path(), folder / "quicksave.gwct");
}

// open succeeds even though folders "a" and "b" do not exist and leaves an empty document. save
// then creates both folders and writes the file.
TEST(IniFile, MissingFileIsEmptyAndSaveCreatesItsFolders) {
    TempFolder folder;
    const auto path = folder / "a" / "b" / "new.gw7Deng";
    IniFile ini;
    ASSERT_FALSE(ini.open(path));
    EXPECT_FALSE(ini.fileExists());
    EXPECT_TRUE(ini.sectionNames().empty());
    ini.write("Engine", "seIdle", "1000");
    ASSERT_FALSE(ini.save());
    EXPECT_TRUE(ini.fileExists());
    EXPECT_EQ(readText(path), "[Engine]\r\nseIdle=1000\r\n");
    // Nothing but the file itself is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

// read looks at the file on disk again, so "v=22", written after open, shows in the next read
// without another open.
TEST(IniFile, ReReadsTheFileWhenItChangedOnDisk) {
    TempFolder folder;
    const auto path = folder / "s.ini";
    writeText(path, "[sys]\nv=1\n");
    IniFile ini;
    ASSERT_FALSE(ini.open(path));
    EXPECT_EQ(ini.read("sys", "v"), "1");
    writeText(path, "[sys]\nv=22\n");
    EXPECT_EQ(ini.read("sys", "v"), "22");

    // Unsaved changes are not thrown away by a change on disk; the save then wins.
    ini.write("sys", "w", "3");
    writeText(path, "[sys]\nv=333\n");
    EXPECT_EQ(ini.read("sys", "w"), "3");
    // After the local write, the text read last ("v=22") is what gets saved with "w=3". The
    // "v=333" written to disk in between is overwritten, not merged.
    ASSERT_FALSE(ini.save());
    EXPECT_EQ(readText(path), "[sys]\nv=22\nw=3\n");
}

// readBool takes "yes" as true and "N" as false. An unparsable "maybe" and a missing key both
// return the default. readInteger returns the default 7 for "1.5" instead of cutting it to 1.
// writeBool writes "FALSE" in capitals.
TEST(IniFile, TypedAccessForSettings) {
    IniFile ini;
    ini.setText("[sys]\nb1=yes\nb2=N\nbad=maybe\ni=-5\nf=1.5\n");
    EXPECT_TRUE(ini.readBool("sys", "b1", false));
    EXPECT_FALSE(ini.readBool("sys", "b2", true));
    EXPECT_TRUE(ini.readBool("sys", "bad", true));
    EXPECT_TRUE(ini.readBool("sys", "missing", true));
    EXPECT_EQ(ini.readInteger("sys", "i", 0), -5);
    EXPECT_EQ(ini.readInteger("sys", "f", 7), 7);
    EXPECT_EQ(ini.readFloat("sys", "f", 0.0), 1.5);
    ini.writeBool("sys", "b1", false);
    ini.writeFloat("sys", "f", 9.81);
    EXPECT_EQ(ini.read("sys", "b1"), "FALSE");
    EXPECT_EQ(ini.readFloat("sys", "f", 0.0), 9.81);
}

// A folder at the path makes open fail with a reason that says so, instead of being treated as a
// missing, empty file.
TEST(IniFile, UnreadableFileIsAnError) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "dir.ini");
    IniFile ini;
    const std::optional<FileError> error = ini.open(folder / "dir.ini");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->reason, "the path is a folder, not a file");
}

// "plain" is a file, so the folder that "plain/v.gw7Deng" needs cannot exist. open still succeeds
// because there is nothing to read. save reports the full target path and a reason, and the
// document stays modified so the written value is not lost.
TEST(IniFile, SaveIntoAPathBlockedByAFileReportsTheReason) {
    TempFolder folder;
    writeText(folder / "plain", "x");
    IniFile ini;
    ASSERT_FALSE(ini.open(folder / "plain" / "v.gw7Deng"));
    ini.write("Engine", "seIdle", "1");
    const std::optional<FileError> error = ini.save();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->path, folder / "plain" / "v.gw7Deng");
    EXPECT_FALSE(error->reason.empty());
    EXPECT_TRUE(ini.modified());
}

// Runs `check` in a child process without root rights, so that folder and file permissions apply
// even when the tests run as root.
bool runUnprivileged(const std::function<bool()>& check) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The content each refused save must leave in the file.
constexpr std::string_view kOldContent = "[Engine]\r\nseIdle=900\r\n";

// Runs inside the child. It returns true only when open works, save fails with exactly "Permission
// denied" for the given path, and the file still holds kOldContent. Each failing step writes a
// note to stderr.
bool saveIsRefused(const std::filesystem::path& path) {
    IniFile ini;
    if (ini.open(path)) return false;
    ini.write("Engine", "seIdle", "1000");
    const std::optional<FileError> error = ini.save();
    if (!error) {
        std::fprintf(stderr, "save succeeded\n");
        return false;
    }
    if (error->reason != "Permission denied" || error->path != path) {
        std::fprintf(stderr, "unexpected error: %s\n", error->reason.c_str());
        return false;
    }
    return readText(path) == kOldContent;
}

TEST(IniFile, SaveIntoAnUnwritableFolderReportsTheErrorAndLeavesTheOldFile) {
    TempFolder folder;
    const auto locked = folder / "locked";
    std::filesystem::create_directory(locked);
    const auto path = locked / "engine.gw7Deng";
    writeText(path, kOldContent);
    using std::filesystem::perms;
    // The temp folder is opened to group and others so the child's user can reach it. "locked" has
    // no write bit for anyone, while the file itself is writable by all. The save must still be
    // refused, so writing the file in place is not enough for it to succeed.
    std::filesystem::permissions(folder.path(), perms::owner_all | perms::group_read | perms::group_exec |
                                                    perms::others_read | perms::others_exec);
    std::filesystem::permissions(path, perms::all);  // the file itself may be written
    std::filesystem::permissions(locked, perms::owner_read | perms::owner_exec | perms::group_read |
                                             perms::group_exec | perms::others_read | perms::others_exec);
    EXPECT_TRUE(runUnprivileged([&] { return saveIsRefused(path); }));
    EXPECT_EQ(readText(path), kOldContent);
}

TEST(IniFile, SaveOverAReadOnlyFileIsRefused) {
    TempFolder folder;
    const auto open = folder / "open";
    std::filesystem::create_directory(open);
    const auto path = open / "engine.gw7Deng";
    writeText(path, kOldContent);
    using std::filesystem::perms;
    std::filesystem::permissions(folder.path(), perms::owner_all | perms::group_read | perms::group_exec |
                                                    perms::others_read | perms::others_exec);
    std::filesystem::permissions(open, perms::all);
    // This is the reverse of the previous test: the folder is writable by all but the file is
    // read-only. A file that could be created beside it must not let the save go through.
    std::filesystem::permissions(path, perms::owner_read | perms::group_read | perms::others_read);
    EXPECT_TRUE(runUnprivileged([&] { return saveIsRefused(path); }));
    EXPECT_EQ(readText(path), kOldContent);
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// The settings file of several Gearwick programs: each one read it at its start and saves only its own
// keys, under the lock beside the file.
TEST(IniFileUpdate, ProgramsSavingTheirKeysAtOnceLoseNoneOfAnothersKeys) {
    test::TempFolder folder;
    const std::filesystem::path file = folder / "gearwick.ini";
    test::writeText(file, "[game]\r\nCommand=wine LFS.exe\r\n");

    // One program at a time first: a key another program saved after this one read the file stays.
    IniFile early;
    // early reads the file before other saves "Folder". Because early's locked update still keeps
    // "Folder", updateLocked must read the file again under the lock before applying the change.
    ASSERT_FALSE(early.open(file));
    IniFile other;
    ASSERT_FALSE(updateLocked(other, file, [](IniFile& ini) { ini.write("game", "Folder", "/games/lfs"); }));
    ASSERT_FALSE(updateLocked(early, file, [](IniFile& ini) { ini.write("AMain", "Left", "10"); }));
    IniFile reread;
    ASSERT_FALSE(reread.open(file));
    EXPECT_EQ(reread.read("game", "Folder"), "/games/lfs");
    EXPECT_EQ(reread.read("game", "Command"), "wine LFS.exe");
    EXPECT_EQ(reread.read("AMain", "Left"), "10");

    constexpr int kPrograms = 4;
    constexpr int kSavesEach = 40;
    // runProgramsAtOnce returns how many programs returned false. Each program reuses one IniFile
    // for all 40 updates, so its copy is always stale, and 4 × 40 = 160 distinct keys must all be
    // present at the end.
    const int failed = testing::runProgramsAtOnce(kPrograms, [&file](int program) {
        IniFile ini;
        if (ini.open(file)) return false;
        for (int n = 0; n < kSavesEach; ++n) {
            const std::string key = "P" + std::to_string(program) + "K" + std::to_string(n);
            if (updateLocked(ini, file, [&](IniFile& in) { in.write("Shared", key, std::to_string(n)); })) return false;
        }
        return true;
    });
    EXPECT_EQ(failed, 0);
    // Reopens the file to see the final content after all programs have finished.
    ASSERT_FALSE(reread.open(file));
    for (int program = 0; program < kPrograms; ++program) {
        for (int n = 0; n < kSavesEach; ++n) {
            EXPECT_EQ(reread.read("Shared", "P" + std::to_string(program) + "K" + std::to_string(n)),
                      std::to_string(n));
        }
    }
    EXPECT_EQ(reread.read("game", "Command"), "wine LFS.exe");
}

// With a folder at the path, updateLocked returns an error without calling the change function,
// and the folder stays where it was.
TEST(IniFileUpdate, AFileThatCannotBeReadIsNotOverwritten) {
    test::TempFolder folder;
    std::filesystem::create_directory(folder / "settings.ini");
    IniFile ini;
    bool changed = false;
    EXPECT_TRUE(updateLocked(ini, folder / "settings.ini", [&](IniFile&) { changed = true; }));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "settings.ini"));
}

}  // namespace
}  // namespace gw
