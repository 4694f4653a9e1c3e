// The three one-click quick-save slots: one file per kind and release ("quicksave.gw7Dct"), kept next
// to the executable when that folder is writable and in the user's data folder otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace gw {

enum class QuickSlot : std::uint8_t { CarType, DemoEngine, DemoWheels };

struct QuickSlotEntry {
    QuickSlot slot;
    std::string_view kind;     // after "quicksave.gw" + release code
    std::string_view section;  // the slot file's only section
};

extern const std::array<QuickSlotEntry, 3> kQuickSlots;

inline constexpr std::string_view kQuickSlotEmpty = "Quick save slot is empty.";

std::string quickSlotFileName(QuickSlot slot, std::string_view releaseCode);
std::string_view quickSlotSection(QuickSlot slot);

// Installed programs often sit in folders the user may not write to.
std::filesystem::path quickSaveFolder(const std::filesystem::path& executableFolder,
                                      const std::filesystem::path& dataFolder);

}  // namespace gw
