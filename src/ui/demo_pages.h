// The demo-car pages: `tabDemoCars` (engine and chassis of XFG, XRG and FBM) and `tabDemoWheels`
// (their wheels and rims, the two size converters and the tyre illustration `imgTyres`).
#pragma once

#include <QWidget>

#include "app/window_model.h"

namespace gw {

class DemoCarsPage : public QWidget {
    Q_OBJECT
public:
    DemoCarsPage(WindowModel& model, QWidget* parent);

private:
    WindowModel& model_;
};

class DemoWheelsPage : public QWidget {
    Q_OBJECT
public:
    DemoWheelsPage(WindowModel& model, QWidget* parent);

protected:
    // Key releases in the converter fields: the partner field follows at once.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* createWheelGroup();
    QWidget* createConverterGroup(const FieldGroup& group, FloatField* rows[2][2], const QString captions[2]);

    WindowModel& model_;
};

// A tyre and rim in cross-section, labelled with the four sizes the converters deal in.
class TyreIllustration : public QWidget {
    Q_OBJECT
public:
    explicit TyreIllustration(QWidget* parent);
    QSize sizeHint() const override { return {230, 190}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace gw
