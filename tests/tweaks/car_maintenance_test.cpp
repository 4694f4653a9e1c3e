/*
 * Drives CarMaintenance against a FakeSession's memory image and checks what reaches game memory:
 * tyre snapshots that runOnTrackUpkeep restores, repairs that zero wear values, the on-track
 * guard, and freezing the car by overwriting three code sites and a zero location. The Maintenance
 * fixture lays out cars and sites for one release and gives CarMaintenance an attachment id read
 * from its own field, so a test can change that field to act as a new game process. FreezeCarKept
 * rebuilds the whole image in startGame for each process and keeps a FreezeCarCode file in a
 * per-test temporary folder. Those tests check which learned site bytes may be written back and
 * which warnings the prompter records. Most checks read the image's write log, so each step clears
 * it first.
 */
#include "tweaks/car_maintenance.h"

#include "files/whole_file.h"
#include "platform/fake/recording_prompter.h"
#include "support/game_image.h"
#include "tweaks/patch_toggles.h"
#include "tweaks/upkeep_tick.h"

#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gw {
namespace {

using testing::FakeSession;
using testing::kPlayerCar;
using testing::wheelAddress;
using Bytes = std::vector<std::uint8_t>;

// Keeps every text CarMaintenance shows in the game, in order, so a test can compare the whole
// list or only its last entry.
class RecordingMessenger : public GameMessenger {
public:
    void showGameMessage(std::string_view text) override { shown.emplace_back(text); }
    std::vector<std::string> shown;
};

// Tyre nodes lie 48 bytes apart after the wheel's base, so field f of node 15 is at wheelAddress +
// 720 + f.
GameAddress nodeAddress(const FakeSession& session, int wheel, int node, std::int32_t field) {
    return wheelAddress(session, wheel) + static_cast<GameAddress>(field + 48 * node);
}

// Distinct values per wheel, node and field, so that a value written to the wrong place shows.
float tyreValue(int wheel, int node, std::int32_t field) {
    // For example, wheel 2, node 3, field 0x4C gives 20000 + 300 + 76 = 20376.
    return static_cast<float>(wheel * 10000 + node * 100 + field);
}

// Writes every temperature and wear field of the 16 nodes of wheels 1 to 4; a nonzero shift makes
// each value differ from the one a snapshot taken at shift 0 holds.
void fillTyres(FakeSession& session, float shift) {
    for (int w = 1; w <= 4; ++w) {
        for (int n = 0; n < 16; ++n) {
            for (std::int32_t f : kTyreTemperatureFields) {
                session.image.pokeFloat(nodeAddress(session, w, n, f), tyreValue(w, n, f) + shift);
            }
            for (std::int32_t f : kTyreWearFields) {
                session.image.pokeFloat(nodeAddress(session, w, n, f), tyreValue(w, n, f) + shift);
            }
        }
    }
}

// Release 7D by default, with cars and sites laid out and one CarMaintenance and PatchToggles
// wired to the same fields and syncing flag.
class Maintenance : public ::testing::Test {
protected:
    // The members, CarMaintenance included, are constructed before this body lays out the cars and
    // sites.
    explicit Maintenance(Release release = builtInRelease("7D")) : session(release) {
        testing::layOutCars(session);
        testing::layOutSites(session);
    }

