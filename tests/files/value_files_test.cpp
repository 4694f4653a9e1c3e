/*
 * Tests ValueFiles, which links save and open dialogs, requested through a prompter, to INI files
 * of page sections. A release code such as "7D" sets the filter texts, extensions and default
 * section. Dialogs start in the folder used last, a save writes only the chosen sections into a
 * file that may hold others, and a load checks every section before it changes any page.
 * RecordingPrompter records each dialog request, gives back queued answers and collects the
 * messages the user would see. Further tests cover saves failing at any byte, the size cap,
 * missing sections, shared quick-save slots, the quick-save folder and positions files.
 */
#include "files/value_files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "fields/field_sets.h"
#include "files/field_snapshot.h"
#include "files/page_sections.h"
#include "files/temp_folder.h"
#include "files/whole_file.h"
#include "platform/fake/recording_prompter.h"
#include "support/programs_at_once.h"

namespace gw {
namespace {

using test::FieldSnapshot;
using test::fillDistinct;
using test::readText;
using test::snapshot;
using test::TempFolder;
using test::writeText;
using CallKind = RecordingPrompter::CallKind;

class ValueFilesTest : public ::testing::Test {
protected:
    // folder and prompter are declared before files, so both exist when files is built from them.
    // The "program" folder is created for quick saves, and release "7D" is applied before each
    // test.
    ValueFilesTest() : files(prompter, QuickSaveFolders{folder / "program", folder / "data"}) {
        std::filesystem::create_directory(folder / "program");
        files.applyReleaseFileTypes("7D");
    }

    std::vector<SectionLayout> engineOnly() { return {engineSection(fields.engine)}; }

