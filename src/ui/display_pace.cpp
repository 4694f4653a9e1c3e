/*
 * Throttles calls to show_. When the timer is idle, request shows at once and starts the
 * single-shot interval. Requests made during the interval only set waiting_, and due or flush then
 * shows them once.
 */
#include "ui/display_pace.h"

namespace gw {

DisplayPace::DisplayPace(std::function<void()> show, QObject* parent, int intervalMs)
    : QObject(parent), show_(std::move(show)) {
    timer_.setSingleShot(true);
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { due(); });
}

void DisplayPace::request() {
    if (timer_.isActive()) {
        waiting_ = true;
        return;
    }
    show_();
    // Timer restarts only after a show, so a quiet interval ends the pacing.
    timer_.start();
}

void DisplayPace::flush() {
    if (!waiting_) return;
    waiting_ = false;
    show_();
}

void DisplayPace::due() {
    if (!waiting_) return;
    waiting_ = false;
    show_();
    timer_.start();
}

}  // namespace gw
