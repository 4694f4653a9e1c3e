// The graph on the game's UDP streams: the dyno from OutSim's drive data where memory cannot serve (or
// the user chose OutSim), what the chart says of its source, and waiting for the streams.
#include <gtest/gtest.h>

#include "graph_fixture.h"
#include "platform/fake/fake_udp_socket.h"
#include "support/live_datagrams.h"

namespace gw::testing {
namespace {

using std::chrono::milliseconds;

struct StreamGraph {
    // Passing true gives the session a selected map, which is the case where memory stays the
    // source in the test below.
    explicit StreamGraph(bool memory = false) {
        auto owned = std::make_unique<FakeUdpSocket>(29998);
        // The receiver takes ownership of the socket. The raw pointer is kept so tests can queue
        // datagrams into it.
        socket = owned.get();
        live = std::make_unique<LiveReceiver>(std::move(owned), clock);
        f.session.setMapSelected(memory);
        // The fixture's own graph lets go of the fields before this one takes them.
        f.graph.reset();
        // The graph is built on this struct's clock twice. Its messages go into the fixture's
        // list, and the live receiver is its stream source.
        f.graph = std::make_unique<Graph>(f.session, f.fields, f.redline, f.freezeCar, clock, clock,
                                          [this](const std::string& text) { f.messages.push_back(text); }, live.get());
        f.graph->startUp();
    }
    // The graph timer ticks every 10 ms while "Graphing enabled" is checked.
    void tick(milliseconds step = milliseconds(10)) { clock.advance(step); }
    const std::string& source() const { return f.graph->chart().text(ChartText::SourceLabel); }

