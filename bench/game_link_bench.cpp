// What the game link costs against a running gearwick-sim: a 3-hop ReadFloat against the 4 raw preads of
// the same bytes, and a discovery while attached against a walk of every process.
#include "game/game_link.h"
#include "game/locations.h"
#include "game/memory_map.h"
#include "game/release.h"
#include "platform/linux/procfs_process_list.h"
#include "bench_sim.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace gw {
namespace {

constexpr std::string_view kRelease = "7D";

testing::SimProcess& sim() { return bench::simulator({"--release", "7D", "--state", "track"}); }

struct Attached {
    ProcfsProcessList processes;
    GameLink link{processes};
    MemoryMap map = memoryMapFor(builtInRelease(kRelease));
    // A wheel field: wheel-car list pointer -> car -> wheel block -> field, three pointers then the value.
    GameLocation wheel = wheelField(map, PlayerPlace{0, static_cast<std::int32_t>(*map.WheelCarSlotOffset)}, 2,
                                    wheel::StiffnessOffset);

    bool attach(benchmark::State& state) {
        if (!bench::restrictToSimulator(link, sim(), state)) return false;
        if (!link.discover() || !link.memory().resolve(wheel)) {
            state.SkipWithError("cannot reach the simulator's wheel block");
            return false;
        }
        return true;
    }
};

void BM_ReadFloatThreeHops(benchmark::State& state) {
    Attached game;
    if (!game.attach(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(game.link.memory().readFloat(game.wheel));
}
BENCHMARK(BM_ReadFloatThreeHops);

void BM_FourRawPreads(benchmark::State& state) {
    Attached game;
    if (!game.attach(state)) return;
    // The four places the chain reads, resolved once; the loop reads the same bytes with nothing around.
    std::array<std::uint64_t, 4> places{game.wheel.base};
    const std::int32_t offsets[3] = {game.wheel.offset1, game.wheel.offset2, game.wheel.offset3};
    const int fd = ::open(("/proc/" + sim().pidText() + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    for (std::size_t i = 0; i < 3; ++i) {
        std::uint32_t pointer = 0;
        if (::pread(fd, &pointer, 4, static_cast<off_t>(places[i])) != 4) {
            state.SkipWithError("pread failed");
            ::close(fd);
            return;
        }
        places[i + 1] = static_cast<std::uint32_t>(pointer + static_cast<std::uint32_t>(offsets[i]));
    }
    for (auto _ : state) {
        std::uint32_t value = 0;
        for (const auto place : places) benchmark::DoNotOptimize(::pread(fd, &value, 4, static_cast<off_t>(place)));
        benchmark::DoNotOptimize(value);
    }
    ::close(fd);
}
BENCHMARK(BM_FourRawPreads);

void BM_DiscoveryWhileAttached(benchmark::State& state) {
    Attached game;
    if (!game.attach(state)) return;
    for (auto _ : state) benchmark::DoNotOptimize(game.link.discover());
}
BENCHMARK(BM_DiscoveryWhileAttached);

// What a discovery costs when the game is gone: a walk that looks at every process and finds none.
void BM_FullProcessScan(benchmark::State& state) {
    ProcfsProcessList processes;
    for (auto _ : state) benchmark::DoNotOptimize(processes.findFirst("no-such-game.exe"));
    int count = 0;
    if (DIR* dir = ::opendir("/proc")) {
        while (const dirent* item = ::readdir(dir)) count += (item->d_name[0] >= '1' && item->d_name[0] <= '9');
        ::closedir(dir);
    }
    state.counters["processes"] = count;
}
BENCHMARK(BM_FullProcessScan);

}  // namespace
}  // namespace gw
