#include "hotkeys/hotkey_dispatch.h"

#include "platform/fake/fake_global_hotkeys.h"
#include "platform/fake/recording_prompter.h"
#include "tweaks/car_maintenance.h"
#include "tweaks/car_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gw {
namespace {

using testing::FakeSession;

class Recorder : public GameMessenger, public MaintenanceActions {
public:
    void showGameMessage(std::string_view text) override { log.push_back("message " + std::string(text)); }
    void repairClutch() override { log.emplace_back("clutch"); }
    void repairStrutBars() override { log.emplace_back("struts"); }
    void repairDampers() override { log.emplace_back("dampers"); }
    void changeTyreTemperature(float delta) override { log.push_back("tyres " + std::to_string(static_cast<int>(delta))); }
    std::vector<std::string> log;
};

class Hotkeys : public ::testing::Test {
protected:
    Hotkeys() {
        testing::layOutCars(session);
        fields.cFreezeTyres.setClickAction([this](CheckField& box) {
            recorder.log.push_back(box.checked() ? "freeze on" : "freeze off");
        });
    }
    int idOf(HotkeyModifier modifier, KeypadKey key) const {
        for (std::size_t i = 0; i < kHotkeys.size(); ++i) {
            if (kHotkeys[i].modifier == modifier && kHotkeys[i].key == key) return dispatcher.ids()[i];
        }
        return -1;
    }

    FakeSession session{Release::R7D};
    TweakFields fields;
    Recorder recorder;
    TeleportSlots teleport{session, recorder};
    HotkeyDispatcher dispatcher{session, recorder, recorder, fields.cFreezeTyres, teleport};
};

TEST_F(Hotkeys, EachKeyRunsItsActionWithItsMessage) {
    struct Case {
        HotkeyModifier modifier;
        KeypadKey key;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {HotkeyModifier::NoModifier, KeypadKey::Add, {"tyres 1000", "message Warming tyres..."}},
        {HotkeyModifier::NoModifier, KeypadKey::Subtract, {"tyres -1000", "message Cooling tyres..."}},
        {HotkeyModifier::NoModifier, KeypadKey::Multiply, {"freeze on"}},
        {HotkeyModifier::NoModifier, KeypadKey::Multiply, {"freeze off"}},
        {HotkeyModifier::NoModifier, KeypadKey::Decimal,
         {"clutch", "struts", "dampers", "message Repaired clutch, struts and dampers."}},
        {HotkeyModifier::Alt, KeypadKey::Digit5, {"message Saved position 5"}},
        {HotkeyModifier::Control, KeypadKey::Digit5, {"message Loaded position 5"}},
        {HotkeyModifier::Control, KeypadKey::Digit7, {}},  // slot 7 was never saved
    };
    for (const Case& c : cases) {
        recorder.log.clear();
        dispatcher.onHotkey(idOf(c.modifier, c.key));
        EXPECT_EQ(recorder.log, c.log) << hotkeyKeyName(c.key);
    }
    EXPECT_TRUE(teleport.lit(5));
    EXPECT_FALSE(teleport.lit(7));
}

TEST_F(Hotkeys, NothingButTheRefusalOffTrack) {
    session.setOnTrack(false);
    for (int id : dispatcher.ids()) {
        recorder.log.clear();
        dispatcher.onHotkey(id);
        EXPECT_EQ(recorder.log, (std::vector<std::string>{"message Use only on track."}));
    }
    EXPECT_TRUE(session.image.writes().empty());
    EXPECT_FALSE(fields.cFreezeTyres.checked());
}

TEST_F(Hotkeys, UnknownIdIsIgnoredAndSharedIdsMatchInDispatchOrder) {
    dispatcher.onHotkey(999);
    EXPECT_TRUE(recorder.log.empty());

    // A system that handed every key the same id: the first action in dispatch order wins.
    std::array<int, kHotkeyCount> same{};
    same.fill(7);
    dispatcher.setIds(same);
    dispatcher.onHotkey(7);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"tyres 1000", "message Warming tyres..."}));

    // Without the tyre keys, the saves come before the loads.
    std::array<int, kHotkeyCount> slotsOnly{};
    for (std::size_t i = 0; i < kHotkeyCount; ++i) slotsOnly[i] = kHotkeys[i].slot == 2 ? 7 : 100 + static_cast<int>(i);
    dispatcher.setIds(slotsOnly);
    recorder.log.clear();
    dispatcher.onHotkey(7);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"message Saved position 2"}));
}

TEST_F(Hotkeys, RegistersTheTableAndTellsWhichKeysFailed) {
    FakeGlobalHotkeys system;
    system.refuse = {idOf(HotkeyModifier::Control, KeypadKey::Digit5), idOf(HotkeyModifier::NoModifier, KeypadKey::Add)};
    const std::string problem = dispatcher.registerGlobalHotkeys(system);
    EXPECT_EQ(problem, "Hotkeys held by another program, not available here: Ctrl+Num 5, Num +.");
    ASSERT_EQ(system.registered.size(), 20U);
    EXPECT_EQ(system.registered.front().modifier, HotkeyModifier::Control);
    EXPECT_EQ(system.registered.front().key, KeypadKey::Digit1);
    EXPECT_EQ(system.registered.back().key, KeypadKey::Decimal);

    system.press(HotkeyModifier::Alt, KeypadKey::Digit3);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"message Saved position 3"}));
    recorder.log.clear();
    system.press(HotkeyModifier::NoModifier, KeypadKey::Add);  // held elsewhere: never arrives
    EXPECT_TRUE(recorder.log.empty());

    dispatcher.releaseGlobalHotkeys(system);
    EXPECT_TRUE(system.registered.empty());

    FakeGlobalHotkeys none;
    none.unavailable = "Global hotkeys are off: no X display could be opened.";
    EXPECT_EQ(dispatcher.registerGlobalHotkeys(none), none.unavailable);
    EXPECT_TRUE(dispatcher.registerGlobalHotkeys(*std::make_unique<FakeGlobalHotkeys>()).empty());
}

TEST_F(Hotkeys, MultiplyTwiceFreezesAndFreesTheTyresWithTheirMessages) {
    RecordingPrompter prompter;
    SyncingFromGame syncing;
    FreezeCarCode code;
    CarMaintenance maintenance(session, fields, syncing, recorder, prompter, code);
    HotkeyDispatcher real(session, recorder, maintenance, fields.cFreezeTyres, teleport);
    const int multiply = idOf(HotkeyModifier::NoModifier, KeypadKey::Multiply);
    real.onHotkey(multiply);
    real.onHotkey(multiply);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"message Tyre temp frozen!", "message Tyre temp normal."}));
}

}  // namespace
}  // namespace gw
