// The seven file types of the open and save dialogs and their release-dependent extensions
// ("gw" + release code + kind, e.g. "gw7Deng").
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace gw {

// The value is the type's index in the dialogs' filter list, counted from 1.
enum class ValueFileType : std::uint8_t {
    CarType = 1,
    CarPosition = 2,
    OnTrack = 3,
    Engine = 4,
    DemoEngine = 5,
    DemoWheels = 6,
    All = 7,
};

struct FileTypeEntry {
    ValueFileType type;
    std::string_view name;  // between "Gearwick <release> " and " file"
    std::string_view kind;  // after "gw" + release code in the extension
};

extern const std::array<FileTypeEntry, 7> kFileTypes;

int filterIndex(ValueFileType type);
// "gw7Dct" for the car types with release 7D; "gwct" before any release is known.
std::string fileTypeExtension(ValueFileType type, std::string_view releaseCode);
// "Gearwick 7D CarType file|*.gw7Dct|...|Gearwick 7D All settings file|*.gw7Dall".
std::string fileFilterText(std::string_view releaseCode);
// The extension both dialogs start with: that of the car-type files.
std::string defaultFileExtension(std::string_view releaseCode);
// The value-file store's default section: "gw" + release code.
std::string defaultSectionName(std::string_view releaseCode);

}  // namespace gw
