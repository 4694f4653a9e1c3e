// The status bar `StatusBar`: the lamp `JvLEDLFS` in panel 0, the game state, player, car, track
// and where the player is in panels 1 to 5, and the process hint. A note on the last action lies over
// panels 2 to 5 while it lasts; the lamp and the game state stay in sight.
#pragma once

#include <QColor>
#include <QStatusBar>
#include <array>

#include "app/window_model.h"

class QLabel;

namespace gw {

class Led;

inline const QColor kGameLampColour{0, 255, 0};
inline const QColor kGameWarningLampColour{255, 204, 0};

class GameStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit GameStatusBar(QWidget* parent);

    void showStatus(const StatusTexts& status);
    QLabel* panel(int index) const { return panels_.at(static_cast<std::size_t>(index)); }
    Led* lamp() const { return lamp_; }
    // `StatusNote`: hidden while there is no note; its tool tip holds the whole text.
    QLabel* note() const { return note_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitGameState();
    void placeNote();

    std::array<QLabel*, 6> panels_{};
    Led* lamp_ = nullptr;
    QLabel* note_ = nullptr;
    QString noteText_;
};

}  // namespace gw