    TempFolder folder;
    RecordingPrompter prompter;
    ValueFiles files;
    FieldSets fields;
};

// The release code is placed after "gw" in each extension and after the program name in each
// label; an empty code leaves "gwct" and a label with two blanks. Entries come in the order
// CarType, CarPosition, OnTrack, Engine, DemoEngine, DemoWheels, All, so the dialog tests' filter
// indices count from 1: Engine 4, All 7, CarPosition 2.
TEST(FileTypes, FilterTextsAndExtensionsFollowTheRelease) {
    EXPECT_EQ(fileFilterText("7D"),
              "Gearwick 7D CarType file|*.gw7Dct|Gearwick 7D CarPosition file|*.gw7Dcp|"
              "Gearwick 7D OnTrack file|*.gw7Dot|Gearwick 7D Engine file|*.gw7Deng|"
              "Gearwick 7D Demo car engine file|*.gw7Dde|Gearwick 7D Demo car wheels file|*.gw7Ddw|"
              "Gearwick 7D All settings file|*.gw7Dall");
    EXPECT_TRUE(fileFilterText("6R").starts_with("Gearwick 6R CarType file|*.gw6Rct|"));
    EXPECT_EQ(defaultFileExtension("6R"), "gw6Rct");
    EXPECT_TRUE(fileFilterText("").starts_with("Gearwick  CarType file|*.gwct|"));
    EXPECT_EQ(defaultFileExtension(""), "gwct");
    EXPECT_EQ(defaultSectionName("7B"), "gw7B");
    EXPECT_EQ(quickSlotFileName(QuickSlot::CarType, "7D"), "quicksave.gw7Dct");
    EXPECT_EQ(quickSlotFileName(QuickSlot::DemoEngine, "6T"), "quicksave.gw6Tde");
    EXPECT_EQ(quickSlotFileName(QuickSlot::DemoWheels, ""), "quicksave.gwdw");
}

// A cancelled save returns false and shows nothing. The following save to "sub/e.gw7Deng" creates
// "sub", and the next open dialog starts there with All's filter index.
TEST_F(ValueFilesTest, DialogsOpenWithTheTypeAndRememberTheFolder) {
    prompter.answerSave(std::nullopt);
    EXPECT_FALSE(files.saveToFile(ValueFileType::Engine, engineOnly()));
    const auto saveCall = prompter.calls().at(0);
    EXPECT_EQ(saveCall.kind, CallKind::SaveFile);
    EXPECT_EQ(saveCall.request.title, "Choose save name");
    EXPECT_EQ(saveCall.request.filter, fileFilterText("7D"));
    EXPECT_EQ(saveCall.request.filterIndex, 4);
    EXPECT_EQ(saveCall.request.defaultExtension, "gw7Deng");
    EXPECT_TRUE(saveCall.request.fileName.empty());
    EXPECT_TRUE(prompter.messages().empty());  // a cancel says nothing

    prompter.answerSavePath(folder / "sub" / "e.gw7Deng");
    ASSERT_TRUE(files.saveToFile(ValueFileType::Engine, engineOnly()));
    prompter.answerOpen(std::nullopt);
    EXPECT_FALSE(files.loadFromFile(ValueFileType::All, engineOnly()));
    const auto openCall = prompter.calls().back();
    EXPECT_EQ(openCall.request.title, "Choose saved file");
    EXPECT_EQ(openCall.request.filterIndex, 7);
    EXPECT_EQ(openCall.request.initialFolder, folder / "sub");
    // After these dialogs, the default extension is the car-type one, not the last one used, and
    // the store's default section is "gw" followed by the release.
    EXPECT_EQ(files.dialogs().defaultExtension(), "gw7Dct");
    EXPECT_EQ(files.store().defaultSection(), "gw7D");
}

// Saving the engine into an existing car-type file adds [Engine] after [CarType] instead of
// replacing the file. Each load then reads only its own section.
TEST_F(ValueFilesTest, SavingTheEngineIntoACarTypeFileKeepsBothSections) {
    const auto path = folder / "mine.gw7Dct";
    fields.carTypes.veWeight[3].setValue(1.25);
    const std::vector<SectionLayout> carTypes = {carTypeSection(fields.carTypes)};
    prompter.answerSavePath(path);
    ASSERT_TRUE(files.saveToFile(ValueFileType::CarType, carTypes));
    fields.engine.seIdle.setValue(900);
    prompter.answerSavePath(path);
    ASSERT_TRUE(files.saveToFile(ValueFileType::Engine, engineOnly()));

    IniFile check;
    ASSERT_FALSE(check.open(path));
    EXPECT_EQ(check.sectionNames(), (std::vector<std::string>{"CarType", "Engine"}));

    FieldSets other;
    prompter.answerOpenPath(path);
    // One open answer is queued for each of the two loads; they are used in order.
    prompter.answerOpenPath(path);
    ASSERT_TRUE(files.loadFromFile(ValueFileType::CarType, std::vector<SectionLayout>{carTypeSection(other.carTypes)}));
    ASSERT_TRUE(files.loadFromFile(ValueFileType::Engine, std::vector<SectionLayout>{engineSection(other.engine)}));
    EXPECT_EQ(other.carTypes.veWeight[3].value(), 1.25);
    EXPECT_EQ(other.engine.seIdle.value(), 900);
    EXPECT_TRUE(prompter.messages().empty());
}

TEST_F(ValueFilesTest, SaveAllWritesTheFiveSectionsInOrderAndLoadAllRestoresEveryPage) {
    const auto path = folder / "all.gw7Dall";
    fields.onTrack.rgSkidmarks.setIndex(2);
    fields.demoWheels.car(2).veFrontCamber->setValue(-1.5);
    prompter.answerSavePath(path);
    // The sections are written in the order allSections gives. The skidmarks choice is stored as
    // its index "2".
    ASSERT_TRUE(files.saveToFile(ValueFileType::All, allSections(fields)));
    IniFile check;
    ASSERT_FALSE(check.open(path));
    EXPECT_EQ(check.sectionNames(),
              (std::vector<std::string>{"CarType", "OnTrack", "Engine", "DemoEngine", "DemoWheels"}));
    EXPECT_EQ(check.read("OnTrack", "Skidmarks"), "2");

    FieldSets other;
    prompter.answerOpenPath(path);
    ASSERT_TRUE(files.loadFromFile(ValueFileType::All, allSections(other)));
    EXPECT_EQ(other.onTrack.rgSkidmarks.index(), 2);
    EXPECT_EQ(other.demoWheels.car(2).veFrontCamber->value(), -1.5);
}

// One unparsable value must fail the whole load. The car-type section comes first and is valid,
// yet 7.0 stays, as does the demo wheels' 3.0. One error, built by describeValueError, names the
// path, section, key, value and the expected kind of value.
TEST_F(ValueFilesTest, LoadAllWithOneBadValueChangesNoPageAndNamesIt) {
    const auto path = folder / "bad.gw7Dall";
    prompter.answerSavePath(path);
    ASSERT_TRUE(files.saveToFile(ValueFileType::All, allSections(fields)));
    IniFile edit;
    ASSERT_FALSE(edit.open(path));
    edit.write("DemoWheels", "veDemoFBMFrontCamber", "steep");
    ASSERT_FALSE(edit.save());

    FieldSets other;
    other.carTypes.veWeight[0].setValue(7.0);
    other.demoWheels.car(0).veFrontTrack->setValue(3.0);
    prompter.answerOpenPath(path);
    EXPECT_FALSE(files.loadFromFile(ValueFileType::All, allSections(other)));
    EXPECT_EQ(other.carTypes.veWeight[0].value(), 7.0);  // the first section was good, and still not applied
    EXPECT_EQ(other.demoWheels.car(0).veFrontTrack->value(), 3.0);
    ASSERT_EQ(prompter.messages().size(), 1u);
    const auto message = prompter.messages().front();
    EXPECT_EQ(message.messageKind, MessageKind::Error);
    EXPECT_EQ(message.text, describeValueError(path, {"DemoWheels", "veDemoFBMFrontCamber", "steep",
                                                      "floating point value"}));
}

// The disk fills up at every point of a save in turn (a file size limit in a child process stands for
// a full disk): the old file stays whole and the save says so.
TEST_F(ValueFilesTest, ASaveThatFailsAtAnyByteLeavesTheOldFileWholeAndSaysSo) {
    // The old file is saved from the default fields. fillDistinct then changes every value so the
    // new save differs, and the new file's size, taken from a second path, sets the range of
    // limits.
    const auto path = folder / "all.gw7Dall";
    prompter.answerSavePath(path);
    ASSERT_TRUE(files.saveToFile(ValueFileType::All, allSections(fields)));
    const std::string old = readText(path);
    fillDistinct(fields);
    prompter.answerSavePath(folder / "new.gw7Dall");
    ASSERT_TRUE(files.saveToFile(ValueFileType::All, allSections(fields)));
    const std::size_t size = readText(folder / "new.gw7Dall").size();
    ASSERT_GT(size, 1000u);

    // The limit steps by size/40+1, giving about 40 points from 0 up to just below the full size.
    // Each child ignores SIGXFSZ, so a write past the cap fails with an error instead of ending
    // the process. It exits 0 only if the save returned false and exactly one error message
    // contains the path.
    for (std::size_t limit = 0; limit < size; limit += size / 40 + 1) {
        SCOPED_TRACE("disk full after " + std::to_string(limit) + " of " + std::to_string(size) + " bytes");
        // Cleared before fork so the child's count starts at zero. The child works on its own copy
        // of memory, so its messages never reach the parent's prompter.
        prompter.clear();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit cap{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            setrlimit(RLIMIT_FSIZE, &cap);
            prompter.answerSavePath(path);
            const bool saved = files.saveToFile(ValueFileType::All, allSections(fields));
            const auto messages = prompter.messages();
            const bool told = messages.size() == 1 && messages[0].messageKind == MessageKind::Error &&
                              messages[0].text.find(displayPath(path)) != std::string::npos;
            _exit(!saved && told ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failed save was not refused and told";
        EXPECT_EQ(readText(path), old);
    }
    // Nothing of the failed saves is left beside the file.
    std::size_t entries = 0;
    // Exactly "program", "all.gw7Dall" and "new.gw7Dall" may remain; any temporary file left by a
    // failed save would raise the count.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++entries;
    EXPECT_EQ(entries, 3u);  // program/, all and new
}

TEST_F(ValueFilesTest, AFileOverTheSizeCapIsRefusedUnreadAndChangesNothing) {
    const auto path = folder / "huge.gw7Dall";
    prompter.answerSavePath(path);
    ASSERT_TRUE(files.saveToFile(ValueFileType::All, allSections(fields)));
    const std::string valid = readText(path);
    // The padding is ";", the x's and "\r\n": valid.size() + 1 + (kLargestLoadedFile -
    // valid.size()) + 2, which is three bytes over the cap, while the file is still valid INI
    // text.
    writeText(path, valid + ";" + std::string(kLargestLoadedFile - valid.size(), 'x') + "\r\n");

    FieldSets other;
    other.carTypes.veWeight[0].setValue(7.0);
    const FieldSnapshot before = snapshot(other);
    prompter.answerOpenPath(path);
    // The load fails without parsing, no field changes, and the single message states the cap in
    // MiB.
    EXPECT_FALSE(files.loadFromFile(ValueFileType::All, allSections(other)));
    EXPECT_EQ(snapshot(other), before);
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages().front().text,
              "Cannot read \"" + displayPath(path) + "\": the file is larger than 16 MiB.");
}

// A file without the page's section would otherwise reset the page to zeros and, on the engine page,
// switch the freeze on, which writes those zeros into the game.
TEST_F(ValueFilesTest, AFileWithoutThePagesSectionIsAnErrorAndChangesNothing) {
    // Each case asks for a section its file lacks. An engine load finds only [CarType]. A demo
    // engine load finds [DemoCarEngine] where the dialogs use [DemoEngine]. A quick load of the
    // demo wheels slot finds [DemoWheels] where it expects [DemoCarWheels].
    const auto carTypes = folder / "types.gw7Dct";
    writeText(carTypes, "[CarType]\r\nveWeight0=1.5\r\n");
    // Saved by the demo page's quick save: its section is not the dialogs' one.
    const auto demoSlot = folder / "slot.gw7Dde";
    writeText(demoSlot, "[DemoCarEngine]\r\nseDemoXFGRedline=6000\r\n");
    // A dialogs' demo-wheels file put where the quick-save slot lives.
    writeText(files.quickSlotPath(QuickSlot::DemoWheels), "[DemoWheels]\r\nveDemoXFGRearTrack=1.5\r\n");

    struct Case {
        const char* name;
        std::filesystem::path path;
        std::string section;
        std::function<bool()> load;
    };
    const std::vector<Case> cases = {
        {"engine Load of a car-type file", carTypes, "Engine",
         [&] {
             prompter.answerOpenPath(carTypes);
             return bool(files.loadFromFile(ValueFileType::Engine, engineOnly()));
         }},
        {"demo-engine Load of a quick-save file", demoSlot, "DemoEngine",
         [&] {
             prompter.answerOpenPath(demoSlot);
             return bool(files.loadFromFile(ValueFileType::DemoEngine,
                                            std::vector<SectionLayout>{demoEngineSection(fields.demoEngine)}));
         }},
        {"demo-wheels Quick Load of a dialogs' file", files.quickSlotPath(QuickSlot::DemoWheels), "DemoCarWheels",
         [&] { return files.quickLoad(QuickSlot::DemoWheels, demoWheelsSection(fields.demoWheels, "DemoCarWheels")); }},
    };
    // Every pass refills the fields with distinct values, so a reset to zeros would not match the
    // snapshot. The engine freeze is tried off and on, because loading with it on would write
    // values to the game.
    for (const bool frozen : {false, true}) {
        fillDistinct(fields);
        fields.engine.cEngineFreeze.setChecked(frozen);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            prompter.clear();
            const FieldSnapshot before = snapshot(fields);
            EXPECT_FALSE(c.load());
            EXPECT_EQ(snapshot(fields), before);
            ASSERT_EQ(prompter.messages().size(), 1u);
            EXPECT_EQ(prompter.messages().front().messageKind, MessageKind::Error);
            EXPECT_EQ(prompter.messages().front().text,
                      "\"" + displayPath(c.path) + "\" has no [" + c.section + "] section. No value was changed.");
        }
    }
}

TEST_F(ValueFilesTest, LoadAllLoadsThePagesTheFileHoldsAndNamesTheOthers) {
    FieldSets source;
    fillDistinct(source);
    IniFile text;
    // Section names compare without letter case.
    SectionLayout engine = engineSection(source.engine);
    // The sections are saved under "engine" and "DEMOWHEELS" to show that matching them ignores
    // letter case.
    engine.section = "engine";
    SectionLayout wheels = demoWheelsSection(source.demoWheels);
    wheels.section = "DEMOWHEELS";
    saveSection(text, engine);
    saveSection(text, wheels);
    const auto path = folder / "two.gw7Dall";
    writeText(path, text.text());

    // Offset 1 gives values that differ from source's, so the pages that load visibly change and
    // the others visibly keep their values.
    fillDistinct(fields, 1);
    const FieldSnapshot carTypesBefore = snapshot(fields.carTypes);
    const FieldSnapshot onTrackBefore = snapshot(fields.onTrack);
    const FieldSnapshot demoEngineBefore = snapshot(fields.demoEngine);
    prompter.answerOpenPath(path);
    // With two of five sections present, the load succeeds. missingSections lists the other three
    // in allSections order, those pages keep their values, and one warning joins the names with
    // commas and "or".
    const LoadResult result = files.loadFromFile(ValueFileType::All, allSections(fields));
    ASSERT_TRUE(result);
    EXPECT_EQ(result.missingSections, (std::vector<std::string>{"CarType", "OnTrack", "DemoEngine"}));
    EXPECT_EQ(snapshot(fields.engine), snapshot(source.engine));
    EXPECT_EQ(snapshot(fields.demoWheels), snapshot(source.demoWheels));
    EXPECT_EQ(snapshot(fields.carTypes), carTypesBefore);
    EXPECT_EQ(snapshot(fields.onTrack), onTrackBefore);
    EXPECT_EQ(snapshot(fields.demoEngine), demoEngineBefore);
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages().front().messageKind, MessageKind::Warning);
    EXPECT_EQ(prompter.messages().front().text,
              "\"" + displayPath(path) +
                  "\" has no [CarType], [OnTrack] or [DemoEngine] section. Those pages kept their values; the "
                  "others were loaded.");

