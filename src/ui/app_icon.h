// The program's icon, a steel gear, painted at every size the window system asks for; the same
// drawing ships as packaging/gearwick.svg for the desktop menus.
#pragma once

#include <QIcon>

namespace gw {

QIcon applicationIcon();

}  // namespace gw
