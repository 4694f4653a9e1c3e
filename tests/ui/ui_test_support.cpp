/*
 * Creates the single QApplication on first use, choosing the offscreen platform when none is set,
 * and deletes it in a gtest environment's teardown; also gives the fake window model its numbered
 * position lamps.
 */
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace gw::test {
namespace {

// QApplication keeps references to argc and argv, so they live in static storage.
int gArgc = 1;
char gName[] = "gw_tests_ui";
char* gArgv[] = {gName, nullptr};
QApplication* gApplication = nullptr;

// The application must go before the program's exit handlers take Qt's own globals down with it.
class QtEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        delete gApplication;
        gApplication = nullptr;
    }
};

[[maybe_unused]] const ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

QApplication& application() {
    if (gApplication == nullptr) {
        if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
        gApplication = new QApplication(gArgc, gArgv);
    }
    return *gApplication;
}

FakeWindowModel::FakeWindowModel() {
    for (std::size_t i = 0; i < lamps_.size(); ++i) {
        // Lamps are named JvLED1 upward, one per position slot.
        lamps_[i] = std::make_unique<LampField>("JvLED" + std::to_string(i + 1));
    }
}

}  // namespace gw::test