    // None of the five sections: an error, and no page changes.
    const auto other = folder / "other.gw7Dall";
    // A file holding only the default section matches none of the five, so the load fails as an
    // error instead of a warning.
    writeText(other, "[gw7D]\r\nveWeight0=1.5\r\n");
    prompter.clear();
    const FieldSnapshot before = snapshot(fields);
    prompter.answerOpenPath(other);
    EXPECT_FALSE(files.loadFromFile(ValueFileType::All, allSections(fields)));
    EXPECT_EQ(snapshot(fields), before);
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages().front().messageKind, MessageKind::Error);
    EXPECT_EQ(prompter.messages().front().text,
              "\"" + displayPath(other) +
                  "\" has no [CarType], [OnTrack], [Engine], [DemoEngine] or [DemoWheels] section. No value was "
                  "changed.");
}

TEST_F(ValueFilesTest, AFailedSaveIsReportedWithFileAndReason) {
    // "plain" is a file, so the save fails with not_a_directory. The message is "Cannot save", the
    // quoted display path, the system text for that error and a period, and "plain" keeps its
    // content.
    writeText(folder / "plain", "not a folder");
    const auto path = folder / "plain" / "e.gw7Deng";
    prompter.answerSavePath(path);
    EXPECT_FALSE(files.saveToFile(ValueFileType::Engine, engineOnly()));
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages().front().messageKind, MessageKind::Error);
    EXPECT_EQ(prompter.messages().front().text,
              "Cannot save \"" + displayPath(path) + "\": " +
                  std::make_error_code(std::errc::not_a_directory).message() + ".");
    EXPECT_EQ(readText(folder / "plain"), "not a folder");
}

