// Ties the demo's simulator to this program: it ends when the program ends, however the program ends (a
// kill leaves no time to stop it), so no stale stand-in is left for a later run to take for the game.
// Nothing else ends it: the simulator itself runs on when whatever started it ends, as the game does.
// Linux: the child asks for a signal at its parent's death. Windows: a job that kills its processes when
// its one handle, held by this program, closes.
#pragma once

#include <QProcess>
#include <QString>

namespace gw {

// Before the start.
void tieBeforeStart(QProcess& process);
// Once it has started; empty, or why the tie could not be made (the simulator then runs untied).
QString tieAfterStart(QProcess& process);

}  // namespace gw
