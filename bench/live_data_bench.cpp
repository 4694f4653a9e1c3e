// The game's live data: decoding an OutSim datagram, and the whole road of one datagram sent over the
// loopback to a point of the dyno chart (receive, decode, live fields, start and stop tests, the point).
#include "fields/engine_fields.h"
#include "fields/graph_fields.h"
#include "fields/tweak_fields.h"
#include "game/live_packets.h"
#include "game/live_receiver.h"
#include "graph/graph.h"
#include "platform/clock.h"
#include "support/fake_session.h"
#include "support/live_datagrams.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace gw {
namespace {

void BM_DecodeOutSimDatagram(benchmark::State& state) {
    const auto bytes = testing::outSimDatagram(kGearwickOutSimOpts);
    for (auto _ : state) benchmark::DoNotOptimize(decodeLiveDatagram(bytes));
}
BENCHMARK(BM_DecodeOutSimDatagram);

// The dyno on a release without a memory map: every tick takes the datagram sent just before it.
void BM_OutSimDatagramToChartPoint(benchmark::State& state) {
    ManualClock clock;
    testing::FakeSession session;
    session.setMapSelected(false);
    GraphFields fields;
    EngineFields engine;
    TweakFields tweaks;
    auto live = LiveReceiver::open(0, clock);
    UdpOpenResult sender = openUdpSocket(0);
    if (live->port() == 0 || !sender.socket) {
        state.SkipWithError("no loopback UDP socket");
        return;
    }
    Graph graph(session, fields, engine.seRedline, tweaks.cFreezeCar, clock, clock, [](const std::string&) {},
                live.get());
    graph.startUp();
    for (CheckField* box : {&fields.cGraphStopRPM, &fields.cGraphStopDecel, &fields.cGraphStopBrake}) box->setChecked(false);
    const auto bytes = testing::outSimDatagram(kGearwickOutSimOpts, {.engineSpeed = 500.0f, .torque = 190.0f});
    for (auto _ : state) {
        sender.socket->sendTo(live->port(), bytes);
        graph.sampler().tick();
        if (graph.chart().series1().size() >= 4000) {
            state.PauseTiming();
            graph.sbResetClick();
            state.ResumeTiming();
        }
    }
    state.counters["points"] = static_cast<double>(graph.chart().series1().size());
    state.counters["outsim"] = static_cast<double>(live->counts().outSim);
}
BENCHMARK(BM_OutSimDatagramToChartPoint)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gw
