// The status bar `StatusBar`: the lamp `JvLEDLFS` in panel 0, the game state, player, car, track
// and where the player is in panels 1 to 5, and the process hint.
#pragma once

#include <QStatusBar>
#include <array>

#include "ui/window_model.h"

class QLabel;

namespace gw {

class Led;

class GameStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit GameStatusBar(QWidget* parent);

    void showStatus(const StatusTexts& status);
    QLabel* panel(int index) const { return panels_.at(static_cast<std::size_t>(index)); }
    Led* lamp() const { return lamp_; }

private:
    std::array<QLabel*, 6> panels_{};
    Led* lamp_ = nullptr;
};

}  // namespace gw
