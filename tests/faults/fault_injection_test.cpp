// Every game access of every user operation failed in turn. Each operation runs once to count its
// accesses, then once for every k from 1 to that count + 1: with the k-th access failing, and with the
// game gone from the k-th access on. After each run no code site is left part-patched, the patch boxes
// show what the game holds, a failed user operation says so once, and a game that is gone is not
// touched again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "files/temp_folder.h"
#include "hotkeys/hotkey_table.h"
#include "platform/clock.h"
#include "platform/fake/failing_memory.h"
#include "platform/fake/fake_game_windows.h"
#include "platform/fake/fake_process_list.h"
#include "platform/fake/recording_prompter.h"
#include "support/fake_game.h"
#include "support/game_image.h"
#include "tweaks/patch_toggles.h"
#include "tweaks/upkeep_tick.h"

namespace gw::test {
namespace {

using gw::testing::mapEntry;
using gw::testing::mapPages;
using Bytes = std::vector<std::uint8_t>;

// The rig's one game process and its window; the window is also made the foreground window.
constexpr ProcessId kGamePid = 42;
constexpr WindowId kGameWindow = 7;
const Release& kRelease = builtInRelease("7D");
// Slot of the player's car in the car list; the VTEC set-up pokes this car's gear and engine
// speed.
constexpr int kPlayerSlot = 3;
// Targets for the pointers the game holds: the layout maps pages at each one and stores its
// address in the matching pointer.
constexpr GameAddress kWheelBlock = 0x40000000;
constexpr GameAddress kGravityObject = 0x41000000;
constexpr GameAddress kSteeringObject = 0x42000000;
constexpr GameAddress kGarageCar = 0x43000000;
constexpr GameAddress kFreezeZeroObject = 0x44000000;
// The game's own bytes at each of the three freeze-car sites. The freeze patch replaces them with
// kFreezeSiteLength bytes of kFreezeNop.
const FreezeSite kGameFreezeCode = {0x89, 0x44, 0x24, 0x10, 0x8B, 0x45};

// What a game on track holds in memory for every page, tweak and hotkey to reach: the status texts and
// the car list, the car chains, the code sites with the game's own bytes, the tables of the pages.
void layOutWholeGame(MemoryImage& image) {
    const MemoryMap map = memoryMapFor(kRelease);
    gw::testing::layOutFakeGame(image, kRelease, gw::testing::FakeGameSetup{}.withSlot(kPlayerSlot));
    // The wheel car is read from the list slot at WheelCarSlotOffset. If the fake layout left that
    // slot zero, the first fake car is put there so the wheel chain has a car to follow.
    const GameAddress listSlot = gw::testing::kFakeCarList + *map.WheelCarSlotOffset;
    if (image.peekU32(listSlot) == 0) image.pokeU32(listSlot, gw::testing::fakeCarAddress(0));
    const GameAddress wheelCar = image.peekU32(listSlot);
    // Each pointer chain is laid out in the same order: the target's pages, then the pointer's own
    // page, then the pointer value.
    mapPages(image, kWheelBlock, 0x2000);
    image.pokeU32(wheelCar + *map.WheelBlockPointerOffset, kWheelBlock);
    mapPages(image, kGarageCar, 0x4000);
    mapEntry(image, map.GarageCarPointer, 4);
    image.pokeU32(*map.GarageCarPointer, kGarageCar);
    mapPages(image, kGravityObject, 0x2000);
    mapEntry(image, map.GravityPointer, 4);
    image.pokeU32(*map.GravityPointer, kGravityObject);
    mapPages(image, kSteeringObject, 0x1000);
    mapEntry(image, map.SteeringLockPointer, 4);
    image.pokeU32(*map.SteeringLockPointer, kSteeringObject);

    // Each code site and value address gets 64 mapped bytes, so patches and reads of that length
    // stay in mapped memory.
    for (const MapEntry* site : {&map.SlickModSite, &map.LayoutObjectLimitSite1, &map.LayoutObjectLimitSite2,
                                 &map.IgnitionSite, &map.PitSpeedSite, &map.PitSpeedJumpSite,
                                 &map.DrivetrainPatchSite, &map.FreezeCarSite1, &map.FreezeCarSite2,
                                 &map.FreezeCarSite3, &map.FreezeCarZeroBase, &map.ChatShortcutSlot,
                                 &map.SkidmarkFactorSite, &map.PowerValue1Address, &map.PowerValue2Address,
                                 &map.PowerValue3Address}) {
        mapEntry(image, *site, 64);
    }
    // The power patch site is mapped execute-read, like code pages, rather than with the default
    // protection.
    mapPages(image, *map.PowerPatchSite, 0x40, PageProtection::ExecuteRead);
    mapPages(image, kFreezeZeroObject, 0x1000);
    image.pokeU32(*map.FreezeCarZeroBase, kFreezeZeroObject);
    mapPages(image, gw::testing::pageOf(kGameImageBase), 0x1000);
    image.poke(kGameImageBase, minimalImageHeader({0x5F000000, 0x00300000}));

    // Room for 12 car type entries at the release's stride, plus a range for each demo car type
    // table.
    mapPages(image, *map.CarTypeTableAddress, 12 * *map.CarTypeStride);
    for (const DemoCarEntries& demo : map.Demo) mapPages(image, *demo.CarTypeAddress, 0x2000);

    // The game's own code at every site.
    image.poke(*map.SlickModSite, map.SlickModOffBytes);
    // The same pair serves as the off bytes in patchSites, so patchState reads a fresh rig's
    // layout patch as off.
    image.poke(*map.LayoutObjectLimitSite1, Bytes{0x60, 0x09});
    image.poke(*map.LayoutObjectLimitSite2, Bytes{0x60, 0x09});
    image.pokeByte(*map.IgnitionSite, 0x00);
    image.pokeByte(*map.PitSpeedJumpSite, kPitSpeedJumpNormal);
    image.pokeByte(*map.PitSpeedSite, 80);
    image.poke(*map.DrivetrainPatchSite, map.DrivetrainRestoreBytes);
    image.poke(*map.PowerPatchSite, map.PowerPatchOffBytes);
    for (const MapEntry* site : {&map.FreezeCarSite1, &map.FreezeCarSite2, &map.FreezeCarSite3}) {
        image.poke(**site, kGameFreezeCode);
    }
    // 1.0 is the skid-mark factor the game holds unchanged.
    image.pokeFloat(*map.SkidmarkFactorSite, 1.0F);
}

// One code patch: its sites, and the old and new bytes of each.
struct PatchSites {
    std::string name;
    std::vector<GameAddress> sites;
    // off[i] and on[i] are the unpatched and patched bytes of sites[i]. patchState reads
    // on[i].size() bytes and compares them with both, so the two byte runs must be the same
    // length.
    std::vector<Bytes> off;
    std::vector<Bytes> on;
};

std::vector<PatchSites> patchSites() {
    const MemoryMap map = memoryMapFor(kRelease);
    // The freeze patch's on bytes are all kFreezeNop, and its off bytes are the game code laid out
    // above.
    const Bytes nops(kFreezeSiteLength, kFreezeNop);
    const Bytes code(kGameFreezeCode.begin(), kGameFreezeCode.end());
    return {
        {"slick", {*map.SlickModSite}, {map.SlickModOffBytes}, {map.SlickModOnBytes}},
        {"layout", {*map.LayoutObjectLimitSite1, *map.LayoutObjectLimitSite2}, {{0x60, 0x09}, {0x60, 0x09}},
         {{0x4E, 0xC3}, {0x4E, 0xC3}}},
        {"ignition", {*map.IgnitionSite}, {{0x00}}, {{kIgnitionNeverOff}}},
        {"pit jump", {*map.PitSpeedJumpSite}, {{kPitSpeedJumpNormal}}, {{kPitSpeedJumpOverride}}},
        {"drivetrain", {*map.DrivetrainPatchSite}, {map.DrivetrainRestoreBytes}, {Bytes(kDrivetrainPatchLength, 0x90)}},
        {"power", {*map.PowerPatchSite}, {map.PowerPatchOffBytes}, {map.PowerPatchOnBytes}},
        {"freeze", {*map.FreezeCarSite1, *map.FreezeCarSite2, *map.FreezeCarSite3}, {code, code, code},
         {nops, nops, nops}},
    };
}

// Whether every site of the patch holds its old bytes (false), every one its new bytes (true), or the
// game is part-patched (nothing).
std::optional<bool> patchState(const MemoryImage& image, const PatchSites& patch) {
    // Example with two sites: if one holds its on bytes and the other its off bytes, both flags
    // end false and nullopt marks the part-patch.
    bool allOff = true;
    bool allOn = true;
    for (std::size_t i = 0; i < patch.sites.size(); ++i) {
        const Bytes now = image.peek(patch.sites[i], patch.on[i].size());
        allOff = allOff && now == patch.off[i];
        allOn = allOn && now == patch.on[i];
    }
    // On is tested first, so a site whose off and on bytes match counts as on.
    if (allOn) return true;
    if (allOff) return false;
    return std::nullopt;
}

// One fake game process with its memory wrapped by FailingMemory, and an Application built over
// them. Each run builds a fresh Rig, so no failure, patch or field state carries over between
// runs.
class Rig {
public:
    Rig() {
        auto list = std::make_unique<FakeProcessList>();
        processes_ = list.get();
        // The image is laid out directly, before the failing wrapper exists, so the layout is
        // never counted or failed. The application then reaches the game through game.access.
        FakeProcessList::Process& game = list->start(kGamePid, "lfs.exe");
        image_ = game.memory;
        layOutWholeGame(*image_);
        failing_ = std::make_shared<FailingMemory>(*image_);
        game.access = failing_;
        auto windows = std::make_unique<FakeGameWindows>();
        windows->windows[kGamePid] = kGameWindow;
        windows->foreground = kGameWindow;
        // Both quick-save folders are the rig's temp folder, and freeze-car-code.txt in it is
        // given as the freeze code file.
        model_ = std::make_unique<Application>(std::move(list), prompter_, clock_,
                                               QuickSaveFolders{folder_.path(), folder_.path()},
                                               std::move(windows), folder_ / "freeze-car-code.txt");
    }

