/*
 * Keeps the game's own code for the three freeze-car sites in a text file, one line per release
 * code and image fingerprint, and hands it back only for a matching key. The constructor reads the
 * file. Lines that pass every check go into known_. Lines that name a key but whose bytes fail go
 * into refused_ with a reason. remember adds new bytes to known_, re-reads the file under a lock
 * to merge lines another program added, and rewrites it whole. Every parsed line goes through
 * shapeRefusal, so no-op or filler bytes are never given out to be written into code.
 */
#include "tweaks/freeze_car_code.h"

#include "files/file_lock.h"
#include "files/whole_file.h"
#include "game/release.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

namespace gw {
namespace {

// The first word of a heading line, "#", is not a two-character release code, so parseLine skips
// these lines when the file is read back.
constexpr std::string_view kFileHeading =
    "# Gearwick: the game's own code at the three \"Freeze car!\" sites, kept to unfreeze the car.\n"
    "# One line per release and build of lfs.exe: release, stamp= and size= of the executable's\n"
    "# image header, then the 18 bytes of sites 1 to 3 in hexadecimal.\n";
constexpr std::string_view kStampKey = "stamp=";
constexpr std::string_view kSizeKey = "size=";

// Eight uppercase digits, the exact form parseKeyed reads back; the buffer holds them and the
// terminator.
std::string hex32(std::uint32_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

// One line per key: the release code, stamp=, size=, then all eighteen bytes, each with a leading
// space. For example, a stamp of 0x1A2B is written as stamp=00001A2B.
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
    // A token of another length or key is refused: "stamp=1A2B" is four digits short.
    if (token.size() != key.size() + 8 || token.compare(0, key.size(), key) != 0) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = key.size(); i < token.size(); ++i) {
        const char c = token[i];
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else return std::nullopt;
        // Each digit shifts in four bits: "stamp=0000001F" ends with 0x1 << 4 | 0xF = 0x1F. Eight
        // digits fill exactly 32 bits, so nothing overflows.
        value = value << 4 | digit;
    }
    return value;
}

// A parsed line. code and build form the map key whether or not refusal is empty.
struct KeptLine {
    std::string code;
    ImageFingerprint build;
    FreezeSiteBytes bytes;
    // Why the bytes are not the game's own code; empty for a line that is.
    std::string refusal;
};

std::string hexSite(const FreezeSite& site) {
    std::string text;
    for (const std::uint8_t byte : site) {
        char hex[4];
        // The separator goes before every byte but the first, so the bytes come out joined by
        // single spaces.
        std::snprintf(hex, sizeof hex, "%s%02X", text.empty() ? "" : " ", static_cast<unsigned>(byte));
        text += hex;
    }
    return text;
}

// The file is anyone's to edit, and its bytes go into the game's code: a site must look like the start
// of the game's own instructions, never the no-ops of the freeze or the CC filler between functions.
std::string shapeRefusal(const FreezeSiteBytes& bytes) {
    // A site that starts with a no-op or the filler byte, or whose bytes are all the same, refuses
    // the whole set. The reason names the first such site, counted from 1.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const FreezeSite& site = bytes[i];
        const bool filler = site.front() == kFreezeNop || site.front() == kFreezeFiller ||
                            std::all_of(site.begin(), site.end(), [&](std::uint8_t b) { return b == site.front(); });
        if (filler)
            return "site " + std::to_string(i + 1) + " reads " + hexSite(site) +
                   ", which is filler or the freeze's own no-ops, not the game's code";
    }
    return {};
}

// Nothing for a line that names no release and build; a line that does but whose bytes are not of the
// site's shape comes back with the reason.
std::optional<KeptLine> parseLine(const std::string& line) {
    std::istringstream in(line);
    std::string code, stamp, size;
    // A line with fewer than three words, such as a blank one, names no key and is skipped.
    if (!(in >> code >> stamp >> size)) return std::nullopt;
    // Any release code: the maps of user-added releases are as good as the built-in ones.
    const bool release = code.size() == 2;
    const std::optional<std::uint32_t> stampValue = parseKeyed(stamp, kStampKey);
    const std::optional<std::uint32_t> sizeValue = parseKeyed(size, kSizeKey);
    // A line without both keys and a two-character code is ignored rather than refused, so it
    // never shows up in refusal().
    if (!release || !stampValue || !sizeValue) return std::nullopt;
    KeptLine kept{code, {*stampValue, *sizeValue}, {}, {}};
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    constexpr std::size_t kBytes = kFreezeSiteLength * 3;
    // From here on the key is known, so faults are returned as refusals that refusal() can report
    // later.
    if (words.size() != kBytes) {
        kept.refusal = "it holds " + std::to_string(words.size()) + " bytes, not the " + std::to_string(kBytes) +
                       " of the three sites";
        return kept;
    }
    for (std::size_t i = 0; i < kBytes; ++i) {
        const std::string& word = words[i];
        unsigned value = 0;
        // from_chars in base 16 takes no sign or prefix and end must reach the word's end; the
        // length check also refuses "A" or "0AB".
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
        if (word.size() != 2 || error != std::errc() || end != word.data() + word.size()) {
            kept.refusal = "\"" + word + "\" is not a byte in hexadecimal";
            return kept;
        }
        // Word i goes to site i / 6, byte i % 6: word 7 lands in bytes[1][1], the second byte of
        // the second site.
        kept.bytes[i / kFreezeSiteLength][i % kFreezeSiteLength] = static_cast<std::uint8_t>(value);
    }
    kept.refusal = shapeRefusal(kept.bytes);
    return kept;
}

}  // namespace

