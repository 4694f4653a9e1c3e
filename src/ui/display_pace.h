// What changes faster than a person reads (live data at every 10 ms sample, the chart's peaks, the
// status bar) shown at most ten times a second: a change after a quiet while shows at once, changes
// close behind it together when the pace allows, and the last one always.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace gw {

// About ten times a second: more is not read, only drawn.
inline constexpr int kReadablePaceMs = 100;

class DisplayPace : public QObject {
public:
    DisplayPace(std::function<void()> show, QObject* parent, int intervalMs = kReadablePaceMs);
    // Asks for a show of what is there now.
    void request();
    // Shows what is waiting now (before a picture is taken, say).
    void flush();

private:
    void due();

    std::function<void()> show_;
    QTimer timer_;
    bool waiting_ = false;
};

}  // namespace gw
