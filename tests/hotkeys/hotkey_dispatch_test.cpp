/*
 * Tests HotkeyDispatcher. Each keypad hotkey id maps through the kHotkeys table to an action on
 * the maintenance actions, the freeze-tyres box or the teleport slots. Recorder logs the game
 * messages and actions in call order, and off track a key gives only a refusal. Registering with a
 * fake global hotkey system reports the keys it refuses, grouped by reason in table order. Keys
 * without a modifier can be paused and given back, and a key lost on resuming is reported.
 */
#include "hotkeys/hotkey_dispatch.h"

#include "platform/fake/fake_global_hotkeys.h"
#include "platform/fake/recording_prompter.h"
#include "tweaks/car_maintenance.h"
#include "support/game_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gw {
namespace {

using testing::FakeSession;

// Logs each messenger and maintenance call as text in call order, so tests can compare a whole
// sequence. The tyre delta is cut to an integer.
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
        // The box's click action logs its new state, so the tests see toggles made by hotkeys.
        fields.cFreezeTyres.setClickAction([this](CheckField& box) {
            recorder.log.push_back(box.checked() ? "freeze on" : "freeze off");
        });
    }
    // Finds the table row for the key and returns the id the dispatcher holds for that row, or -1
    // if there is none.
    int idOf(HotkeyModifier modifier, KeypadKey key) const {
        for (std::size_t i = 0; i < kHotkeys.size(); ++i) {
            if (kHotkeys[i].modifier == modifier && kHotkeys[i].key == key) return dispatcher.ids()[i];
        }
        return -1;
    }

    FakeSession session{builtInRelease("7D")};
    TweakFields fields;
    Recorder recorder;
    TeleportSlots teleport{session, recorder};
    // The teleport slots and the dispatcher are declared after the session, fields and recorder
    // they take by reference.
    HotkeyDispatcher dispatcher{session, recorder, recorder, fields.cFreezeTyres, teleport};
};

TEST_F(Hotkeys, EachKeyRunsItsActionWithItsMessage) {
    struct Case {
        HotkeyModifier modifier;
        KeypadKey key;
        std::vector<std::string> log;
    };
    // Cases run in order on shared state. The second Multiply frees the box the first one froze,
    // and Ctrl+5 loads the slot Alt+5 has just saved.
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
    // This covers every id in the table, the slot keys included.
    for (int id : dispatcher.ids()) {
        recorder.log.clear();
        dispatcher.onHotkey(id);
        EXPECT_EQ(recorder.log, (std::vector<std::string>{"message Use only on track."}));
    }
    // Nothing is written to the game image and the box stays clear.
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
    // Only one action runs: the first matching row, which is the warm-tyres key.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"tyres 1000", "message Warming tyres..."}));

    // Without the tyre keys, the saves come before the loads.
    std::array<int, kHotkeyCount> slotsOnly{};
    // The rows for slot 2 share id 7, and every other row gets its own id from 100 up.
    for (std::size_t i = 0; i < kHotkeyCount; ++i) slotsOnly[i] = kHotkeys[i].slot == 2 ? 7 : 100 + static_cast<int>(i);
    dispatcher.setIds(slotsOnly);
    recorder.log.clear();
    dispatcher.onHotkey(7);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"message Saved position 2"}));
}

TEST_F(Hotkeys, RegistersTheTableAndTellsWhichKeysFailed) {
    FakeGlobalHotkeys system;
    system.refuse = {idOf(HotkeyModifier::Alt, KeypadKey::Digit5), idOf(HotkeyModifier::NoModifier, KeypadKey::Add)};
    const std::string problem = dispatcher.registerGlobalHotkeys(system);
    // The refused keys are named in table order, so Alt+Num 5 comes before Num +.
    EXPECT_EQ(problem, "Hotkeys not available: Alt+Num 5, Num + (held by another program).");
    EXPECT_EQ(dispatcher.unavailableText(), problem);
    // 20 of the 22 keys are registered, in table order from Ctrl+Num 1 to Num .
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
    // Releasing unregisters every key and clears the report.
    EXPECT_TRUE(system.registered.empty());
    EXPECT_EQ(dispatcher.unavailableText(), "");

    FakeGlobalHotkeys none;
    // A system-wide reason replaces the list of keys.
    none.unavailable = "no X display could be opened";
    EXPECT_EQ(dispatcher.registerGlobalHotkeys(none), "Hotkeys not available: no X display could be opened.");
    EXPECT_EQ(dispatcher.unavailableText(), "Hotkeys not available: no X display could be opened.");
    FakeGlobalHotkeys all;
    EXPECT_EQ(dispatcher.registerGlobalHotkeys(all), "");
    EXPECT_EQ(dispatcher.unavailableText(), "");
    dispatcher.releaseGlobalHotkeys(all);
}

