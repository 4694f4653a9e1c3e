// The dialog behind "Game command...": the command line that starts the game, the folder it starts
// in, and the game's InSim port beside them. It checks that the line can be split into words before it lets the user confirm.
#pragma once

#include <QDialog>

#include "app/game_settings.h"
#include "game/insim_client.h"

#include <cstdint>

class QLabel;
class QLineEdit;
class QSpinBox;

namespace gw {

class GameCommandDialog : public QDialog {
    Q_OBJECT
public:
    // `inSimPort`: [insim] Port; 0 means never.
    GameCommandDialog(const GameCommand& command, QWidget* parent, std::uint16_t inSimPort = kDefaultInSimPort);

    GameCommand command() const;
    std::uint16_t inSimPort() const;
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
    QSpinBox* inSimPort_ = nullptr;
    QLabel* problem_ = nullptr;
};

}  // namespace gw
