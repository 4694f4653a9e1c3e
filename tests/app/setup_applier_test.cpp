// The applier of `gearwick-cli watch` and "Apply on start..." over a scripted game: a version text that
// flickers is the same game, and a car the game's pointers lead astray to gets nothing written.
#include "app/application.h"
#include "app/setup_applier.h"
#include "files/temp_folder.h"
#include "game/locations.h"
#include "platform/clock.h"
#include "platform/fake/fake_process_list.h"
#include "platform/fake/recording_prompter.h"
#include "support/fake_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gw {
namespace {

constexpr ProcessId kGamePid = 42;
// Writable memory of the game that holds no car: what a car list of garbage points into.
constexpr GameAddress kNoCar = 0x30000000;

class ApplierTest : public ::testing::Test {
protected:
    ApplierTest() {
        auto list = std::make_unique<FakeProcessList>();
        processes = list.get();
        model = std::make_unique<Application>(std::move(list), prompter, scheduler,
                                              QuickSaveFolders{folder.path(), folder.path()},
                                              std::make_unique<NoGameWindows>());
        applier = std::make_unique<SetupApplier>(*model, [this](const ApplierReport& report) {
            reports.push_back(report.text);
        });
        auto& game = processes->start(kGamePid, "lfs.exe");
        image = game.memory.get();
        testing::layOutFakeGame(*image, builtInRelease("7D"));
        image->map(kNoCar, 0x4000);
    }

    void tick() {
        model->supervisorTick();
        applier->tick();
    }
    bool said(const std::string& part) const {
        return std::any_of(reports.begin(), reports.end(),
                           [&](const std::string& text) { return text.find(part) != std::string::npos; });
    }
    std::size_t timesSaid(const std::string& part) const {
        return static_cast<std::size_t>(std::count_if(reports.begin(), reports.end(), [&](const std::string& text) {
            return text.find(part) != std::string::npos;
        }));
    }
    // Every slot of the car list leads to `car`, or to its own car again.
    void carListLeadsTo(std::optional<GameAddress> car) {
        const MemoryMap map = memoryMapFor(builtInRelease("7D"));
        for (int slot = 0; slot < 32; ++slot)
            image->pokeU32(testing::kFakeCarList + *map.CarListStart + 4 * static_cast<GameAddress>(slot),
                           car.value_or(testing::fakeCarAddress(slot)));
    }

    test::TempFolder folder;
    RecordingPrompter prompter;
    ManualClock scheduler;
    FakeProcessList* processes = nullptr;
    std::unique_ptr<Application> model;
    std::unique_ptr<SetupApplier> applier;
    std::vector<std::string> reports;
    MemoryImage* image = nullptr;
};

TEST_F(ApplierTest, AVersionTextThatFlickersIsStillTheSameGame) {
    const Release release = builtInRelease("7D");
    applier->setPatches({{"abs", true}});
    tick();
    ASSERT_TRUE(said("switched abs on.")) << ::testing::PrintToString(reports);
    for (const std::string flicker : {"0.6R", "\x01\x02\x03\x04"}) {
        image->pokeText(release.probeAddress, flicker);
        tick();
        image->pokeText(release.probeAddress, release.probeText);
        tick();
    }
    EXPECT_FALSE(said("LFS has ended")) << ::testing::PrintToString(reports);
    EXPECT_EQ(timesSaid("found LFS 7D running."), 1u) << ::testing::PrintToString(reports);
    EXPECT_EQ(timesSaid("switched abs on."), 1u) << ::testing::PrintToString(reports);

    // A game that has really ended is one, though.
    processes->end(kGamePid);
    tick();
    EXPECT_TRUE(said("LFS has ended; waiting for it to start again."));
}

TEST_F(ApplierTest, NothingIsWrittenIntoAnObjectThatIsNoCarAndTheApplierSaysSo) {
    carListLeadsTo(kNoCar);  // a car list of garbage: no plate matches, and slot 0 leads to zeros
    applier->setPatches({{"abs", true}, {"tc", true}});
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(image->peek(kNoCar, 0x4000), std::vector<std::uint8_t>(0x4000, 0)) << "nothing written there";
    EXPECT_TRUE(said("switched abs on, but wrote nothing: 0x30000000 is no car of the game: its turbo flag reads "
                     "0x00, not 12 or 13."))
        << ::testing::PrintToString(reports);
    EXPECT_EQ(timesSaid("wrote nothing into the car on a tick"), 1u) << ::testing::PrintToString(reports);

    // The window's Write names the refusal too.
    model->run(UiAction::WriteEngine);
    EXPECT_EQ(model->status().note, "Could not write the engine to LFS: 0x30000000 is no car of the game: its turbo "
                                    "flag reads 0x00, not 12 or 13.");
    EXPECT_EQ(image->peek(kNoCar, 0x4000), std::vector<std::uint8_t>(0x4000, 0));

    // Once the slot leads to the car again, the ticks keep ABS and traction control in it, and each
    // change they make is an entry of the journal.
    carListLeadsTo(std::nullopt);
    tick();
    const MemoryMap map = memoryMapFor(builtInRelease("7D"));
    EXPECT_EQ(image->peekByte(testing::fakeCarAddress(3) + *map.AbsFlagOffset), 1);
    EXPECT_EQ(image->peekByte(testing::fakeCarAddress(3) + *map.TcFlagOffset), 7);
    std::vector<std::string> actions;
    for (const JournalEntry& entry : model->journal().entries()) actions.push_back(entry.action);
    EXPECT_NE(std::find(actions.begin(), actions.end(), "ABS kept on"), actions.end()) << ::testing::PrintToString(actions);
    EXPECT_NE(std::find(actions.begin(), actions.end(), "Traction control kept on"), actions.end());
}

}  // namespace
}  // namespace gw
