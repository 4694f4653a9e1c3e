// The first page, `tabCarType`: the car-type editor with its twelve columns, the "Tweaks" and
// "Automatically repair:" groups, the teleport slots, the code page of the game's texts and the
// value-file buttons.
#pragma once

#include <QScrollArea>
#include <QWidget>

#include "fields/field.h"
#include "app/window_model.h"

class QComboBox;
class QFrame;

namespace gw {

// The scroll box of the car-type grid shows whole columns only: its viewport is as wide as the whole
// columns that fit, every scroll position is a column edge, and a notch of the mouse wheel (either
// way) moves one column.
class ColumnScrollBox : public QScrollArea {
    Q_OBJECT
public:
    ColumnScrollBox(int pitch, QWidget* parent);
    int pitch() const { return pitch_; }
    int visibleColumns() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void snap(int value);

    int pitch_;
    int lastValue_ = 0;
    int wheelRest_ = 0;
    bool snapping_ = false;
};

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
    // The code page of every text read from or written into the game.
    QWidget* createCodePageGroup();
    void connectWidgets();
    void fitScrollBox();
    void placePan07();
    void followFamily();
    void showSteeringLockWarning();

    WindowModel& model_;
    QWidget* gridRoom_ = nullptr;
    QComboBox* codePage_ = nullptr;
    ColumnScrollBox* scrollBox_ = nullptr;
    QFrame* pan07_ = nullptr;
    QWidget* steeringLock_ = nullptr;
    int rowTop_ = 0;
    int rowPitch_ = 0;
    ScopedObserver familyObserver_;
    ScopedObserver steeringLockObserver_;
};

}  // namespace gw