TEST_F(ValueFilesTest, QuickSlots) {
    const SectionLayout carTypes = carTypeSection(fields.carTypes);
    // With no slot file yet, quickLoad warns that the slot is empty and opens no dialog.
    EXPECT_FALSE(files.quickLoad(QuickSlot::CarType, carTypes));
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages().front().messageKind, MessageKind::Warning);
    EXPECT_EQ(prompter.messages().front().text, "Quick save slot is empty.");

    fields.carTypes.seIdle[5].setValue(1500);
    // quickSave asks no dialog and writes "quicksave.gw7Dct" into the program folder given to the
    // fixture.
    ASSERT_TRUE(files.quickSave(QuickSlot::CarType, carTypes));
    EXPECT_TRUE(std::filesystem::exists(folder / "program" / "quicksave.gw7Dct"));
    fields.carTypes.seIdle[5].setValue(100);
    ASSERT_TRUE(files.quickLoad(QuickSlot::CarType, carTypes));
    EXPECT_EQ(fields.carTypes.seIdle[5].value(), 1500);

    // The demo quick-save slots keep their own section.
    fields.demoEngine.car(0).seRedline->setValue(6000);
    // The section name passed in, "DemoCarEngine", is what the slot file holds, and the same name
    // is needed to load it.
    ASSERT_TRUE(files.quickSave(QuickSlot::DemoEngine, demoEngineSection(fields.demoEngine, "DemoCarEngine")));
    IniFile slot;
    ASSERT_FALSE(slot.open(files.quickSlotPath(QuickSlot::DemoEngine)));
    EXPECT_EQ(slot.sectionNames(), std::vector<std::string>{"DemoCarEngine"});
    fields.demoEngine.car(0).seRedline->setValue(100);
    ASSERT_TRUE(files.quickLoad(QuickSlot::DemoEngine, demoEngineSection(fields.demoEngine, "DemoCarEngine")));
    EXPECT_EQ(fields.demoEngine.car(0).seRedline->value(), 6000);
}

