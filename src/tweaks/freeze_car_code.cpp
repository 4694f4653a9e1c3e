#include "tweaks/freeze_car_code.h"

#include "files/whole_file.h"
#include "game/release.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace gw {
namespace {

// One line per release: the release code, then the 18 bytes of sites 1 to 3 in hexadecimal.
std::string lineOf(Release release, const FreezeSiteBytes& bytes) {
    std::string line(releaseInfo(release).code);
    for (const auto& site : bytes) {
        for (std::uint8_t byte : site) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned>(byte));
            line += hex;
        }
    }
    return line;
}

std::optional<std::pair<Release, FreezeSiteBytes>> parseLine(const std::string& line) {
    std::istringstream in(line);
    std::string code;
    if (!(in >> code)) return std::nullopt;
    const std::optional<Release> release = releaseFromCode(code);
    if (!release) return std::nullopt;
    FreezeSiteBytes bytes{};
    for (auto& site : bytes) {
        for (std::uint8_t& byte : site) {
            unsigned value = 0;
            if (!(in >> std::hex >> value) || value > 0xFF) return std::nullopt;
            byte = static_cast<std::uint8_t>(value);
        }
    }
    std::string extra;
    if (in >> extra) return std::nullopt;
    for (const auto& site : bytes) {
        if (FreezeCarCode::isPatched(site)) return std::nullopt;
    }
    return std::make_pair(*release, bytes);
}

}  // namespace

FreezeCarCode::FreezeCarCode(std::filesystem::path file) : file_(std::move(file)) {
    if (file_.empty()) return;
    FileContent content;
    if (readWholeFile(file_, content) || !content.exists) return;
    std::istringstream lines(content.bytes);
    std::string line;
    while (std::getline(lines, line)) {
        if (auto parsed = parseLine(line)) known_[parsed->first] = parsed->second;
    }
}

std::optional<FreezeSiteBytes> FreezeCarCode::ownBytes(Release release) const {
    const auto found = known_.find(release);
    if (found == known_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> FreezeCarCode::remember(Release release, const FreezeSiteBytes& bytes) {
    for (const auto& site : bytes) {
        if (isPatched(site)) return std::nullopt;
    }
    const auto found = known_.find(release);
    if (found != known_.end() && found->second == bytes) return std::nullopt;
    known_[release] = bytes;
    if (file_.empty()) return std::nullopt;
    std::string text;
    for (const auto& [knownRelease, knownBytes] : known_) text += lineOf(knownRelease, knownBytes) + "\n";
    if (const auto error = writeWholeFile(file_, text)) return displayPath(error->path) + ": " + error->reason;
    return std::nullopt;
}

bool FreezeCarCode::isPatched(const std::array<std::uint8_t, kFreezeSiteLength>& site) {
    return std::all_of(site.begin(), site.end(), [](std::uint8_t byte) { return byte == kFreezeNop; });
}

}  // namespace gw