    FakeSession session;
    TweakFields fields;
    SyncingFromGame syncing;
    RecordingMessenger messages;
    RecordingPrompter prompter;
    FreezeCarCode freezeCode;
    // Read through the lambda handed to CarMaintenance; a test changes it to look like a restarted
    // game.
    std::uint64_t attachment = 1;
    // Declared after everything it refers to, so each referenced member already exists when it is
    // built.
    CarMaintenance maintenance{session, fields, syncing, messages, prompter, freezeCode, [this] { return attachment; }};
    // Passed to runOnTrackUpkeep together with maintenance in the tests below.
    PatchToggles toggles{session, fields, syncing};
};

TEST_F(Maintenance, FreezingTyresRestoresEachWheelFromItsOwnSnapshot) {
    fillTyres(session, 0.0F);
    // Checking the box takes the snapshot at once and shows the message.
    fields.cFreezeTyres.setChecked(true);
    EXPECT_EQ(messages.shown, (std::vector<std::string>{"Tyre temp frozen!"}));

    fillTyres(session, 7.0F);  // the game moves on
    // From here only the writes made by the upkeep tick are in the log.
    session.image.clearWrites();
    runOnTrackUpkeep(session, fields, toggles, maintenance);
    for (int w = 1; w <= 4; ++w) {
        // The first and the last node of each wheel.
        for (int n : {0, 15}) {
            for (std::int32_t f : {tyre_node::TyreTempOffset1, tyre_node::TyreTempOffset5, tyre_node::TyreWearOffset3}) {
                EXPECT_EQ(session.image.peekFloat(nodeAddress(session, w, n, f)), tyreValue(w, n, f))
                    << "wheel " << w << " node " << n << " field " << f;
            }
        }
    }
    // Only the temperatures and wear values go back, a run of neighbouring ones in one call; the other
    // values of a node are the game's.
    std::set<GameAddress> frozen;
    for (int w = 1; w <= 4; ++w) {
        for (int n = 0; n < 16; ++n) {
            // Four bytes of each of these offsets, in every node of every wheel, are the only
            // bytes a restore may touch.
            for (const std::int32_t f : {0x48, 0x54, 0x60, 0x68, 0x6C, 0x44, 0x50, 0x5C}) {
                for (GameAddress b = 0; b < 4; ++b) frozen.insert(nodeAddress(session, w, n, f) + b);
            }
        }
    }
    const auto& writes = session.image.writes();
    // Without at least one write the loop below would check nothing.
    EXPECT_FALSE(writes.empty());
    for (const auto& write : writes) {
        for (std::size_t b = 0; b < write.bytes.size(); ++b) {
            // Every byte of every write must fall inside the allowed set.
            EXPECT_TRUE(frozen.count(write.address + static_cast<GameAddress>(b)) == 1) << std::hex << write.address;
        }
    }
    // Tyres the game has not moved since cost no write.
    session.image.clearWrites();
    // The values now equal the snapshot, so this tick finds nothing to restore.
    runOnTrackUpkeep(session, fields, toggles, maintenance);
    EXPECT_TRUE(session.image.writes().empty());

    // Clearing the box shows the second message.
    fields.cFreezeTyres.setChecked(false);
    EXPECT_EQ(messages.shown.back(), "Tyre temp normal.");
}

TEST_F(Maintenance, WarmingWithFreezeCheckedStaysWarm) {
    fillTyres(session, 0.0F);
    fields.cFreezeTyres.setChecked(true);
    // Warming while frozen moves the snapshot too: the temperature of wheel 2, node 3 rises by
    // 1000 and its wear stays as it was.
    maintenance.changeTyreTemperature(1000.0F);
    const GameAddress temp = nodeAddress(session, 2, 3, tyre_node::TyreTempOffset2);
    const GameAddress wear = nodeAddress(session, 2, 3, tyre_node::TyreWearOffset2);
    EXPECT_EQ(session.image.peekFloat(temp), tyreValue(2, 3, tyre_node::TyreTempOffset2) + 1000.0F);
    EXPECT_EQ(session.image.peekFloat(wear), tyreValue(2, 3, tyre_node::TyreWearOffset2));

    session.image.pokeFloat(temp, 20.0F);  // the tyre cools in the game
    // Upkeep puts back the warmed value, not the value from before the warming.
    runOnTrackUpkeep(session, fields, toggles, maintenance);
    EXPECT_EQ(session.image.peekFloat(temp), tyreValue(2, 3, tyre_node::TyreTempOffset2) + 1000.0F);
}

TEST_F(Maintenance, TyreTemperatureAndSteeringLockOnlyOnTrack) {
    fillTyres(session, 0.0F);
    session.setOnTrack(false);
    session.image.clearWrites();
    // Off track, neither call writes anything, and runOnTrackUpkeep reports false.
    maintenance.changeTyreTemperature(-1000.0F);
    maintenance.setMaxSteeringLock(250);
    EXPECT_FALSE(runOnTrackUpkeep(session, fields, toggles, maintenance));
    EXPECT_TRUE(session.image.writes().empty());

    session.setOnTrack(true);
    // 250 is the byte 0xFA, read back at offset 0x150 of the steering object that layOutCars
    // points SteeringLockPointer to.
    fields.veSteeringLock.setValue(250);
    maintenance.setMaxLockClick();
    EXPECT_EQ(session.image.peekByte(testing::kSteeringObject + 0x150), 0xFA);
}

TEST_F(Maintenance, SnapshotOfAnotherGameIsNeverWritten) {
    fillTyres(session, 0.0F);
    fields.cFreezeTyres.setChecked(true);
    // A new attachment id while the snapshot is still that of attachment 1.
    attachment = 2;  // the game was restarted
    fillTyres(session, 5.0F);
    session.image.clearWrites();
    // The snapshot belongs to the old attachment, so restoring writes nothing.
    maintenance.restoreTyres();
    EXPECT_TRUE(session.image.writes().empty());
    // From now on the tyres freeze where the new game has them.
    session.image.pokeFloat(nodeAddress(session, 1, 0, tyre_node::TyreTempOffset1), 0.0F);
    // The snapshot now holds the new game's shifted-by-5 values, so the 0.0 poked above is written
    // back over.
    maintenance.restoreTyres();
    EXPECT_EQ(session.image.peekFloat(nodeAddress(session, 1, 0, tyre_node::TyreTempOffset1)),
              tyreValue(1, 0, tyre_node::TyreTempOffset1) + 5.0F);
}

TEST_F(Maintenance, RepairsAndCleaningZeroTheirValues) {
    const MemoryMap& map = session.map();
    // Clutch wear at 0.8, three wheel-block values at 0.5 on each wheel and the dirt of each node
    // at 3.0, all expected to read 0 after one tick.
    session.image.pokeFloat(kPlayerCar + *map.ClutchWearOffset, 0.8F);
    for (int w = 1; w <= 4; ++w) {
        for (GameAddress f : {0x41CU, 0x420U, 0x424U}) session.image.pokeFloat(wheelAddress(session, w) + f, 0.5F);
        for (int n = 0; n < 16; ++n) session.image.pokeFloat(nodeAddress(session, w, n, tyre_node::TyreDirtOffset), 3.0F);
    }
    // All four repair and cleaning boxes on at once.
    for (CheckField* box : {&fields.cRepairClutch, &fields.cRepairStrutBars, &fields.cRepairDampers, &fields.cCleanTyres}) {
        box->setChecked(true);
    }
    // On track, the tick runs and reports true.
    EXPECT_TRUE(runOnTrackUpkeep(session, fields, toggles, maintenance));
    EXPECT_EQ(session.image.peekFloat(kPlayerCar + *map.ClutchWearOffset), 0.0F);
    for (int w = 1; w <= 4; ++w) {
        for (GameAddress f : {0x41CU, 0x420U, 0x424U}) EXPECT_EQ(session.image.peekFloat(wheelAddress(session, w) + f), 0.0F);
        for (int n = 0; n < 16; ++n) {
            EXPECT_EQ(session.image.peekFloat(nodeAddress(session, w, n, tyre_node::TyreDirtOffset)), 0.0F);
        }
    }
}

// The freeze-car sites hold these bytes as the game's own code in the tests.
const Bytes kOwn1 = {0xD9, 0x46, 0x08, 0xD8, 0x4E, 0x10};
// Each site is six bytes long, the length of kNops.
const Bytes kOwn2 = {0x89, 0x86, 0xA0, 0x00, 0x00, 0x00};
const Bytes kOwn3 = {0xC7, 0x05, 0x10, 0x20, 0x30, 0x40};
const Bytes kNops(6, 0x90);

// The three code sites of the release and the location the freeze zeroes.
struct FreezeSites {
    GameAddress site1, site2, site3, zero;
};

// With FreezeCarZeroOffset, the zero location lies at that offset in the object layOutSites points
// FreezeCarZeroBase to; without it, FreezeCarZeroBase is the address itself.
FreezeSites sitesOf(const FakeSession& session) {
    const MemoryMap& map = session.map();
    const GameAddress zero = map.FreezeCarZeroOffset ? testing::kFreezeZeroObject + *map.FreezeCarZeroOffset
                                                     : *map.FreezeCarZeroBase;
    return {*map.FreezeCarSite1, *map.FreezeCarSite2, *map.FreezeCarSite3, zero};
}

// Puts kOwn1, kOwn2 and kOwn3 at the three sites, as the game's code before any freeze.
void pokeOwnCode(FakeSession& session) {
    const FreezeSites s = sitesOf(session);
    session.image.poke(s.site1, kOwn1);
    session.image.poke(s.site2, kOwn2);
    session.image.poke(s.site3, kOwn3);
}

// Runs once per built-in release, with the game's code already at the sites.
class FreezeCar : public Maintenance, public ::testing::WithParamInterface<Release> {
protected:
    FreezeCar() : Maintenance(GetParam()) { pokeOwnCode(session); }
};

TEST_P(FreezeCar, FreezeThenUnfreezeLeavesTheGamesOwnCode) {
    const FreezeSites s = sitesOf(session);
    // A nonzero value at the zero location, so the freeze is seen to clear it.
    session.image.pokeU32(s.zero, 0x12345678);
    fields.cFreezeCar.setChecked(true);
    EXPECT_TRUE(maintenance.isCarFrozen());
    EXPECT_EQ(session.image.peek(s.site1, 6), kNops);
    EXPECT_EQ(session.image.peek(s.site2, 6), kNops);
    EXPECT_EQ(session.image.peek(s.site3, 6), kNops);
    EXPECT_EQ(session.image.peekU32(s.zero), 0U);

    // Freezing a frozen car must not take the patch for the game's code.
    maintenance.setCarFrozen(true);
    session.image.clearWrites();
    // Unfreezing must write back kOwn1 to kOwn3, learned when the car was first frozen.
    fields.cFreezeCar.setChecked(false);
    EXPECT_EQ(session.image.peek(s.site1, 6), kOwn1);
    EXPECT_EQ(session.image.peek(s.site2, 6), kOwn2);
    EXPECT_EQ(session.image.peek(s.site3, 6), kOwn3);
    // Exactly three writes, the first to site 1; the zero location is not written back.
    ASSERT_EQ(session.image.writes().size(), 3U);
    EXPECT_EQ(session.image.writes()[0].address, s.site1);
    EXPECT_FALSE(maintenance.isCarFrozen());
}

// Each instance is named by the release code.
INSTANTIATE_TEST_SUITE_P(Releases, FreezeCar, ::testing::ValuesIn(builtInReleases().releases()),
                         [](const auto& info) { return info.param.code; });

// Two different fingerprints, so code learned for one is kept apart from code learned for the
// other.
constexpr ImageFingerprint kGameBuild = {0x4F2A1B00, 0x00466000};
constexpr ImageFingerprint kStandInBuild = {0x66A1B2C3, 0x00470000};
// A stand-in of the same release with code of its own at the sites.
const Bytes kStandIn1 = {0xD9, 0x9E, 0x80, 0x00, 0x00, 0x00};
// Each is six bytes, like the game's own code at the same sites.
const Bytes kStandIn2 = {0xD9, 0x9E, 0x84, 0x00, 0x00, 0x00};
const Bytes kStandIn3 = {0x89, 0x86, 0x88, 0x00, 0x00, 0x00};

// Overwrites the three sites with the given bytes.
void pokeSites(FakeSession& session, const Bytes& site1, const Bytes& site2, const Bytes& site3) {
    const FreezeSites s = sitesOf(session);
    session.image.poke(s.site1, site1);
    session.image.poke(s.site2, site2);
    session.image.poke(s.site3, site3);
}

// Packs three site byte runs into the FreezeSiteBytes form that ownBytes returns; no input may be
// longer than its array.
FreezeSiteBytes siteBytes(const Bytes& site1, const Bytes& site2, const Bytes& site3) {
    FreezeSiteBytes out{};
    std::copy(site1.begin(), site1.end(), out[0].begin());
    std::copy(site2.begin(), site2.end(), out[1].begin());
    std::copy(site3.begin(), site3.end(), out[2].begin());
    return out;
}

// One Gearwick run (or several, through the kept file) meeting game processes one after another in the
// session's place.
class FreezeCarKept : public ::testing::Test {
protected:
    // The folder name joins the random seed and the test's name, so concurrent tests do not share
    // a file; it is removed before the first game starts and again in the destructor.
    FreezeCarKept() {
        folder = std::filesystem::temp_directory_path() /
                 ("gw-freeze-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        startGame(kGameBuild);
    }
    ~FreezeCarKept() override { std::filesystem::remove_all(folder); }

    // A new game process with the game's own code at the sites; no build: its image header cannot be read.
    void startGame(std::optional<ImageFingerprint> build) {
        // Replacing the image drops every mapping, poke and write of the previous process.
        session.image = MemoryImage{};
        testing::layOutCars(session);
        testing::layOutSites(session);
        // Without a build the header is never mapped, so the process's build cannot be told.
        if (build) testing::layOutImageHeader(session, *build);
        pokeOwnCode(session);
        // Each new process gets a new attachment id; the constructor's first call makes it 1.
        ++attachment;
    }
    // A process of the same release, with build kStandInBuild and the bytes kStandIn1 to kStandIn3
    // at its sites.
    void startStandIn() {
        startGame(kStandInBuild);
        pokeSites(session, kStandIn1, kStandIn2, kStandIn3);
    }
    std::filesystem::path file() const { return folder / kFreezeCarCodeFileName; }
    // A false result from readWholeFile is taken as a successful read.
    std::string fileText() const {
        FileContent content;
        EXPECT_FALSE(readWholeFile(file(), content));
        return content.bytes;
    }
    std::vector<Bytes> sites() const {
        const FreezeSites s = sitesOf(session);
        return {session.image.peek(s.site1, 6), session.image.peek(s.site2, 6), session.image.peek(s.site3, 6)};
    }
    // The user clears the box of a car that stays frozen: nothing written, the box still checked, and
    // one warning that says so.
    void expectUnfreezeRefused(const std::string& why) {
        const std::vector<Bytes> before = sites();
        session.image.clearWrites();
        prompter.clear();
        fields.cFreezeCar.setChecked(false);
        EXPECT_TRUE(session.image.writes().empty()) << why;
        EXPECT_EQ(sites(), before) << why;
        EXPECT_TRUE(fields.cFreezeCar.checked()) << why;
        // The refusal must not leave the syncing flag set.
        EXPECT_FALSE(syncing.active) << why;
        ASSERT_EQ(prompter.messages().size(), 1U) << why;
        EXPECT_EQ(prompter.messages()[0].messageKind, MessageKind::Warning) << why;
        EXPECT_NE(prompter.messages()[0].text.find("The car stays frozen"), std::string::npos) << why;
    }

    // Release 7B, matching the "7B" given to ownBytes and the "0.7B" looked for in warnings.
    FakeSession session{builtInRelease("7B")};
    TweakFields fields;
    SyncingFromGame syncing;
    RecordingMessenger messages;
    RecordingPrompter prompter;
    // Starts at 0 so that the constructor's startGame makes the first process 1.
    std::uint64_t attachment = 0;
    AttachmentIdSource attachmentId = [this] { return attachment; };
    std::filesystem::path folder;
};

TEST_F(FreezeCarKept, UnfreezingWorksAfterARestartOfTheProgram) {
    {
        // The first program freezes the car, learning the code into the file, and is destroyed at
        // the end of the block.
        FreezeCarCode code(file());
        CarMaintenance first(session, fields, syncing, messages, prompter, code, attachmentId);
        first.setCarFrozen(true);
    }
    FreezeCarCode code(file());
    // A second program, reading the same file, finds the car frozen and can restore kOwn2 without
    // asking the user.
    CarMaintenance second(session, fields, syncing, messages, prompter, code, attachmentId);
    ASSERT_TRUE(second.isCarFrozen());
    second.setCarFrozen(false);
    EXPECT_EQ(session.image.peek(*session.map().FreezeCarSite2, 6), kOwn2);
    EXPECT_TRUE(prompter.calls().empty());
}

TEST_F(FreezeCarKept, CodeOfAnotherBuildIsNeverWritten) {
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "after a restart of Gearwick" : "in the same run");
        // Each pass begins with no kept file.
        std::filesystem::remove_all(folder);
        auto code = std::make_unique<FreezeCarCode>(file());
        auto maintenance =
            std::make_unique<CarMaintenance>(session, fields, syncing, messages, prompter, *code, attachmentId);
        startStandIn();
        fields.cFreezeCar.setChecked(true);
        // Freezing and unfreezing the kStandInBuild process keeps its code in the file and puts it
        // back.
        fields.cFreezeCar.setChecked(false);
        ASSERT_EQ(sites(), (std::vector<Bytes>{kStandIn1, kStandIn2, kStandIn3}));

