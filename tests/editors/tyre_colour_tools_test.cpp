/*
 * Checks the tyre colour tools of the on-track page. A click on a colour panel asks the prompter's
 * colour picker, starting from the panel's colour, and a cancel keeps the old colour.
 * All-as-top-left, the defaults and the front/rear copies fill panels from one another. Random
 * colours draw each channel from a RandomSource with a bound of 255, so the channels stay within
 * 0..254.
 */
#include "editors/tyre_colour_tools.h"

#include <deque>

#include <gtest/gtest.h>

#include "platform/fake/recording_prompter.h"

namespace gw {
namespace {

// Draws the numbers it is given, in order, and records the bounds it was asked for.
class ScriptedRandom : public RandomSource {
public:
    // Records every bound it is asked for, then returns the next scripted number. Once the script
    // is used up it returns 0, so a test scripts only the draws it checks.
    std::uint32_t below(std::uint32_t bound) override {
        bounds.push_back(bound);
        const std::uint32_t next = script.empty() ? 0 : script.front();
        if (!script.empty()) script.pop_front();
        return next;
    }
    std::deque<std::uint32_t> script;
    std::vector<std::uint32_t> bounds;
};

struct ToolsFixture {
    ColourField& panel(std::string_view name) { return *fields.findAs<ColourField>(name); }

    OnTrackFields fields;
    RecordingPrompter prompter;
    ScriptedRandom random;
    TyreColourTools tools{fields, prompter, random};
};

TEST(TyreColourTools, PickingGoesThroughTheColourPicker) {
    ToolsFixture f;
    f.panel("pcRearInner3").setColour(0x112233);
    // Two answers are queued: the first pick returns 0x445566 and the second is cancelled with
    // nullopt.
    f.prompter.answerColour(0x445566);
    f.prompter.answerColour(std::nullopt);

    f.panel("pcRearInner3").userClick();
    EXPECT_EQ(f.panel("pcRearInner3").colour(), 0x445566U);
    f.panel("pcRearInner3").userClick();  // cancelled
    EXPECT_EQ(f.panel("pcRearInner3").colour(), 0x445566U);

    const auto picks = f.prompter.callsOf(RecordingPrompter::CallKind::Colour);
    ASSERT_EQ(picks.size(), 2U);
    // The picker opens on the colour the panel held before the first click.
    EXPECT_EQ(picks[0].initialColour, 0x112233U);
}

TEST(TyreColourTools, AllAsTopLeftAndCopies) {
    ToolsFixture f;
    f.prompter.answerColour(0x0000FF);
    f.panel("pcFrontOuter1").userClick();
    f.tools.allAsTopLeft();
    for (std::size_t i = 0; i < kTyreColourCount; ++i) EXPECT_EQ(f.fields.tyreColour(i).colour(), 0x0000FFU);

    f.tools.loadDefaults();
    EXPECT_EQ(f.panel("pcFrontOuter4").colour(), 0x101010U);
    EXPECT_EQ(f.panel("pcRearInner1").colour(), 0x101010U);
    EXPECT_EQ(f.panel("pcFrontMiddle2").colour(), 0x202020U);

    f.panel("pcFrontMiddle3").setColour(0xABCDEF);
    f.panel("pcRearOuter2").setColour(0x010203);
    // Every rear panel takes its front partner's colour, so pcRearOuter2 loses 0x010203 to the
    // front default 0x202020.
    f.tools.copyFrontToRear();
    EXPECT_EQ(f.panel("pcRearMiddle3").colour(), 0xABCDEFU);
    EXPECT_EQ(f.panel("pcRearOuter2").colour(), 0x202020U);
    EXPECT_EQ(f.panel("pcRearOuter4").colour(), 0x101010U);

    f.panel("pcRearInner4").setColour(0x777777);
    f.tools.copyRearToFront();
    EXPECT_EQ(f.panel("pcFrontInner4").colour(), 0x777777U);
    EXPECT_EQ(f.panel("pcFrontMiddle3").colour(), 0xABCDEFU);
}

TEST(TyreColourTools, RandomColoursDrawRedGreenBluePerPanelInPageOrder) {
    ToolsFixture f;
    // Draws go red, green, blue per panel. 1, 2, 3 make 0x030201, with red in the low byte, and
    // 254, 0, 7 make 0x0700FE.
    f.random.script = {1, 2, 3, 254, 0, 7};
    f.tools.randomize();
    EXPECT_EQ(f.panel("pcFrontOuter1").colour(), 0x030201U);
    EXPECT_EQ(f.panel("pcFrontOuter2").colour(), 0x0700FEU);
    // Three draws per panel, so 72 draws cover 24 panels, each drawn below 255.
    EXPECT_EQ(f.random.bounds.size(), 72U);
    for (const std::uint32_t bound : f.random.bounds) EXPECT_EQ(bound, 255U);
}

TEST(TyreColourTools, NoRandomChannelIsEver255) {
    OnTrackFields fields;
    RecordingPrompter prompter;
    // A fixed seed over 200 rounds must never give 255 yet must reach 254, so the top of the range
    // is not cut off.
    SeededRandom random(12345);
    TyreColourTools tools(fields, prompter, random);
    bool sawHigh = false;
    for (int round = 0; round < 200; ++round) {
        tools.randomize();
        for (std::size_t i = 0; i < kTyreColourCount; ++i) {
            const ColourValue colour = fields.tyreColour(i).colour();
            for (const std::uint8_t channel : {colourRed(colour), colourGreen(colour), colourBlue(colour)}) {
                ASSERT_NE(channel, 255);
                sawHigh = sawHigh || channel == 254;
            }
        }
    }
    EXPECT_TRUE(sawHigh);
}

}  // namespace
}  // namespace gw
