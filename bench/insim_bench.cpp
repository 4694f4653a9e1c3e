// Decoding what the game sends on its InSim connection: one packet framed and decoded (the player's
// IS_NPL, the largest Gearwick reads), and a client step that takes a keep-alive, a state and a player
// from the socket and answers the keep-alive.
#include "game/insim_client.h"
#include "game/insim_packets.h"
#include "platform/fake/fake_tcp.h"
#include "support/insim_host_packets.h"

#include <benchmark/benchmark.h>

namespace gw {
namespace {

void BM_DecodeInSimPacket(benchmark::State& state) {
    const testing::Bytes packet = testing::newPlayerPacket(9, "^7Vic^2tor", "GW-01", "XRT");
    for (auto _ : state) {
        const insim::Frame frame = insim::nextFrame(packet, insim::Framing::Quarters);
        auto player = insim::decodeNewPlayer(std::span(packet).first(frame.length));
        benchmark::DoNotOptimize(player);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeInSimPacket);

void BM_InSimClientStep(benchmark::State& state) {
    FakeTcpConnector connector;
    ManualClock clock;
    InSimClient client(connector, clock);
    client.setPort(29999);
    client.tick(true, std::nullopt);
    connector.last()->push(testing::versionPacket("0.8C", "S3", 10));
    client.tick(true, std::nullopt);
    if (!client.connected()) {
        state.SkipWithError("the client did not connect");
        return;
    }
    const testing::Bytes burst = testing::joined({testing::tinyPacket(insim::tiny::None), testing::statePacket("BL1"),
                                                  testing::newPlayerPacket(9, "^7Vic^2tor", "GW-01", "XRT")});
    for (auto _ : state) {
        connector.last()->push(burst);
        client.tick(true, std::nullopt);
        connector.last()->sent.clear();
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_InSimClientStep);

}  // namespace
}  // namespace gw