        startGame(kGameBuild);
        // A kGameBuild process whose sites already hold no-ops: only kStandInBuild's code is
        // known, so there is nothing to restore.
        pokeSites(session, kNops, kNops, kNops);  // frozen by an earlier run
        if (restart) {
            // After a restart, the code is read back from the file instead.
            maintenance.reset();
            code = std::make_unique<FreezeCarCode>(file());
            maintenance =
                std::make_unique<CarMaintenance>(session, fields, syncing, messages, prompter, *code, attachmentId);
        }
        // Mirroring sees the no-ops and checks the box.
        maintenance->mirrorFreezeCar();
        ASSERT_TRUE(fields.cFreezeCar.checked());
        expectUnfreezeRefused("the stand-in's code");
        ASSERT_FALSE(HasFatalFailure());
        // The warning names the release as 0.7B.
        EXPECT_NE(prompter.messages()[0].text.find("0.7B"), std::string::npos);

        // Freezing it again learns nothing from the patch.
        maintenance->setCarFrozen(true);
        expectUnfreezeRefused("frozen twice");
        // The box is cleared after the CarMaintenance is gone, so no unfreeze is attempted.
        maintenance.reset();
        fields.cFreezeCar.setChecked(false);
    }
}

TEST_F(FreezeCarKept, NoOpBytesAreNeverLearned) {
    // kOwn1 with its first byte replaced by the byte of kNops.
    const Bytes nopFirst = {0x90, 0x46, 0x08, 0xD8, 0x4E, 0x10};
    const std::vector<std::pair<std::string, std::vector<Bytes>>> cases = {
        {"all three sites frozen", {kNops, kNops, kNops}},
        {"only the last site frozen", {kOwn1, kOwn2, kNops}},
        {"a no-op where the first site starts", {nopFirst, kOwn2, kOwn3}},
    };
    for (const auto& [name, frozen] : cases) {
        std::filesystem::remove_all(folder);
        startGame(kGameBuild);
        pokeSites(session, frozen[0], frozen[1], frozen[2]);
        FreezeCarCode code(file());
        CarMaintenance maintenance(session, fields, syncing, messages, prompter, code, attachmentId);
        // Freezing still puts no-ops at all three sites, but none of the bytes found there is
        // learned.
        fields.cFreezeCar.setChecked(true);
        EXPECT_EQ(sites(), (std::vector<Bytes>{kNops, kNops, kNops})) << name;
        // No file is created, and ownBytes has nothing for this build.
        EXPECT_FALSE(std::filesystem::exists(file())) << name;
        EXPECT_FALSE(code.ownBytes("7B", kGameBuild)) << name;
        expectUnfreezeRefused(name);
        {
            // Under the syncing scope the box is cleared without acting, ready for the next case.
            SyncingFromGameScope mirror(syncing);
            fields.cFreezeCar.setChecked(false);
        }
    }
}

