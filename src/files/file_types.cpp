/*
 * Holds the table of value-file types in filter-list order and builds from it each type's
 * extension, the dialogs' filter text and the default names.
 */
#include "files/file_types.h"

namespace gw {

const std::array<FileTypeEntry, 7> kFileTypes{{
    {ValueFileType::CarType, "CarType", "ct"},
    {ValueFileType::CarPosition, "CarPosition", "cp"},
    {ValueFileType::OnTrack, "OnTrack", "ot"},
    {ValueFileType::Engine, "Engine", "eng"},
    {ValueFileType::DemoEngine, "Demo car engine", "de"},
    {ValueFileType::DemoWheels, "Demo car wheels", "dw"},
    {ValueFileType::All, "All settings", "all"},
}};

namespace {

// Relies on each type's row sitting at its enum value minus 1. at() throws std::out_of_range
// outside 1 to 7, since 0 wraps to a huge index.
const FileTypeEntry& entryOf(ValueFileType type) { return kFileTypes.at(static_cast<std::size_t>(type) - 1); }

}  // namespace

int filterIndex(ValueFileType type) { return static_cast<int>(type); }

std::string fileTypeExtension(ValueFileType type, std::string_view releaseCode) {
    return "gw" + std::string(releaseCode) + std::string(entryOf(type).kind);
}

// Each entry adds "description|pattern", and entries are joined by '|'.
std::string fileFilterText(std::string_view releaseCode) {
    std::string filter;
    for (const FileTypeEntry& entry : kFileTypes) {
        if (!filter.empty()) filter += '|';
        filter += "Gearwick " + std::string(releaseCode) + " " + std::string(entry.name) + " file|*." +
                  fileTypeExtension(entry.type, releaseCode);
    }
    return filter;
}

std::string defaultFileExtension(std::string_view releaseCode) {
    return fileTypeExtension(ValueFileType::CarType, releaseCode);
}

std::string defaultSectionName(std::string_view releaseCode) { return "gw" + std::string(releaseCode); }

}  // namespace gw
