// The dialog behind "Game command...": the command line that starts the game and the folder it starts
// in. It checks that the line can be split into words before it lets the user confirm.
#pragma once

#include <QDialog>

#include "app/game_settings.h"

class QLabel;
class QLineEdit;

namespace gw {

class GameCommandDialog : public QDialog {
    Q_OBJECT
public:
    GameCommandDialog(const GameCommand& command, QWidget* parent);

    GameCommand command() const;
    QLineEdit* commandEdit() const { return command_; }
    QLineEdit* folderEdit() const { return folder_; }
    // Why the line was not taken; hidden while there is nothing to say.
    QLabel* problem() const { return problem_; }

    void accept() override;

private:
    void chooseProgram();
    void chooseFolder();

    QLineEdit* command_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QLabel* problem_ = nullptr;
};

}  // namespace gw
