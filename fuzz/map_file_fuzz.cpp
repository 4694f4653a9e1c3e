// Map files: any text is either a map or a refusal that names a line of the file; a map written out
// reads back as the same map, and a refusal quotes the file's text with no control character left raw
// cut short.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz_check.h"
#include "game/map_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const gw::MapFileResult result = gw::parseMapFile(text, "fuzz.gwmap");
    if (const auto* refusal = std::get_if<gw::MapFileRefusal>(&result)) {
        const std::string message = refusal->message();
        FUZZ_CHECK(!refusal->reason.empty());
        FUZZ_CHECK(refusal->line >= 0);
        for (const char c : message) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        // The file name, the line, the key and the reason's own words around two quoted pieces.
        FUZZ_CHECK(message.size() < 4000);
        return 0;
    }
    const gw::MapFile& map = std::get<gw::MapFile>(result);
    FUZZ_CHECK(map.code.size() == 2);
    FUZZ_CHECK(!map.probeText.empty() && map.probeText.size() <= 4);
    const std::string written = gw::mapFileText(map);
    const gw::MapFileResult again = gw::parseMapFile(written, "again.gwmap");
    FUZZ_CHECK(std::holds_alternative<gw::MapFile>(again));
    const gw::MapFile& reread = std::get<gw::MapFile>(again);
    FUZZ_CHECK(reread.code == map.code && reread.probeAddress == map.probeAddress &&
               reread.probeText == map.probeText && reread.family06 == map.family06);
    FUZZ_CHECK(gw::mapFileText(reread) == written);
    return 0;
}
