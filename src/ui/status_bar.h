// The status bar `StatusBar`: the lamp `JvLEDLFS` in panel 0, the game state, player, car, track
// and where the player is in panels 1 to 5, and the process hint. A note on the last action lies over
// panels 2 to 5 while it lasts; the lamp and the game state stay in sight. While no game runs, the
// driver's panel, empty then, holds the button "Start LFS"; the context menu of the lamp, the game state
// and that button also sets the game command.
#pragma once

#include <QColor>
#include <QStatusBar>
#include <array>

#include "app/window_model.h"

class QLabel;
class QToolButton;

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
    // `sbStartLFS`: shown only while no game runs.
    QToolButton* startButton() const { return startButton_; }

Q_SIGNALS:
    void startGameRequested();
    void gameCommandRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitGameState();
    void placeNote();
    void showGameMenu(QWidget* source, const QPoint& position);

    std::array<QLabel*, 6> panels_{};
    Led* lamp_ = nullptr;
    QLabel* note_ = nullptr;
    QToolButton* startButton_ = nullptr;
    QString noteText_;
    bool running_ = false;
};

}  // namespace gw
