// The positions file of the teleport slots: nine 48-byte position blocks in slot order, exactly as
// they were read from game memory, 432 bytes with no header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "files/file_error.h"

namespace gw {

inline constexpr std::size_t kPositionSlotCount = 9;
inline constexpr std::size_t kPositionBlockSize = 48;
inline constexpr std::size_t kPositionsFileSize = kPositionSlotCount * kPositionBlockSize;

using PositionBlock = std::array<std::uint8_t, kPositionBlockSize>;
using PositionSlots = std::array<PositionBlock, kPositionSlotCount>;

struct PositionsFileRead {
    std::optional<PositionSlots> slots;  // all nine, or nothing on error
    FileError error;
};

// A missing or unreadable file, or one of any size but 432 bytes, is an error and gives no slots at all.
PositionsFileRead readPositionsFile(const std::filesystem::path& path);

// Creates or replaces the file whole; nothing on success.
std::optional<FileError> writePositionsFile(const std::filesystem::path& path, const PositionSlots& slots);

}  // namespace gw
