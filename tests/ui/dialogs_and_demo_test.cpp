// The Qt side of the dialogs, the demo simulator's start and end, and the hotkey pump.
#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "ui/demo_simulator.h"
#include "ui/hotkey_pump.h"
#include "ui/qt_prompter.h"
#include "ui/ui_test_support.h"

namespace gw::test {
namespace {

TEST(QtPrompterFilters, PairsBecomeQtNameFilters) {
    EXPECT_EQ(nameFiltersOf("Gearwick 7D CarType file|*.gw7Dct|Gearwick 7D All settings file|*.gw7Dall"),
              (QStringList{"Gearwick 7D CarType file (*.gw7Dct)", "Gearwick 7D All settings file (*.gw7Dall)"}));
    EXPECT_EQ(nameFiltersOf("Pictures|*.bmp;*.png"), QStringList{"Pictures (*.bmp *.png)"});
    EXPECT_EQ(nameFiltersOf("Dangling name"), QStringList{});
    EXPECT_EQ(nameFiltersOf(""), QStringList{});
}

TEST(QtPrompterFilters, ANameThatShowsItsPatternShowsItOnce) {
    // The chart's "Save image" filter names its pattern itself.
    EXPECT_EQ(nameFiltersOf("Bitmaps (*.bmp)|*.bmp|PNG images (*.png)|*.png|CSV (*.csv)|*.csv"),
              (QStringList{"Bitmaps (*.bmp)", "PNG images (*.png)", "CSV (*.csv)"}));
    // The pattern part is what filters, even where the name says otherwise.
    EXPECT_EQ(nameFiltersOf("Pictures (*.bmp)|*.bmp;*.png"), QStringList{"Pictures (*.bmp *.png)"});
    // Brackets without a wildcard belong to the name.
    EXPECT_EQ(nameFiltersOf("Values (old)|*.ini"), QStringList{"Values (old) (*.ini)"});
}

TEST(DemoSimulator, FindsTheSimulatorBesideOrAboveTheProgram) {
    const QFileInfo sim(QString::fromLatin1(GW_SIM_PATH));
    EXPECT_EQ(findSimulator(sim.absolutePath()), sim.canonicalFilePath());
    EXPECT_EQ(findSimulator(sim.absolutePath() + "/ui"), sim.canonicalFilePath());
}

TEST(DemoSimulator, StartsOnTrackAndEndsWithTheWindow) {
    application();
    DemoSimulator simulator;
    const auto pid = simulator.start(QString::fromLatin1(GW_SIM_PATH), demoArguments());
    ASSERT_TRUE(pid.has_value()) << simulator.error().toStdString();
    EXPECT_TRUE(simulator.running());
    EXPECT_EQ(::kill(static_cast<pid_t>(*pid), 0), 0);
    simulator.stop();
    EXPECT_FALSE(simulator.running());
}

TEST(DemoSimulator, AProgramThatNeverSaysReadyIsGivenUp) {
    application();
    DemoSimulator simulator;
    EXPECT_FALSE(simulator.start("/bin/sleep", {{"30"}}, 300).has_value());
    EXPECT_FALSE(simulator.running());
    EXPECT_FALSE(simulator.error().isEmpty());
    EXPECT_FALSE(simulator.start("/nonexistent/gearwick-sim", {{}}, 300).has_value());
}

// Presses announced through a pipe, as a real backend's descriptor would.
class PipeHotkeys : public GlobalHotkeys {
public:
    PipeHotkeys() { EXPECT_EQ(pipe(ends_), 0); }
    ~PipeHotkeys() override {
        close(ends_[0]);
        close(ends_[1]);
    }
    HotkeyRegistration registerHotkeys(std::span<const HotkeyBinding>, PressHandler) override { return {}; }
    void unregisterAll() override {}
    std::optional<int> eventDescriptor() const override { return ends_[0]; }
    void deliverPending() override {
        char byte = 0;
        if (read(ends_[0], &byte, 1) == 1) ++delivered;
    }
    void press() { ASSERT_EQ(write(ends_[1], "k", 1), 1); }
    int delivered = 0;

private:
    int ends_[2] = {-1, -1};
};

TEST(HotkeyPump, PressesReachTheHandlerOnTheWindowsThread) {
    application();
    PipeHotkeys hotkeys;
    HotkeyPump pump(hotkeys, nullptr);
    hotkeys.press();
    QTRY_COMPARE_WITH_TIMEOUT(hotkeys.delivered, 1, 2000);
}

}  // namespace
}  // namespace gw::test