TEST_F(FreezeCarKept, WithoutABuildOnlyCodeFromThisVeryProcessIsWritten) {
    FreezeCarCode code(file());
    {
        // The game's code of this build is kept ...
        CarMaintenance maintenance(session, fields, syncing, messages, prompter, code, attachmentId);
        // Freezing and unfreezing learns kOwn1 to kOwn3 for kGameBuild into the file.
        maintenance.setCarFrozen(true);
        maintenance.setCarFrozen(false);
    }
    ASSERT_TRUE(code.ownBytes("7B", kGameBuild));

    // ... but a process whose build cannot be read learns nothing into the file and gets nothing from it.
    startGame(std::nullopt);
    CarMaintenance maintenance(session, fields, syncing, messages, prompter, code, attachmentId);
    // The file's text before the freeze, to prove the freeze adds nothing to it.
    const std::string kept = fileText();
    fields.cFreezeCar.setChecked(true);
    EXPECT_EQ(fileText(), kept);
    fields.cFreezeCar.setChecked(false);  // learned from this process in this attachment: fine
    EXPECT_EQ(sites(), (std::vector<Bytes>{kOwn1, kOwn2, kOwn3}));
    EXPECT_FALSE(fields.cFreezeCar.checked());

    // A further header-less process found frozen: the code learned in the previous process may not
    // be used here.
    startGame(std::nullopt);
    pokeSites(session, kNops, kNops, kNops);
    maintenance.mirrorFreezeCar();
    expectUnfreezeRefused("no build, frozen by an earlier run");

    // Nor is code kept for a process that cannot be told from others.
    CarMaintenance anonymous(session, fields, syncing, messages, prompter, code);
    startGame(std::nullopt);
    anonymous.mirrorFreezeCar();
    fields.cFreezeCar.setChecked(true);
    // Freezing it learns nothing, so clearing the box is refused.
    expectUnfreezeRefused("no build, no attachment");
}