void FreezeCarCode::readFile(std::map<Key, FreezeSiteBytes>& into, std::map<Key, std::string>* refused) const {
    FileContent content;
    // A read that reports a problem, or a file that does not exist, leaves `into` untouched.
    // Linked files are refused.
    if (readWholeFile(file_, content, kLargestLoadedFile, Links::Refuse) || !content.exists) return;
    std::istringstream lines(content.bytes);
    std::string line;
    // Counts every line from 1, headings and skipped lines included, so the refusal names the line
    // a user sees in an editor.
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const std::optional<KeptLine> kept = parseLine(line);
        if (!kept) continue;
        const Key key{kept->code, kept->build};
        if (kept->refusal.empty()) {
            // A later line for the same key overwrites an earlier one.
            into[key] = kept->bytes;
        } else if (refused != nullptr) {
            (*refused)[key] = "line " + std::to_string(number) + " of \"" + displayPath(file_) + "\" is refused: " +
                              kept->refusal + ".";
        }
    }
}

FreezeCarCode::FreezeCarCode(std::filesystem::path file) : file_(std::move(file)) {
    // An empty path reads nothing and leaves both maps empty.
    if (!file_.empty()) readFile(known_, &refused_);
}

std::optional<std::string> FreezeCarCode::refusal(std::string_view releaseCode, const ImageFingerprint& build) const {
    // A key with good bytes has no refusal, even if another line for it was refused.
    if (known_.contains({std::string(releaseCode), build})) return std::nullopt;
    const auto found = refused_.find({std::string(releaseCode), build});
    if (found == refused_.end()) return std::nullopt;
    return found->second;
}

std::optional<FreezeSiteBytes> FreezeCarCode::ownBytes(std::string_view releaseCode, const ImageFingerprint& build) const {
    const auto found = known_.find({std::string(releaseCode), build});
    if (found == known_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> FreezeCarCode::remember(std::string_view releaseCode, const ImageFingerprint& build,
                                                   const FreezeSiteBytes& bytes) {
    // Bytes that fail the shape check are not kept, and the caller still gets no error.
    if (!ofTheSitesShape(bytes)) return std::nullopt;
    const Key key{std::string(releaseCode), build};
    const auto found = known_.find(key);
    // Bytes already known and equal need no rewrite of the file.
    if (found != known_.end() && found->second == bytes) return std::nullopt;
    known_[key] = bytes;
    if (file_.empty()) return std::nullopt;
    // Another Gearwick program may have kept the code of other builds since this one read the file:
    // read again and merged under a lock, neither program's lines are lost.
    const FileLock lock(lockFileOf(file_));
    std::map<Key, FreezeSiteBytes> onDisk;
    readFile(onDisk, nullptr);
    // try_emplace keeps this run's bytes for a key that both hold, so what was just read from the
    // game wins over the file.
    for (const auto& [keptKey, keptBytes] : onDisk) known_.try_emplace(keptKey, keptBytes);
    std::string text(kFileHeading);
    for (const auto& [keptKey, keptBytes] : known_) text += lineOf(keptKey.first, keptKey.second, keptBytes) + "\n";
    // On a failed write the bytes stay in known_ for this run, and the path with the reason is
    // returned.
    if (const auto error = writeWholeFile(file_, text, Links::Refuse)) return displayPath(error->path) + ": " + error->reason;
    return std::nullopt;
}

// Only the first byte decides, so a site counts as patched even if its later bytes differ.
bool FreezeCarCode::isPatched(const FreezeSite& site) { return site.front() == kFreezeNop; }

bool FreezeCarCode::anyPatched(const FreezeSiteBytes& bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](const FreezeSite& site) { return isPatched(site); });
}

bool FreezeCarCode::ofTheSitesShape(const FreezeSiteBytes& bytes) { return shapeRefusal(bytes).empty(); }

}  // namespace gw
