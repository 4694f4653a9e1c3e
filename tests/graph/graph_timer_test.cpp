/*
 * Checks that GraphTimer fires its callback on the ManualClock only while the "Graphing enabled"
 * box is checked, at the interval field's period, on a fixed schedule. Each fixture tick records
 * the clock time and then runs the optional extra hook, which lets a test make ticks slow or clear
 * the box from inside a tick.
 */
#include <gtest/gtest.h>

#include "graph_fixture.h"

namespace gw::testing {
namespace {

using std::chrono::milliseconds;

struct TimerFixture {
    GraphFields fields;
    ManualClock clock;
    std::vector<std::chrono::nanoseconds> ticks;
    std::function<void()> extra;
    // Declared last, so the fields, clock, tick list and hook it captures are built before it.
    GraphTimer timer{fields, clock, clock, [this] {
                         ticks.push_back(clock.now());
                         if (extra) extra();
                     }};
};

TEST(GraphTimer, RunsExactlyWhileGraphingIsEnabledAtTheChosenInterval) {
    TimerFixture t;
    t.clock.advance(milliseconds(100));
    EXPECT_TRUE(t.ticks.empty());

    t.fields.cGraphReading.setChecked(true);
    t.clock.advance(milliseconds(55));
    ASSERT_EQ(t.ticks.size(), 5u);
    EXPECT_EQ(t.ticks[0], milliseconds(110));
    EXPECT_EQ(t.ticks[4], milliseconds(150));

    // A new interval counts from the moment it is set.
    t.fields.seGraphReadInterval.setValue(100);
    t.clock.advance(milliseconds(300));
    // The 10 ms ticks land at 110 to 150. The 100 ms ticks count from 155 and land at 255, 355 and
    // 455.
    ASSERT_EQ(t.ticks.size(), 8u);
    EXPECT_EQ(t.ticks[5], milliseconds(255));
    EXPECT_EQ(t.ticks[7], milliseconds(455));

    t.fields.cGraphReading.setChecked(false);
    t.clock.advance(milliseconds(1000));
    EXPECT_EQ(t.ticks.size(), 8u);

    // Off and on again within one interval: one timer, not two.
    t.fields.cGraphReading.setChecked(true);
    t.fields.cGraphReading.setChecked(false);
    t.fields.cGraphReading.setChecked(true);
    t.clock.advance(milliseconds(1000));
    // From 1455 the 100 ms interval gives ticks at 1555 to 2455. That is ten ticks, where two
    // timers would give twenty.
    EXPECT_EQ(t.ticks.size(), 18u);
}

TEST(GraphTimer, SlowTicksDoNotStretchTheSchedule) {
    TimerFixture t;
    // Every tick takes 3 ms of clock time.
    t.extra = [&] { t.clock.advance(milliseconds(3)); };
    t.fields.cGraphReading.setChecked(true);
    t.clock.advance(milliseconds(100));
    ASSERT_EQ(t.ticks.size(), 10u);
    // Ticks follow the schedule, not the end of the tick before. The tenth tick still lands at 100
    // ms, although each tick moved the clock on by 3 ms.
    EXPECT_EQ(t.ticks[9], milliseconds(100));
}

TEST(GraphTimer, ATickThatClearsTheBoxEndsTheTimer) {
    TimerFixture t;
    t.extra = [&] { t.fields.cGraphReading.setChecked(false); };
    t.fields.cGraphReading.setChecked(true);
    t.clock.advance(milliseconds(100));
    EXPECT_EQ(t.ticks.size(), 1u);
    EXPECT_FALSE(t.timer.running());
    EXPECT_EQ(t.clock.pendingCount(), 0u);
}

}  // namespace
}  // namespace gw::testing
