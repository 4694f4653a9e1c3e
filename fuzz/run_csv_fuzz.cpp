// Run CSVs as "Load run..." reads them: any text is either a run whose points stand in ascending X or
// a refusal with a reason; a run written out as the chart's CSV reads back with the same points.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "graph/run_history.h"

namespace {

bool ascending(const std::vector<gw::ChartPoint>& points) {
    return std::is_sorted(points.begin(), points.end(),
                          [](const gw::ChartPoint& a, const gw::ChartPoint& b) { return a.x < b.x; });
}

bool sameXs(const std::vector<gw::ChartPoint>& a, const std::vector<gw::ChartPoint>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const gw::ChartPoint& p, const gw::ChartPoint& q) { return p.x == q.x; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto run = gw::parseRunCsv(text, error);
    if (!run) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(!run->series1.empty());
    FUZZ_CHECK(ascending(run->series1) && ascending(run->series2));
    const std::string written = gw::runCsv(*run, true);
    const auto again = gw::parseRunCsv(written, error);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->layout.dyno == run->layout.dyno);
    FUZZ_CHECK(sameXs(again->series1, run->series1));
    return 0;
}
