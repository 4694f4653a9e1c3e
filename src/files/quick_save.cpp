/*
 * Maps each quick-save slot to its file name and section, and picks the folder its file lives in.
 */
#include "files/quick_save.h"

#include "files/whole_file.h"

namespace gw {

const std::array<QuickSlotEntry, 3> kQuickSlots{{
    {QuickSlot::CarType, "ct", "CarType"},
    {QuickSlot::DemoEngine, "de", "DemoCarEngine"},
    {QuickSlot::DemoWheels, "dw", "DemoCarWheels"},
}};

namespace {

// The table is indexed by the enum's value, so its rows must stay in enum order. at() throws for a
// value past the third row.
const QuickSlotEntry& entryOf(QuickSlot slot) { return kQuickSlots.at(static_cast<std::size_t>(slot)); }

}  // namespace

std::string quickSlotFileName(QuickSlot slot, std::string_view releaseCode) {
    // Example: CarType with release code "7D" gives "quicksave.gw7Dct".
    return "quicksave.gw" + std::string(releaseCode) + std::string(entryOf(slot).kind);
}

std::string_view quickSlotSection(QuickSlot slot) { return entryOf(slot).section; }

std::filesystem::path quickSaveFolder(const std::filesystem::path& executableFolder,
                                      const std::filesystem::path& dataFolder) {
    return folderIsWritable(executableFolder) ? executableFolder : dataFolder;
}

}  // namespace gw
