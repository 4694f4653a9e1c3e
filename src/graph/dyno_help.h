// The short "How to Dyno" help of the graph page.
#pragma once

#include <string>
#include <string_view>

#include "platform/prompter.h"

namespace gw {

inline constexpr std::string_view kDynoHelpText =
    "Choose Dyno preset, put car in high gear (say 4th) and disable auto gear shift (Shift+G).\r\n\r\n"
    "Enable graph reading and then floor it!\r\n\r\n"
    "Hint: freeze car so you don't crash :)";

// `sbDynoClick`: the help as an information box.
inline void sbDynoClick(Prompter& prompter) { prompter.showMessage(MessageKind::Information, std::string(kDynoHelpText)); }

}  // namespace gw
