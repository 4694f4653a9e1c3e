/*
 * Holds the chart's two point series and seven texts, and tells every registered observer of each
 * change right after the model makes it. Points are placed by binary search, and a point with a
 * non-finite coordinate is refused before it reaches a series or an observer.
 */
#include "graph/chart_model.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace gw {

std::size_t ChartSeries::insert(const ChartPoint& point) {
    // The comparison finds the first point with a greater X, so equal X values go behind the
    // existing ones: inserting X 2 into X values 1, 2, 3 gives position 2.
    const auto at = std::upper_bound(points_.begin(), points_.end(), point.x,
                                     [](double x, const ChartPoint& existing) { return x < existing.x; });
    const auto position = static_cast<std::size_t>(std::distance(points_.begin(), at));
    points_.insert(at, point);
    return position;
}

ChartModel::ChartModel() { texts_[index(ChartText::Title)] = kDefaultTitle; }

std::optional<std::size_t> ChartModel::addPoint(ChartSeriesId id, const ChartPoint& point) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return std::nullopt;
    const std::size_t position = series_[index(id)].insert(point);
    for (ChartObserver* observer : observers_) observer->pointInserted(id, position, point);
    return position;
}

void ChartModel::clear(ChartSeriesId id) {
    series_[index(id)].clear();
    for (ChartObserver* observer : observers_) observer->seriesCleared(id);
}

void ChartModel::setText(ChartText which, std::string text) {
    std::string& slot = texts_[index(which)];
    // An unchanged text notifies no observer.
    if (slot == text) return;
    slot = std::move(text);
    for (ChartObserver* observer : observers_) observer->textChanged(which, slot);
}

void ChartModel::addObserver(ChartObserver* observer) {
    // Null and repeated registrations are ignored, so each observer hears each change once.
    if (observer != nullptr && std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
        observers_.push_back(observer);
    }
}

void ChartModel::removeObserver(ChartObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

}  // namespace gw
