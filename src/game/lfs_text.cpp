/*
 * Converts between the game's caret-coded byte text and UTF-8. lfsTextToUtf8 gathers bytes of the
 * current code page into a run. It converts that run whenever a switch changes the page, and again
 * when the text ends. utf8ToLfsText converts the other way and puts the page's switch in front.
 * builtInCarName looks a code up in a fixed table.
 */
#include "game/lfs_text.h"

#include <array>
#include <optional>

namespace gw {
namespace {

struct CodePageSwitch {
    char letter;
    // Nothing for a double-byte script (Japanese, Chinese, Korean) that Gearwick has no table for.
    std::optional<CodePage> codePage;
};

// Entries without a code page make the run pass ASCII through and turn each byte pair from 0x80 up
// into a single '?'.
constexpr std::array<CodePageSwitch, 10> kSwitches = {{
    {'L', CodePage::Western},
    {'G', CodePage::Greek},
    {'C', CodePage::Cyrillic},
    {'E', CodePage::CentralEuropean},
    {'T', CodePage::Turkish},
    {'B', CodePage::Baltic},
    {'J', std::nullopt},
    {'H', std::nullopt},
    {'S', std::nullopt},
    {'K', std::nullopt},
}};

struct Escape {
    char letter;
    char character;
};

constexpr std::array<Escape, 11> kEscapes = {{
    {'v', '|'}, {'a', '*'}, {'c', ':'}, {'d', '\\'}, {'s', '/'}, {'q', '?'},
    {'t', '"'}, {'l', '<'}, {'r', '>'}, {'h', '#'}, {'^', '^'},
}};

struct CarName {
    std::string_view code;
    std::string_view name;
};

constexpr std::array<CarName, 20> kCars = {{
    {"UF1", "UF 1000"},          {"XFG", "XF GTI"},      {"XRG", "XR GT"},         {"LX4", "LX4"},
    {"LX6", "LX6"},              {"RB4", "RB4 GT"},      {"FXO", "FXO TURBO"},     {"XRT", "XR GT TURBO"},
    {"RAC", "RACEABOUT"},        {"FZ5", "FZ50"},        {"UFR", "UF GTR"},        {"XFR", "XF GTR"},
    {"FXR", "FXO GTR"},          {"XRR", "XR GTR"},      {"FZR", "FZ50 GTR"},      {"MRT", "MRT5"},
    {"FBM", "FORMULA BMW FB02"}, {"FOX", "FORMULA XR"},  {"FO8", "FORMULA V8"},    {"BF1", "BMW SAUBER F1.06"},
}};

}  // namespace

std::string lfsTextToUtf8(std::string_view text) {
    // Bytes after the first zero are dropped, so padding behind a shorter text never shows.
    if (const auto end = text.find('\0'); end != std::string_view::npos) text = text.substr(0, end);
    std::string out;
    std::optional<CodePage> codePage = CodePage::Western;
    std::string run;  // bytes of the present code page not yet converted
    // Must run before every page change, since the run's bytes belong to the page in force when
    // they were gathered.
    const auto flush = [&] {
        if (run.empty()) return;
        if (codePage) {
            out += ansiToUtf8(run, *codePage);
        } else {
            // A lead byte from 0x80 up takes the next byte with it: 'A', 0x88, 0x9F gives "A?".
            for (std::size_t i = 0; i < run.size(); ++i) {
                if (static_cast<unsigned char>(run[i]) < 0x80) {
                    out += run[i];
                } else {
                    out += '?';
                    ++i;  // the trail byte of the pair
                }
            }
        }
        run.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A caret as the last byte has nothing to act on and is kept.
        if (c != '^' || i + 1 == text.size()) {
            run += c;
            continue;
        }
        const char next = text[i + 1];
        // Colours ^0 to ^9 drop both bytes.
        if (next >= '0' && next <= '9') {
            ++i;
            continue;
        }
        bool taken = false;
        for (const CodePageSwitch& entry : kSwitches) {
            if (entry.letter != next) continue;
            flush();
            codePage = entry.codePage;
            taken = true;
        }
        for (const Escape& escape : kEscapes) {
            if (escape.letter != next) continue;
            // Escapes join the run rather than out, so they stay in order with the bytes around
            // them.
            run += escape.character;
            taken = true;
        }
        if (taken) {
            ++i;
        } else {
            run += c;
        }
    }
    flush();
    return out;
}

std::string utf8ToLfsText(std::string_view utf8, CodePage codePage) {
    std::string out;
    // Only a page listed here gets a switch; Western gets none.
    for (const CodePageSwitch& entry : kSwitches) {
        // The game's texts start in Windows-1252.
        if (entry.codePage == codePage && codePage != CodePage::Western) {
            out += '^';
            out += entry.letter;
        }
    }
    return out + utf8ToAnsi(utf8, codePage);
}

// An exact, case-sensitive match over the twenty codes: "xrt" or a mod's hex id gives an empty
// view.
std::string_view builtInCarName(std::string_view code) {
    for (const CarName& car : kCars) {
        if (car.code == code) return car.name;
    }
    return {};
}

}  // namespace gw
