#include "game/release.h"

namespace gw {

const ReleaseInfo& releaseInfo(Release release) { return kReleaseInfo[static_cast<std::size_t>(release)]; }

std::optional<Release> releaseFromCode(std::string_view code) {
    for (const auto& info : kReleaseInfo)
        if (info.code == code) return info.release;
    return std::nullopt;
}

bool isFamily06(Release release) { return static_cast<std::size_t>(release) < 4; }

bool isFamily06(std::string_view code) {
    const auto release = releaseFromCode(code);
    return release && isFamily06(*release);
}

std::optional<Release> detectRelease(const GameMemory& memory) {
    for (const auto& info : kReleaseInfo)
        if (memory.readString(GameLocation::absolute(info.probeAddress), 4) == info.versionText)
            return info.release;
    return std::nullopt;
}

}  // namespace gw