TEST(HotkeysUnavailableText, NamesTheKeysAsTheyReadGroupedByReason) {
    std::array<int, kHotkeyCount> ids{};
    // Giving ids 1 to 22 in table order makes the expected texts easy to read off.
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<int>(i) + 1;
    const auto held = [](std::vector<int> failed, std::vector<int> absent = {}) {
        HotkeyRegistration registration;
        for (int id : failed) registration.failed.push_back({id, HotkeyProblem::HeldElsewhere});
        for (int id : absent) registration.failed.push_back({id, HotkeyProblem::NotOnKeyboard});
        return registration;
    };
    struct Case {
        HotkeyRegistration registration;
        std::string text;
    };
    // Within a reason, three or more neighbouring keys of one modifier collapse into a range with
    // "to", while two are listed singly. Keys appear in table order whatever order they failed in,
    // so 21 before 19 still reads Num +, Num *. Reasons are joined by "; ".
    const std::vector<Case> cases = {
        {held({}), ""},
        {held({22}), "Hotkeys not available: Num . (held by another program)."},
        // ids 1 to 9 are Ctrl+Num 1 to 9, 10 to 18 Alt+Num 1 to 9, then +, -, *, .
        {held({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15}),
         "Hotkeys not available: Ctrl+Num 1 to 9, Alt+Num 1, Alt+Num 2, Alt+Num 4 to 6 (held by another program)."},
        {held({21, 19}, {22}),
         "Hotkeys not available: Num +, Num * (held by another program); Num . (not on this keyboard)."},
    };
    for (const Case& c : cases) EXPECT_EQ(hotkeysUnavailableText(c.registration, ids), c.text);
}

TEST_F(Hotkeys, PausedSingleKeysDoNotFireAndAKeyLostOnResumingIsReported) {
    FakeGlobalHotkeys system;
    ASSERT_EQ(dispatcher.registerGlobalHotkeys(system), "");
    // Pausing stops keys without a modifier from firing, while Ctrl and Alt keys still work.
    system.pauseSingleKeys(true);
    for (KeypadKey key : {KeypadKey::Add, KeypadKey::Subtract, KeypadKey::Multiply, KeypadKey::Decimal}) {
        system.press(HotkeyModifier::NoModifier, key);
    }
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_FALSE(fields.cFreezeTyres.checked());
    system.press(HotkeyModifier::Alt, KeypadKey::Digit5);
    system.press(HotkeyModifier::Control, KeypadKey::Digit5);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"message Saved position 5", "message Loaded position 5"}));

    // Another program took keypad Add while it was given back.
    system.refuse = {idOf(HotkeyModifier::NoModifier, KeypadKey::Add)};
    // A refusal made while paused is not reported until the keys are registered again on resuming.
    EXPECT_EQ(dispatcher.unavailableText(), "");
    system.pauseSingleKeys(false);
    EXPECT_EQ(dispatcher.unavailableText(), "Hotkeys not available: Num + (held by another program).");
    recorder.log.clear();
    system.press(HotkeyModifier::NoModifier, KeypadKey::Subtract);
    // The other single keys come back and work.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"tyres -1000", "message Cooling tyres..."}));
}

TEST_F(Hotkeys, MultiplyTwiceFreezesAndFreesTheTyresWithTheirMessages) {
    RecordingPrompter prompter;
    SyncingFromGame syncing;
    FreezeCarCode code;
    CarMaintenance maintenance(session, fields, syncing, recorder, prompter, code);
    // Uses CarMaintenance for the maintenance actions, with game messages still going to the
    // recorder.
    HotkeyDispatcher real(session, recorder, maintenance, fields.cFreezeTyres, teleport);
    const int multiply = idOf(HotkeyModifier::NoModifier, KeypadKey::Multiply);
    real.onHotkey(multiply);
    real.onHotkey(multiply);
    // Only the two game messages appear, with none of the fixture's "freeze on" or "freeze off"
    // lines.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"message Tyre temp frozen!", "message Tyre temp normal."}));
}

}  // namespace
}  // namespace gw
