// Click and select actions and change observers: what the window and the value files rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fields/check_field.h"
#include "fields/choice_field.h"
#include "fields/colour_field.h"
#include "fields/float_field.h"

namespace gw {
namespace {

// setChecked(false) matches the start state and the second setChecked(true) repeats the first, so
// neither fires the action. Only the two real flips are recorded, true and then false from toggle.
TEST(CheckField, SettingFromCodeRunsTheClickActionOnlyOnAChange) {
    CheckField box("cGravity");
    std::vector<bool> clicks;
    // The action receives the box itself and reads its state at call time, so each entry shows the
    // state after that change.
    box.setClickAction([&](CheckField& b) { clicks.push_back(b.checked()); });

    box.setChecked(false);
    EXPECT_TRUE(clicks.empty());
    box.setChecked(true);
    box.setChecked(true);
    box.toggle();
    EXPECT_EQ(clicks, (std::vector<bool>{true, false}));
}

TEST(CheckField, AnActionMayUndoItsOwnClick) {
    // The drivetrain override clears its box when no game runs; that clearing is a click as well.
    CheckField box("cDrivetrain");
    int clicks = 0;
    // The action re-enters setChecked from inside itself. Clearing the box is a real change, so
    // the action runs a second time. Its own setChecked(false) then finds the box already clear,
    // which ends the recursion at two calls.
    box.setClickAction([&](CheckField& b) {
        ++clicks;
        b.setChecked(false);
    });
    box.setChecked(true);
    EXPECT_FALSE(box.checked());
    EXPECT_EQ(clicks, 2);
}

// setIndex from code never fires the select action. userSelect always does, even when the chosen
// index is already selected.
TEST(ChoiceField, OnlyAUserSelectionRunsTheSelectAction) {
    ChoiceField list("cbEngineType", {"Inline", "Flat", "V"});
    int selects = 0;
    list.setSelectAction([&](ChoiceField&) { ++selects; });

    list.setIndex(2);
    EXPECT_EQ(selects, 0);
    list.userSelect(0);
    EXPECT_EQ(list.index(), 0);
    EXPECT_EQ(selects, 1);
    // Picking the item already selected is still a selection.
    list.userSelect(0);
    EXPECT_EQ(selects, 2);
}

// setColour from code leaves the action unfired, so 0x000001 stays. userClick then runs the
// action, whose own setColour replaces the value.
TEST(ColourField, UserClickRunsTheClickAction) {
    ColourField panel("pcRearInner4");
    panel.setClickAction([](ColourField& p) { p.setColour(0x123456); });
    panel.setColour(0x000001);
    EXPECT_EQ(panel.colour(), 0x000001U);
    panel.userClick();
    EXPECT_EQ(panel.colour(), 0x123456U);
}

TEST(Observers, HearEveryRealChangeOnce) {
    FloatField field("veGravity", 3, 9.81);
    std::vector<FieldChange> heard;
    const ObserverId id = field.observe([&](Field& f, FieldChange change) {
        EXPECT_EQ(&f, &field);
        heard.push_back(change);
    });

    field.setValue(9.8101);  // rounds to what it already holds
    field.setValue(3.0);
    field.setEnabled(false);
    field.setEnabled(false);
    field.setVisible(false);
    field.setReadOnly(true);
    field.setHint("hint");
    field.setLimits(-100.0, 100.0);
    EXPECT_EQ(heard, (std::vector<FieldChange>{FieldChange::Value, FieldChange::Enabled, FieldChange::Visible,
                                               FieldChange::ReadOnly, FieldChange::Text, FieldChange::Range}));

    // After unobserve the id no longer receives calls, so the later value change leaves the count
    // at six.
    field.unobserve(id);
    field.setValue(4.0);
    EXPECT_EQ(heard.size(), 6U);
}

// Observers run first and already see checked() as true; the click action runs after them.
TEST(Observers, SeeTheNewStateBeforeTheClickActionRuns) {
    CheckField box("cTurbo");
    std::vector<std::string> order;
    box.observe([&](Field&, FieldChange) { order.push_back(box.checked() ? "observer:on" : "observer:off"); });
    box.setClickAction([&](CheckField&) { order.push_back("action"); });
    box.setChecked(true);
    EXPECT_EQ(order, (std::vector<std::string>{"observer:on", "action"}));
}

// firstId and secondId are captured by reference, so the lambda sees the ids assigned after
// observe returns. Removing both during the first notification must stop the second observer from
// running on that same change and on every later one.
TEST(Observers, MayRemoveThemselvesAndOthersWhileNotified) {
    CheckField box("cTurbo");
    int first = 0;
    int second = 0;
    ObserverId secondId = 0;
    ObserverId firstId = 0;
    firstId = box.observe([&](Field& f, FieldChange) {
        ++first;
        f.unobserve(firstId);
        f.unobserve(secondId);
    });
    secondId = box.observe([&](Field&, FieldChange) { ++second; });

    box.setChecked(true);
    box.setChecked(false);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST(Observers, ScopedObserverUnsubscribesWhenItGoes) {
    CheckField box("cSi");
    int heard = 0;
    {
        ScopedObserver scoped(box, [&](Field&, FieldChange) { ++heard; });
        box.setChecked(true);
        // The move must carry the subscription: the next change is heard exactly once. Destroying
        // both objects at the closing brace unsubscribes, so the final setChecked(true) is not
        // counted.
        ScopedObserver moved = std::move(scoped);
        box.setChecked(false);
    }
    box.setChecked(true);
    EXPECT_EQ(heard, 2);
}

}  // namespace
}  // namespace gw