TEST_F(ValueFilesTest, TwoProgramsQuickSavingOneSlotAtOnceLeaveOneWholeSetOfValues) {
    constexpr int kSavesEach = 30;
    FieldSets first;
    FieldSets second;
    fillDistinct(first, 0);
    fillDistinct(second, 7);
    const FieldSnapshot firstTypes = snapshot(first.carTypes);
    const FieldSnapshot secondTypes = snapshot(second.carTypes);
    ASSERT_NE(firstTypes, secondTypes);

    // Two processes each quick-save their own distinct car-type values to one slot 30 times,
    // loading it back after every save. Each load must equal one of the two complete sets, never a
    // mix, and no message may be shown.
    const int failed = testing::runProgramsAtOnce(2, [&](int program) {
        RecordingPrompter quiet;
        ValueFiles own(quiet, QuickSaveFolders{folder / "program", folder / "data"});
        own.applyReleaseFileTypes("7D");
        FieldSets& values = program == 0 ? first : second;
        FieldSets loaded;
        for (int n = 0; n < kSavesEach; ++n) {
            if (!own.quickSave(QuickSlot::CarType, carTypeSection(values.carTypes))) return false;
            // Whatever moment another program reads the slot at, it finds one program's values whole.
            if (!own.quickLoad(QuickSlot::CarType, carTypeSection(loaded.carTypes))) return false;
            const FieldSnapshot now = snapshot(loaded.carTypes);
            if (now != firstTypes && now != secondTypes) return false;
        }
        return quiet.messages().empty();
    });
    EXPECT_EQ(failed, 0);
    // After both processes end, the slot holds one complete set, whichever saved last.
    ASSERT_TRUE(files.quickLoad(QuickSlot::CarType, carTypeSection(fields.carTypes)));
    const FieldSnapshot last = snapshot(fields.carTypes);
    EXPECT_TRUE(last == firstTypes || last == secondTypes);
}

