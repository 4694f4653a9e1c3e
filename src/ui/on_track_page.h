// The third page, `tabOnTrack`: the live values of the car being driven — the four wheels, misc,
// gear box, views, the tyre colours with their tools — and the page's read, write and file buttons.
#pragma once

#include <QWidget>

#include "app/window_model.h"
#include "fields/field.h"

namespace gw {

class OnTrackPage : public QWidget {
    Q_OBJECT
public:
    OnTrackPage(WindowModel& model, QWidget* parent);

private:
    QWidget* createWheelGroup();
    QWidget* createMiscGroup();
    QWidget* createGearBoxGroup();
    QWidget* createViewsGroup();
    QWidget* createTyreColourGroup();

    WindowModel& model_;
    // Shows "Not on track: …" until the page holds read or loaded values.
    ScopedObserver readObserver_;
};

}  // namespace gw