    GraphFixture f;
    ManualClock clock;
    FakeUdpSocket* socket = nullptr;
    std::unique_ptr<LiveReceiver> live;
};

TEST(StreamSource, TheDynoWithoutMemoryChartsOutSimsDriveData) {
    StreamGraph g;
    g.f.fields.cGraphReading.setChecked(true);
    // 200 N·m at 5000 RPM, then 180 N·m at 6000 RPM.
    g.socket->queue(outSimDatagram(kGearwickOutSimOpts, {.speed = 30.0f, .engineSpeed = 5000.0f / 9.5493f, .torque = 200.0f}));
    g.tick();
    g.socket->queue(outSimDatagram(kGearwickOutSimOpts, {.speed = 31.0f, .engineSpeed = 6000.0f / 9.5493f, .torque = 180.0f}));
    g.tick();
    EXPECT_EQ(g.f.graph->sampler().source(), GraphSource::OutSim);
    EXPECT_EQ(g.source(), kSourceOutSimText);
    const auto& torque = g.f.graph->chart().series1().points();
    const auto& power = g.f.graph->chart().series2().points();
    ASSERT_EQ(torque.size(), 2u);
    EXPECT_NEAR(torque[0].x, 5000.0, 0.01);
    EXPECT_NEAR(torque[0].y, 200.0, 1e-4);
    // Power in kW is torque × RPM / 9548.8, so 200 × 5000 / 9548.8 ≈ 104.7.
    EXPECT_NEAR(power[0].y, 200.0 * 5000.0 / 9548.8, 0.01);
    EXPECT_NEAR(torque[1].x, 6000.0, 0.01);
    EXPECT_EQ(torque[0].gear, 4);
    // The 31 m/s from the last datagram shows as 111.6 km/h.
    EXPECT_NEAR(g.f.fields.veSpeed.value(), 111.6, 1e-3);
    EXPECT_EQ(g.f.messages.front(), "Charting started (gas pedal)!");

    // The brake in OutSim's inputs ends the pull.
    g.socket->queue(outSimDatagram(kGearwickOutSimOpts, {.speed = 31.0f, .throttle = 0.0f, .brake = 0.8f}));
    g.tick();
    EXPECT_FALSE(g.f.fields.cGraphReading.checked());
    EXPECT_EQ(g.f.graph->sampler().stopReason(), "brakes");
}

TEST(StreamSource, WithoutADriveBlockTheDynoSaysHowToGetOne) {
    StreamGraph g;
    g.f.fields.cGraphReading.setChecked(true);
    g.socket->queue(plainOutSimDatagram());
    g.socket->queue(outGaugeDatagram());
    g.tick();
    EXPECT_TRUE(g.f.graph->chart().series1().empty());
    // A datagram without the drive block charts nothing. The source label instead names the OutSim
    // Opts setting to use, and graphing stays on.
    EXPECT_NE(g.source().find("OutSim Opts 3d"), std::string::npos) << g.source();
    EXPECT_TRUE(g.f.fields.cGraphReading.checked());

    // Other presets chart what OutGauge gives.
    g.f.fields.rgGraphType.userSelect(static_cast<int>(GraphPreset::Rpm));
    g.f.fields.cGraphReading.setChecked(true);
    g.socket->queue(outGaugeDatagram({.speed = 5.0f, .engineSpeed = 300.0f}));
    g.tick();
    EXPECT_EQ(g.f.graph->chart().series1().size(), 1u);
}

TEST(StreamSource, MemoryStaysTheSourceUnlessTheUserChoosesOutSim) {
    StreamGraph g(true);
    g.f.clearConditions();
    g.f.fields.cGraphStartRPM.setChecked(true);
    // An RPM start threshold of 0, with 3000 RPM in memory, starts charting on the first tick.
    g.f.fields.veGraphStartRPM.setValue(0);
    g.f.setRpm(3000.0f);
    g.f.setTorque(150.0f);
    g.f.fields.cGraphReading.setChecked(true);
    g.socket->queue(outSimDatagram(kGearwickOutSimOpts, {.engineSpeed = 5000.0f / 9.5493f, .torque = 200.0f}));
    g.tick();
    EXPECT_EQ(g.source(), kSourceMemoryText);
    // The 150 N·m comes from memory, even though the OutSim datagram carries 200.
    EXPECT_NEAR(g.f.graph->chart().series1().points().back().y, 150.0, 1e-4);

    // Choosing OutSim in the source box changes what the next tick charts.
    g.f.fields.cbGraphSource.setIndex(static_cast<int>(GraphSource::OutSim));
    g.socket->queue(outSimDatagram(kGearwickOutSimOpts, {.engineSpeed = 5000.0f / 9.5493f, .torque = 200.0f}));
    g.tick();
    EXPECT_EQ(g.source(), kSourceOutSimText);
    EXPECT_NEAR(g.f.graph->chart().series1().points().back().y, 200.0, 1e-4);
}

TEST(StreamSource, WaitsForTheStreamsThenStopsWithAReason) {
    StreamGraph g;
    g.f.fields.cGraphReading.setChecked(true);
    g.tick();
    EXPECT_EQ(g.source(), waitingForStreamsText(29998));
    // The first tick came at 10 ms and this step adds kLiveDataWait - 20 ms. That is 10 ms short
    // of the wait since checking, so charting is still waiting.
    g.tick(kLiveDataWait - milliseconds(20));
    EXPECT_TRUE(g.f.fields.cGraphReading.checked());
    g.tick(milliseconds(20));
    // The next 20 ms passes the wait and charting stops, with the port named in the label.
    EXPECT_FALSE(g.f.fields.cGraphReading.checked());
    EXPECT_EQ(g.f.messages.back(), "Charting stopped (no live data).");
    EXPECT_EQ(g.source(), noStreamsText(29998));

    // Streams that came and stopped: the player left the car.
    g.f.fields.cGraphReading.setChecked(true);
    g.socket->queue(outSimDatagram(kGearwickOutSimOpts));
    g.tick();
    EXPECT_EQ(g.f.graph->chart().series1().size(), 1u);
    // After one datagram the streams go stale and then the wait runs out. That gives "not on
    // track" rather than "no live data".
    g.tick(kLiveDataStaleAfter + milliseconds(10));
    g.tick(kLiveDataWait);
    EXPECT_FALSE(g.f.fields.cGraphReading.checked());
    EXPECT_EQ(g.f.messages.back(), "Charting stopped (not on track).");
}

class Switch final : public LiveStreamSwitch {
public:
    // Records each requested rate in hundredths of a second and reports success.
    bool requestOutSim(unsigned hundredths) override {
        outSim.push_back(hundredths);
        return true;
    }
    bool requestOutGauge(unsigned hundredths) override {
        outGauge.push_back(hundredths);
        return true;
    }
    std::vector<unsigned> outSim;
    std::vector<unsigned> outGauge;
};

TEST(StreamSource, WithoutAGameChartingStopsAtOnceAsAlways) {
    StreamGraph g;
    g.f.session.setRunning(false);
    g.f.fields.cGraphReading.setChecked(true);
    g.tick();
    // With no game running, the first tick stops charting without waiting for streams.
    EXPECT_FALSE(g.f.fields.cGraphReading.checked());
    EXPECT_EQ(g.f.messages.back(), "Charting stopped (not on track).");
}

TEST(StreamSource, TheGraphAsksForTheStreamsWhileItRuns) {
    StreamGraph g;
    Switch streams;
    g.live->setStreamSwitch(&streams);
    g.f.fields.seGraphReadInterval.setValue(50);
    g.f.fields.cGraphReading.setChecked(true);
    g.f.fields.seGraphReadInterval.setValue(5);
    g.f.fields.cGraphReading.setChecked(false);
    // Checking the box at a 50 ms interval asks both streams for 5 hundredths. The 5 ms interval
    // is asked as 1, and clearing the box asks for 0.
    EXPECT_EQ(streams.outSim, (std::vector<unsigned>{5, 1, 0}));
    EXPECT_EQ(streams.outGauge, (std::vector<unsigned>{5, 1, 0}));
}

}  // namespace
}  // namespace gw::testing