    Application& model() { return *model_; }
    MemoryImage& image() { return *image_; }
    FailingMemory& failing() { return *failing_; }
    RecordingPrompter& prompter() { return prompter_; }
    ManualClock& clock() { return clock_; }
    const TempFolder& folder() const { return folder_; }
    // Takes the game process out of the list, as when the game quits.
    void endGame() { processes_->end(kGamePid); }

    // Registers hotkey ids 1..kHotkeyCount in table order. It then fires, by its id, every table
    // entry whose action and slot match.
    void runHotkey(HotkeyAction action, int slot = 0) {
        std::array<int, kHotkeyCount> ids{};
        std::iota(ids.begin(), ids.end(), 1);
        model_->hotkeys().setIds(ids);
        for (std::size_t i = 0; i < kHotkeys.size(); ++i) {
            if (kHotkeys[i].action == action && kHotkeys[i].slot == slot) model_->hotkeys().onHotkey(ids[i]);
        }
    }

private:
    TempFolder folder_;
    RecordingPrompter prompter_;
    ManualClock clock_;
    // Not owning: the list itself is moved into the Application.
    FakeProcessList* processes_ = nullptr;
    // Shared with the fake process, so the test can inspect and unmap the memory the application
    // changed.
    std::shared_ptr<MemoryImage> image_;
    std::shared_ptr<FailingMemory> failing_;
    std::unique_ptr<Application> model_;
};

// One user operation: what must hold before it (attached, on a page, boxes set), the operation itself,
// and whether the user started it (a failure must then be told).
struct Operation {
    std::string name;
    std::function<void(Rig&)> setUp;
    std::function<void(Rig&)> run;
    // False for ticks and other background work: a failure there is not required to be told to the
    // user.
    bool userStarted = true;
    // How many user actions the operation is made of: each may tell of its own failure.
    int actions = 1;
    // What else must hold after a run with a failed access.
    std::function<void(Rig&, WriteCounts)> check = {};
    // Whether what the operation reads ends up in the fields: a read that failed shows 0 there, and the
    // user must hear of it before writing it back. (Other reads decide things, as where the player is;
    // what they make the operation do is checked by the rest.)
    bool showsReads = false;
};

// A supervisor tick attaches to the running game, then the engine page is shown. Most operations
// start from this state.
void attached(Rig& rig) {
    rig.model().supervisorTick();
    rig.model().pageShown(PageId::Engine);
}

std::function<void(Rig&)> action(UiAction a) {
    return [a](Rig& rig) { rig.model().run(a); };
}

// A pointer to the member box lets one helper serve every tweak box.
std::function<void(Rig&)> toggle(CheckField TweakFields::* box) {
    return [box](Rig& rig) { (rig.model().fields().tweaks.*box).toggle(); };
}

// Starts with the box already checked, for the operations that turn a tweak off.
std::function<void(Rig&)> attachedWith(CheckField TweakFields::* box) {
    return [box](Rig& rig) {
        attached(rig);
        (rig.model().fields().tweaks.*box).setChecked(true);
    };
}

// A value file of every page, saved once from a game like the rig's.
std::filesystem::path allPagesFile() {
    // Built once per test program in a static temp folder, so every Load ALL run reads the same
    // file. The save uses its own Rig, whose accesses no test counts.
    static const TempFolder folder;
    static const std::filesystem::path file = [] {
        Rig rig;
        attached(rig);
        const std::filesystem::path path = folder / "all.gw7D";
        rig.prompter().answerSavePath(path);
        rig.model().run(UiAction::SaveAll);
        return path;
    }();
    return file;
}

std::vector<Operation> operations() {
    using T = TweakFields;
    // Fields by position: name, set-up, run, userStarted, then actions, check and showsReads where
    // given.
    std::vector<Operation> ops = {
        {"supervisor tick: attach, detect, select, player", [](Rig&) {},
         [](Rig& rig) { rig.model().supervisorTick(); }, false},
        {"supervisor tick: continuous tweaks",
         [](Rig& rig) {
             // Every continuous tweak is turned on at once, so one tick reaches all of them.
             attached(rig);
             TweakFields& t = rig.model().fields().tweaks;
             for (CheckField* box : {&t.cEnableABS, &t.cEnableTC, &t.cAutoPit, &t.cCleanTyres, &t.cRepairClutch,
                                     &t.cRepairStrutBars, &t.cRepairDampers, &t.cSteeringLock, &t.cFreezeTyres}) {
                 box->setChecked(true);
             }
             rig.model().fields().engine.cEngineFreeze.setChecked(true);
             rig.model().fields().engine.cOverwritePower.setChecked(true);
         },
         [](Rig& rig) { rig.model().supervisorTick(); }, false},
        {"maintenance tick",
         [](Rig& rig) {
             attached(rig);
             rig.model().fields().tweaks.cRepairClutch.setChecked(true);
             rig.model().fields().tweaks.cCleanTyres.setChecked(true);
         },
         [](Rig& rig) {
             Application& m = rig.model();
             runOnTrackUpkeep(m.app(), m.fields().tweaks, m.toggles(), m.maintenance());
         },
         false},
        {"VTEC tick",
         [](Rig& rig) {
             attached(rig);
             const MemoryMap map = memoryMapFor(kRelease);
             const GameAddress car = gw::testing::fakeCarAddress(kPlayerSlot);
             rig.image().pokeByte(car + *map.GearOffset, 3);
             rig.image().pokeFloat(car + *map.EngineSpeedOffset, 700.0F);
             rig.model().fields().tweaks.cVTEC.setChecked(true);
         },
         [](Rig& rig) { rig.model().vtecTick(); }, false},
        {"graph sampler tick",
         [](Rig& rig) {
             attached(rig);
             rig.model().fields().graph.cGraphReading.setChecked(true);
         },
         [](Rig& rig) { rig.model().graph().sampler().tick(); }, false},
        {"Read car types", attached, action(UiAction::ReadCarTypes), true, 1, {}, true},
        {"Read engine", attached, action(UiAction::ReadEngine), true, 1, {}, true},
        {"Read on-track", attached, action(UiAction::ReadOnTrack), true, 1, {}, true},
        {"Read demo engines", attached, action(UiAction::ReadDemoEngines), true, 1, {}, true},
        {"Read demo wheels", attached, action(UiAction::ReadDemoWheels), true, 1, {}, true},
        {"Write car types", attached, action(UiAction::WriteCarTypes)},
        {"Write engine", attached, action(UiAction::WriteEngine)},
        {"Write on-track", attached, action(UiAction::WriteOnTrack)},
        {"Write demo engines", attached, action(UiAction::WriteDemoEngines)},
        {"Write demo wheels", attached, action(UiAction::WriteDemoWheels)},
        {"Load ALL then Write",
         attached,
         [](Rig& rig) {
             // The open dialog is answered with the saved file. The load and the five writes make
             // six user actions, so up to six failures may be told.
             rig.prompter().answerOpenPath(allPagesFile());
             rig.model().run(UiAction::LoadAll);
             for (UiAction write : {UiAction::WriteCarTypes, UiAction::WriteEngine, UiAction::WriteOnTrack,
                                    UiAction::WriteDemoEngines, UiAction::WriteDemoWheels}) {
                 rig.model().run(write);
             }
         },
         true, 6},
        {"Freeze car on", attached, toggle(&T::cFreezeCar)},
        {"Freeze car off", attachedWith(&T::cFreezeCar), toggle(&T::cFreezeCar)},
        {"Power overwrite on", attached,
         [](Rig& rig) { rig.model().fields().engine.cOverwritePower.toggle(); }},
        {"Power overwrite off",
         [](Rig& rig) {
             attached(rig);
             rig.model().fields().engine.cOverwritePower.setChecked(true);
         },
         [](Rig& rig) { rig.model().fields().engine.cOverwritePower.toggle(); }},
        {"Set maximum steering lock", attached, action(UiAction::SetMaxSteeringLock)},
        {"Warm tyres", attached, [](Rig& rig) { rig.runHotkey(HotkeyAction::WarmTyres); }},
        {"Cool tyres", attached, [](Rig& rig) { rig.runHotkey(HotkeyAction::CoolTyres); }},
        {"Freeze tyres", attached, [](Rig& rig) { rig.runHotkey(HotkeyAction::ToggleTyreFreeze); }},
        {"Repair hotkey", attached, [](Rig& rig) { rig.runHotkey(HotkeyAction::Repair); }},
        {"Teleport save", attached, [](Rig& rig) { rig.runHotkey(HotkeyAction::SaveSlot, 1); }},
        {"Teleport load",
         [](Rig& rig) {
             attached(rig);
             rig.runHotkey(HotkeyAction::SaveSlot, 1);
         },
         [](Rig& rig) { rig.runHotkey(HotkeyAction::LoadSlot, 1); }},
        {"In-game message",
         attached,
         [](Rig& rig) { rig.model().messages().showGameMessage("Hello"); }, false, 1,
         [](Rig& rig, WriteCounts writes) {
             // Without the text in place the chord would send the player's own shortcut text.
             auto& windows = dynamic_cast<FakeGameWindows&>(rig.model().gameWindows());
             // Checked only when a write failed: nothing may then have been sent to the game
             // window.
             if (writes.failed > 0) {
                 EXPECT_TRUE(windows.sent.empty());
             }
         }},
    };
    // Each patch box gives two operations: turning it on from the attached state, and turning it
    // off from the checked state.
    const std::vector<std::pair<std::string, CheckField T::*>> boxes = {
        {"All tyres on all cars", &T::cSlickmod},   {"ABS", &T::cEnableABS},
        {"Traction control", &T::cEnableTC},        {"Layout object limit", &T::cLayoutEditorMaxObjects},
        {"Never-off ignition", &T::cIgnition},      {"Pit speed override", &T::cOverwritePit},
        {"Drivetrain override", &T::cDrivetrain},
    };
    for (const auto& [name, box] : boxes) {
        ops.push_back({name + " on", attached, toggle(box)});
        ops.push_back({name + " off", attachedWith(box), toggle(box)});
    }
    return ops;
}

// The state of the boxes that stand for code patches, beside the patch they stand for.
struct BoxAndPatch {
    std::string patch;
    std::function<bool(Application&)> checked;
};

// Pairs each patch name in patchSites with its box. The names must match exactly, since the test
// dereferences the match it finds.
std::vector<BoxAndPatch> boxesOfPatches() {
    return {
        {"slick", [](Application& m) { return m.fields().tweaks.cSlickmod.checked(); }},
        {"layout", [](Application& m) { return m.fields().tweaks.cLayoutEditorMaxObjects.checked(); }},
        {"ignition", [](Application& m) { return m.fields().tweaks.cIgnition.checked(); }},
        {"pit jump", [](Application& m) { return m.fields().tweaks.cOverwritePit.checked(); }},
        {"drivetrain", [](Application& m) { return m.fields().tweaks.cDrivetrain.checked(); }},
        {"power", [](Application& m) { return m.fields().engine.cOverwritePower.checked(); }},
        {"freeze", [](Application& m) { return m.fields().tweaks.cFreezeCar.checked(); }},
    };
}


struct Tally {
    std::string name;
    std::uint64_t accesses = 0;
    int runs = 0;
};

// A function-local static, so the printer's TearDown sees every tally the tests pushed.
std::vector<Tally>& tallies() {
    static std::vector<Tally> all;
    return all;
}

// Makes gtest print a parameter by its name rather than its bytes.
void PrintTo(const Operation& op, std::ostream* out) { *out << op.name; }

class FaultInjection : public ::testing::TestWithParam<Operation> {};

TEST_P(FaultInjection, EveryAccessFailedInTurnLeavesTheGameAndTheWindowSound) {
    const Operation& op = GetParam();
    // First pass, in Pass mode: nothing fails. The wrapper is armed after set-up, so the count
    // covers only the operation itself.
    std::uint64_t count = 0;
    {
        Rig rig;
        op.setUp(rig);
        rig.failing().arm(FailingMemory::Mode::Pass, 0);
        op.run(rig);
        count = rig.failing().accesses();
    }
    ASSERT_GT(count, 0U) << op.name << " never reached the game";
    const std::vector<PatchSites> patches = patchSites();
    const std::vector<BoxAndPatch> boxes = boxesOfPatches();
    int runs = 0;

    // k runs one past count: with count 3, k = 1, 2, 3 fail each access in turn, and k = 4 lets
    // the whole run through.
    for (std::uint64_t k = 1; k <= count + 1; ++k) {
        SCOPED_TRACE(op.name + ", access " + std::to_string(k) + " of " + std::to_string(count));
        {
            Rig rig;
            op.setUp(rig);
            // Messages and notes are counted from here, so anything told during set-up does not
            // count as telling.
            const std::size_t messagesBefore = rig.prompter().messages().size();
            std::size_t failureNotes = 0;
            std::string lastNote;
            rig.model().setNoteListener([&] {
                const StatusTexts status = rig.model().status();
                lastNote = status.note;
                if (status.noteIsFailure) ++failureNotes;
            });
            const WriteCounts writesBefore = rig.model().app().memory().writeCounts();
            const ReadCounts readsBefore = rig.model().app().memory().readCounts();
            // A save-dialog answer is queued in case the operation asks for a path.
            rig.prompter().answerSavePath(rig.folder() / "unused");
            rig.failing().arm(FailingMemory::Mode::FailOnce, k);
            EXPECT_NO_THROW(op.run(rig));
            ++runs;
            // Whichever access failed, every patch must be wholly on or wholly off.
            for (const PatchSites& patch : patches) {
                EXPECT_TRUE(patchState(rig.image(), patch).has_value()) << patch.name << " is part-patched";
            }
            for (const BoxAndPatch& box : boxes) {
                const auto patch = std::find_if(patches.begin(), patches.end(),
                                                 [&](const PatchSites& p) { return p.name == box.patch; });
                // A part-patched game has already failed above; value_or(false) then compares the
                // box with off.
                EXPECT_EQ(box.checked(rig.model()), patchState(rig.image(), *patch).value_or(false))
                    << "the box of " << box.patch << " disagrees with the game";
            }
            const WriteCounts writes = rig.model().app().memory().writeCounts() - writesBefore;
            const ReadCounts reads = rig.model().app().memory().readCounts() - readsBefore;
            // Only user-started operations must tell. A failed write always counts; a failed read
            // counts only when its values land in fields.
            if (op.userStarted && (writes.failed > 0 || (op.showsReads && reads.failed > 0))) {
                // Told means new prompter messages plus failure notes: at least once, and at most
                // once per action, so up to 6 for Load ALL then Write.
                const std::size_t told = rig.prompter().messages().size() - messagesBefore + failureNotes;
                EXPECT_GE(told, 1U) << "a failed " << (writes.failed > 0 ? "write" : "read")
                                    << " must be told; last note: " << lastNote;
                EXPECT_LE(told, static_cast<std::size_t>(op.actions)) << "told more than once";
            }
            if (op.check) op.check(rig, writes);
        }
        {
            Rig rig;
            op.setUp(rig);
            // GoneFrom ends the game process at the k-th access, as a game that quits
            // mid-operation.
            rig.failing().arm(FailingMemory::Mode::GoneFrom, k, [&rig] { rig.endGame(); });
            EXPECT_NO_THROW(op.run(rig));
            ++runs;
            // A game that ends in the middle of a tick is seen gone by the next one.
            EXPECT_NO_THROW(rig.model().supervisorTick());
            EXPECT_NO_THROW(rig.model().supervisorTick());
            // Only when the k-th access was reached; with k = count + 1 nothing fires and the game
            // stays.
            if (rig.failing().fired()) {
                EXPECT_FALSE(rig.model().app().running()) << "the ended game still shows as running";
                // After the two ticks, running the operation again plus one more tick must not
                // touch the game.
                const std::uint64_t before = rig.failing().accesses();
                EXPECT_NO_THROW(op.run(rig));
                rig.model().supervisorTick();
                EXPECT_EQ(rig.failing().accesses(), before) << "the game was accessed after it was gone";
            }
        }
    }
    tallies().push_back({op.name, count, runs});
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultInjection, ::testing::ValuesIn(operations()),
                         [](const ::testing::TestParamInfo<Operation>& info) {
                             std::string name;
                             for (const char c : info.param.name) {
                                 if (std::isalnum(static_cast<unsigned char>(c)) != 0) name += c;
                             }
                             return name;
                         });

// The table of operations with their access counts, for the record of a run.
class TallyPrinter : public ::testing::Environment {
public:
    void TearDown() override {
        if (tallies().empty()) return;
        // Prints one row per operation with its access count and number of runs, then the total of
        // runs.
        std::printf("%-48s %10s %8s\n", "operation", "accesses", "runs");
        int total = 0;
        for (const Tally& tally : tallies()) {
            std::printf("%-48s %10llu %8d\n", tally.name.c_str(), static_cast<unsigned long long>(tally.accesses),
                        tally.runs);
            total += tally.runs;
        }
        std::printf("%-48s %10s %8d\n", "all", "", total);
    }
};

// Registered during static initialisation; gtest takes ownership of the environment and calls its
// TearDown after all tests.
const auto* const kTallyPrinter = ::testing::AddGlobalTestEnvironment(new TallyPrinter);

}  // namespace
}  // namespace gw::test