TEST_F(FreezeCarKept, TheFileKeepsEachBuildAndIgnoresLinesWithoutOne) {
    std::filesystem::create_directories(folder);
    {
        // An older file: the release and the bytes, but no build.
        std::ofstream old(file());
        // A line with the release and the bytes but no stamp or size.
        old << "7B D9 46 08 D8 4E 10 89 86 A0 00 00 00 C7 05 10 20 30 40\n";
    }
    FreezeCarCode code(file());
    CarMaintenance maintenance(session, fields, syncing, messages, prompter, code, attachmentId);
    pokeSites(session, kNops, kNops, kNops);
    // The line without a build is not taken, so the no-ops cannot be undone.
    maintenance.mirrorFreezeCar();
    expectUnfreezeRefused("an entry without a build");

    // The process of kStandInBuild first, then one of kGameBuild; freezing each learns its code
    // into the same file.
    for (const bool standIn : {true, false}) {
        if (standIn) startStandIn();
        else startGame(kGameBuild);
        maintenance.mirrorFreezeCar();
        fields.cFreezeCar.setChecked(true);
    }

    // A fresh reader of the file finds both builds, each with its own bytes, and nothing under
    // release 7D.
    FreezeCarCode reread(file());
    EXPECT_EQ(reread.ownBytes("7B", kStandInBuild), siteBytes(kStandIn1, kStandIn2, kStandIn3));
    EXPECT_EQ(reread.ownBytes("7B", kGameBuild), siteBytes(kOwn1, kOwn2, kOwn3));
    EXPECT_FALSE(reread.ownBytes("7D", kGameBuild));
}

