// What the graph chart shows, without drawing it: two series of points kept in ascending X, the title,
// axis titles and peak labels. The window's chart observes it and appends points as they come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gw {

struct ChartColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const ChartColour&, const ChartColour&) = default;
};

namespace chart_colour {
inline constexpr ChartColour Red{0xFF, 0x00, 0x00};
inline constexpr ChartColour Purple{0x80, 0x00, 0x80};
inline constexpr ChartColour Green{0x00, 0x80, 0x00};
inline constexpr ChartColour Aqua{0x00, 0xFF, 0xFF};
inline constexpr ChartColour Blue{0x00, 0x00, 0xFF};
inline constexpr ChartColour Black{0x00, 0x00, 0x00};
}  // namespace chart_colour

struct ChartPoint {
    double x = 0.0;
    double y = 0.0;
    ChartColour colour;
    // The gear the point was taken in, for export; none when the release has no gear source.
    std::optional<int> gear;
};

// Points in ascending X; a point with the X of existing points goes after them.
class ChartSeries {
public:
    const std::vector<ChartPoint>& points() const { return points_; }
    std::size_t size() const { return points_.size(); }
    bool empty() const { return points_.empty(); }
    // Returns where the point went.
    std::size_t insert(const ChartPoint& point);
    void clear() { points_.clear(); }

private:
    std::vector<ChartPoint> points_;
};

enum class ChartSeriesId { Series1 = 0, Series2 = 1 };

// `SourceLabel` says where the chart's values come from (game memory or OutSim), or what is missing.
enum class ChartText { Title, LeftAxisTitle, RightAxisTitle, BottomAxisTitle, MaxTorqueLabel, MaxPowerLabel, SourceLabel };

// The chart hears of every change as it happens, so it never has to rebuild a series.
class ChartObserver {
public:
    virtual ~ChartObserver() = default;
    virtual void pointInserted(ChartSeriesId, std::size_t /*position*/, const ChartPoint&) {}
    virtual void seriesCleared(ChartSeriesId) {}
    virtual void textChanged(ChartText, const std::string&) {}
};

class ChartModel {
public:
    static constexpr const char* kDefaultTitle = "Driver, Car";
    // `Series2` carries the dyno's power curve.
    static constexpr const char* kSeries2Title = "HP";

    ChartModel();

    const ChartSeries& series(ChartSeriesId id) const { return series_[index(id)]; }
    const ChartSeries& series1() const { return series(ChartSeriesId::Series1); }
    const ChartSeries& series2() const { return series(ChartSeriesId::Series2); }
    // A point with a coordinate that is not a finite number can neither be ordered nor drawn; it is
    // dropped (nullopt).
    std::optional<std::size_t> addPoint(ChartSeriesId id, const ChartPoint& point);
    void clear(ChartSeriesId id);

    const std::string& text(ChartText which) const { return texts_[index(which)]; }
    void setText(ChartText which, std::string text);

    // Observers must outlive the model or remove themselves.
    void addObserver(ChartObserver* observer);
    void removeObserver(ChartObserver* observer);

private:
    static std::size_t index(ChartSeriesId id) { return static_cast<std::size_t>(id); }
    static std::size_t index(ChartText which) { return static_cast<std::size_t>(which); }

    ChartSeries series_[2];
    std::string texts_[7];
    std::vector<ChartObserver*> observers_;
};

}  // namespace gw
