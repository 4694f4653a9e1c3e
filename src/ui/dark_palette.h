// The colours of `gearwick --dark`: Fusion's roles on a dark ground, for desktops whose own theme
// does not reach Qt programs.
#pragma once

#include <QPalette>

namespace gw {

QPalette darkPalette();

// Red for failure texts, readable on the palette's ground whether it is light or dark.
QColor failureColour(const QPalette& palette);

}  // namespace gw