TEST_F(FreezeCarKept, AnEditedFileNeverPutsFillerOrNoOpsIntoTheCodeAndSaysWhy) {
    const std::string head = "# kept code\n# edited by hand\n7B stamp=4F2A1B00 size=00466000 ";
    const struct {
        std::string name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"CC filler at site 2", "D9 46 08 D8 4E 10 CC CC CC CC CC CC C7 05 10 20 30 40",
         "site 2 reads CC CC CC CC CC CC, which is filler or the freeze's own no-ops, not the game's code"},
        {"an int3 where site 3 starts", "D9 46 08 D8 4E 10 89 86 A0 00 00 00 CC 05 10 20 30 40",
         "site 3 reads CC 05 10 20 30 40, which is filler or the freeze's own no-ops, not the game's code"},
        {"one byte short", "D9 46 08 D8 4E 10 89 86 A0 00 00 00 C7 05 10 20 30",
         "it holds 17 bytes, not the 18 of the three sites"},
        {"a site of one byte over and over", "D9 46 08 D8 4E 10 00 00 00 00 00 00 C7 05 10 20 30 40",
         "site 2 reads 00 00 00 00 00 00, which is filler or the freeze's own no-ops, not the game's code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(folder);
        // Truncating leaves only this case's entry in the file.
        std::ofstream(file(), std::ios::trunc) << head << c.bytes << "\n";
        startGame(kGameBuild);
        pokeSites(session, kNops, kNops, kNops);  // frozen by an earlier run
        FreezeCarCode code(file());
        // The refused line is already left out when the file is read.
        EXPECT_FALSE(code.ownBytes("7B", kGameBuild));
        CarMaintenance maintenance(session, fields, syncing, messages, prompter, code, attachmentId);
        maintenance.mirrorFreezeCar();
        expectUnfreezeRefused(c.name);
        ASSERT_FALSE(HasFatalFailure());
        // The warning gives the file's path, the line, and the case's reason in full.
        EXPECT_NE(prompter.messages()[0].text.find("The kept code was not taken: line 3 of \"" + file().string() +
                                                   "\" is refused: " + c.reason + "."),
                  std::string::npos)
            << prompter.messages()[0].text;
        // Clears the box without an unfreeze before the next case.
        SyncingFromGameScope mirror(syncing);
        fields.cFreezeCar.setChecked(false);
    }
}

