// Files that are larger than they should be: a saved run of 200,000 rows whose X falls (the worst
// order for keeping rows sorted as they come), and a sparse 1 GiB map file in the data folder, which
// every command meets when it loads the user's maps.
#include "files/temp_folder.h"
#include "game/release.h"
#include "graph/run_history.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace gw {
namespace {

void BM_LoadRunOf200000FallingRows(benchmark::State& state) {
    test::TempFolder folder;
    std::string text = "time_s,rpm,gear\n";
    for (int row = 200'000; row > 0; --row) text += std::to_string(row) + "," + std::to_string(row % 7000) + ",3\n";
    const std::filesystem::path path = folder / "falling.csv";
    test::writeText(path, text);
    for (auto _ : state) {
        const RunFileResult loaded = readRunFile(path);
        if (!loaded.run || loaded.run->series1.size() != 200'000) state.SkipWithError("the run did not load");
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_LoadRunOf200000FallingRows)->Unit(benchmark::kMillisecond);

void BM_UserMapsWithA1GiBMapFile(benchmark::State& state) {
    test::TempFolder folder;
    const std::filesystem::path huge = folder / "9Z.gwmap";
    test::writeText(huge, "[Release]\n");
    std::filesystem::resize_file(huge, std::uintmax_t{1} << 30);
    ReleaseCatalog catalog;
    for (auto _ : state) {
        catalog.loadUserMaps(folder.path());
        if (catalog.refusals().size() != 1) state.SkipWithError("the huge map was not refused");
    }
}
BENCHMARK(BM_UserMapsWithA1GiBMapFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gw
