// Tool tips ("hints") appear 100 ms after the pointer comes to rest and stay 30 seconds, so the
// longer explanations on the pages can be read to the end.
#pragma once

#include <QObject>

class QApplication;

namespace gw {

inline constexpr int kHintPauseMs = 100;
inline constexpr int kHintHidePauseMs = 30000;

// Installs the style and event filter that give every tool tip of the application these timings.
void installHintTimings(QApplication& application);

// Shows a widget's tool tip for kHintHidePauseMs instead of Qt's length-based default.
class HintDisplayFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace gw