TEST_F(FreezeCarKept, AFileThatCannotBeWrittenIsReported) {
    std::filesystem::create_directories(folder);
    // A plain file where the folder should be, so the code file cannot be created.
    std::ofstream(folder / "not-a-folder") << "x";
    FreezeCarCode code(folder / "not-a-folder" / kFreezeCarCodeFileName);
    CarMaintenance maintenance(session, fields, syncing, messages, prompter, code, attachmentId);
    fields.cFreezeCar.setChecked(true);
    // The freeze still happens; one message says the code could not be kept.
    EXPECT_TRUE(maintenance.isCarFrozen());
    ASSERT_EQ(prompter.messages().size(), 1U);
    EXPECT_NE(prompter.messages()[0].text.find("could not keep"), std::string::npos);
    // This run still knows the code.
    fields.cFreezeCar.setChecked(false);
    // Unfreezing uses the code learned in this run and adds no message.
    EXPECT_EQ(sites(), (std::vector<Bytes>{kOwn1, kOwn2, kOwn3}));
    EXPECT_EQ(prompter.messages().size(), 1U);
}

TEST_F(FreezeCarKept, UnknownOwnCodeWritesNothingAndSaysSo) {
    FreezeCarCode code(file());
    {
        // Code seen on another release is not this release's code.
        FakeSession other(builtInRelease("7D"));
        testing::layOutCars(other);
        testing::layOutSites(other);
        testing::layOutImageHeader(other, kGameBuild);
        pokeOwnCode(other);
        CarMaintenance onOther(other, fields, syncing, messages, prompter, code);
        onOther.setCarFrozen(true);
    }
    pokeSites(session, kNops, kNops, kNops);  // frozen by an earlier run
    // A 7B process found frozen; the second freeze sees only no-ops and learns nothing.
    CarMaintenance maintenance(session, fields, syncing, messages, prompter, code);
    maintenance.setCarFrozen(true);
    session.image.clearWrites();
    maintenance.setCarFrozen(false);
    // With no code known for 7B, nothing is written and one warning names 0.7B.
    EXPECT_TRUE(session.image.writes().empty());
    ASSERT_EQ(prompter.messages().size(), 1U);
    EXPECT_EQ(prompter.messages()[0].messageKind, MessageKind::Warning);
    EXPECT_NE(prompter.messages()[0].text.find("0.7B"), std::string::npos);
}

TEST_F(FreezeCarKept, BoxActsOnlyOnTrackOrInGarageAndNotWhileMirroring) {
    // A FreezeCarCode without a file.
    FreezeCarCode code;
    CarMaintenance maintenance(session, fields, syncing, messages, prompter, code);
    // Neither on track nor in the garage, checking the box writes nothing.
    session.setOnTrack(false);
    session.image.clearWrites();
    fields.cFreezeCar.setChecked(true);
    EXPECT_TRUE(session.image.writes().empty());
    fields.cFreezeCar.setChecked(false);

    session.setInGarage(true);
    // No-ops at site 1 only.
    session.image.poke(*session.map().FreezeCarSite1, kNops);
    // In the garage, mirroring checks the box, writes nothing and leaves syncing inactive.
    maintenance.mirrorFreezeCar();
    EXPECT_TRUE(fields.cFreezeCar.checked());
    EXPECT_FALSE(syncing.active);
    EXPECT_TRUE(session.image.writes().empty());
}

}  // namespace
}  // namespace gw
