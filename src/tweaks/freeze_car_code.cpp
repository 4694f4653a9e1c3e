#include "tweaks/freeze_car_code.h"

#include "files/file_lock.h"
#include "files/whole_file.h"
#include "game/release.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string_view>

namespace gw {
namespace {

constexpr std::string_view kFileHeading =
    "# Gearwick: the game's own code at the three \"Freeze car!\" sites, kept to unfreeze the car.\n"
    "# One line per release and build of lfs.exe: release, stamp= and size= of the executable's\n"
    "# image header, then the 18 bytes of sites 1 to 3 in hexadecimal.\n";
constexpr std::string_view kStampKey = "stamp=";
constexpr std::string_view kSizeKey = "size=";

std::string hex32(std::uint32_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

std::string lineOf(const std::string& code, const ImageFingerprint& build, const FreezeSiteBytes& bytes) {
    std::string line(code);
    line += " " + std::string(kStampKey) + hex32(build.timeDateStamp) + " " + std::string(kSizeKey) +
            hex32(build.sizeOfImage);
    for (const auto& site : bytes) {
        for (std::uint8_t byte : site) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned>(byte));
            line += hex;
        }
    }
    return line;
}

// "key=" followed by exactly eight hexadecimal digits.
std::optional<std::uint32_t> parseKeyed(const std::string& token, std::string_view key) {
    if (token.size() != key.size() + 8 || token.compare(0, key.size(), key) != 0) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = key.size(); i < token.size(); ++i) {
        const char c = token[i];
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else return std::nullopt;
        value = value << 4 | digit;
    }
    return value;
}

struct KeptLine {
    std::string code;
    ImageFingerprint build;
    FreezeSiteBytes bytes;
};

std::optional<KeptLine> parseLine(const std::string& line) {
    std::istringstream in(line);
    std::string code, stamp, size;
    if (!(in >> code >> stamp >> size)) return std::nullopt;
    // Any release code: the maps of user-added releases are as good as the built-in ones.
    const bool release = code.size() == 2;
    const std::optional<std::uint32_t> stampValue = parseKeyed(stamp, kStampKey);
    const std::optional<std::uint32_t> sizeValue = parseKeyed(size, kSizeKey);
    if (!release || !stampValue || !sizeValue) return std::nullopt;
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
    if (FreezeCarCode::anyPatched(bytes)) return std::nullopt;
    return KeptLine{code, {*stampValue, *sizeValue}, bytes};
}

}  // namespace

void FreezeCarCode::readFile(std::map<Key, FreezeSiteBytes>& into) const {
    FileContent content;
    if (readWholeFile(file_, content, kLargestLoadedFile, Links::Refuse) || !content.exists) return;
    std::istringstream lines(content.bytes);
    std::string line;
    while (std::getline(lines, line)) {
        if (auto kept = parseLine(line)) into[{kept->code, kept->build}] = kept->bytes;
    }
}

FreezeCarCode::FreezeCarCode(std::filesystem::path file) : file_(std::move(file)) {
    if (!file_.empty()) readFile(known_);
}

std::optional<FreezeSiteBytes> FreezeCarCode::ownBytes(std::string_view releaseCode, const ImageFingerprint& build) const {
    const auto found = known_.find({std::string(releaseCode), build});
    if (found == known_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> FreezeCarCode::remember(std::string_view releaseCode, const ImageFingerprint& build,
                                                   const FreezeSiteBytes& bytes) {
    if (anyPatched(bytes)) return std::nullopt;
    const Key key{std::string(releaseCode), build};
    const auto found = known_.find(key);
    if (found != known_.end() && found->second == bytes) return std::nullopt;
    known_[key] = bytes;
    if (file_.empty()) return std::nullopt;
    // Another Gearwick program may have kept the code of other builds since this one read the file:
    // read again and merged under a lock, neither program's lines are lost.
    const FileLock lock(lockFileOf(file_));
    std::map<Key, FreezeSiteBytes> onDisk;
    readFile(onDisk);
    for (const auto& [keptKey, keptBytes] : onDisk) known_.try_emplace(keptKey, keptBytes);
    std::string text(kFileHeading);
    for (const auto& [keptKey, keptBytes] : known_) text += lineOf(keptKey.first, keptKey.second, keptBytes) + "\n";
    if (const auto error = writeWholeFile(file_, text, Links::Refuse)) return displayPath(error->path) + ": " + error->reason;
    return std::nullopt;
}

bool FreezeCarCode::isPatched(const FreezeSite& site) { return site.front() == kFreezeNop; }

bool FreezeCarCode::anyPatched(const FreezeSiteBytes& bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](const FreezeSite& site) { return isPatched(site); });
}

}  // namespace gw