TEST(QuickSaveFolder, UsesTheDataFolderWhenTheProgramFolderIsNotWritable) {
    TempFolder folder;
    // The program folder is used when it exists and can be written to. A missing or empty program
    // path falls back to the data folder.
    EXPECT_EQ(quickSaveFolder(folder.path(), folder / "data"), folder.path());
    EXPECT_EQ(quickSaveFolder(folder / "missing", folder / "data"), folder / "data");
    EXPECT_EQ(quickSaveFolder({}, folder / "data"), folder / "data");

    // A read-only program folder, as seen by an ordinary user.
    const auto program = folder / "program";
    std::filesystem::create_directory(program);
    using std::filesystem::perms;
    std::filesystem::permissions(folder.path(), perms::owner_all | perms::others_read | perms::others_exec);
    std::filesystem::permissions(program, perms::owner_read | perms::owner_exec | perms::others_read |
                                              perms::others_exec);
    // The read-only case runs in a child that gives up root first, because root would pass the
    // permission check.
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        _exit(quickSaveFolder(program, folder / "data") == folder / "data" ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(ValueFilesTest, PositionsFileThroughTheDialogs) {
    PositionSlots slots{};
    slots[3][0] = 0x10;
    slots[8][47] = 0xFF;
    prompter.answerSavePath(folder / "BL1.gw7Dcp");
    // The save dialog uses filter index 2, the given name "BL1" as the file name, and the
    // positions extension for release 7D.
    ASSERT_TRUE(files.savePositionsFile("BL1", slots));
    const auto request = prompter.calls().back().request;
    EXPECT_EQ(request.filterIndex, 2);
    EXPECT_EQ(request.fileName, "BL1");
    EXPECT_EQ(request.defaultExtension, "gw7Dcp");

    prompter.answerOpenPath(folder / "BL1.gw7Dcp");
    const std::optional<PositionSlots> loaded = files.loadPositionsFile("BL1");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, slots);

    // A 431-byte file fails to load with one message naming the byte count. The cancelled open
    // after it returns nullopt and adds no message, so the count stays 1.
    writeText(folder / "short.gw7Dcp", std::string(431, '\x01'));
    prompter.answerOpenPath(folder / "short.gw7Dcp");
    EXPECT_FALSE(files.loadPositionsFile("BL1"));
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages().front().text, "Cannot read \"" + displayPath(folder / "short.gw7Dcp") +
                                                    "\": the file holds 431 bytes, a positions file has 432.");

    prompter.answerOpen(std::nullopt);
    EXPECT_FALSE(files.loadPositionsFile("BL1"));
    EXPECT_EQ(prompter.messages().size(), 1u);
}

}  // namespace
}  // namespace gw
