// The first page, `tabCarType`: the car-type editor with its twelve columns, the "Tweaks" and
// "Automatically repair:" groups, the teleport slots and the value-file buttons.
#pragma once

#include <QWidget>

#include "fields/field.h"
#include "ui/window_model.h"

class QFrame;
class QScrollArea;

namespace gw {

class CarTypePage : public QWidget {
    Q_OBJECT
public:
    CarTypePage(WindowModel& model, QWidget* parent);

    // Distance between two car-type columns, also the scroll step.
    static constexpr int kColumnPitch = 84;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createWidgets();
    QWidget* createCarTypeGroup();
    QWidget* createTweaksGroup();
    QWidget* createRepairGroup();
    QWidget* createTeleportGroup();
    void connectWidgets();
    void placePan07();
    void followFamily();
    void showSteeringLockWarning();

    WindowModel& model_;
    QScrollArea* scrollBox_ = nullptr;
    QFrame* pan07_ = nullptr;
    QWidget* steeringLock_ = nullptr;
    int rowTop_ = 0;
    int rowPitch_ = 0;
    ScopedObserver familyObserver_;
    ScopedObserver steeringLockObserver_;
};

}  // namespace gw
