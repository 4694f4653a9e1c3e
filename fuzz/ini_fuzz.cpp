// The INI store: any text parses; what it saves parses again to the same sections, keys and values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/ini_file.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    gw::IniFile first;
    first.setText(text);
    gw::IniFile second;
    second.setText(first.text());
    FUZZ_CHECK(first.sectionNames() == second.sectionNames());
    for (const std::string& section : first.sectionNames()) {
        FUZZ_CHECK(first.keyNames(section) == second.keyNames(section));
        for (const std::string& key : first.keyNames(section)) {
            FUZZ_CHECK(first.read(section, key) == second.read(section, key));
        }
    }
    // A change goes in and comes back out.
    second.write("Fuzz", "Key", "Value");
    gw::IniFile third;
    third.setText(second.text());
    FUZZ_CHECK(third.read("Fuzz", "Key") == std::optional<std::string>("Value"));
    return 0;
}
