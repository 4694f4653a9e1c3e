// The map files shipped in the source tree's maps/ folder, compiled into the program as text.
#pragma once

#include <span>
#include <string_view>

namespace gw {

struct BuiltInMapText {
    std::string_view file;  // "7D.gwmap"
    std::string_view text;
};

// In file-name order, which is the order their probes are tried in.
std::span<const BuiltInMapText> builtInMapTexts();

}  // namespace gw
