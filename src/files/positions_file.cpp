/*
 * Reads and writes the positions file as raw bytes, with no parsing beyond the size check: each
 * slot's block is copied in order between the file and a PositionSlots array.
 */
#include "files/positions_file.h"

#include <cerrno>
#include <string>
#include <system_error>

#include "files/whole_file.h"

namespace gw {

PositionsFileRead readPositionsFile(const std::filesystem::path& path) {
    PositionsFileRead result;
    FileContent content;
    if (std::optional<FileError> error = readWholeFile(path, content)) {
        result.error = *error;
        return result;
    }
    // A missing file reads without error but with exists false, so it is reported here with the
    // system's "no such file" text.
    if (!content.exists) {
        result.error = FileError{path, std::generic_category().message(ENOENT)};
        return result;
    }
    // Any other size is another kind of file: its first 432 bytes would throw the car anywhere.
    if (content.bytes.size() != kPositionsFileSize) {
        result.error = FileError{path, "the file holds " + std::to_string(content.bytes.size()) +
                                           " bytes, a positions file has " + std::to_string(kPositionsFileSize)};
        return result;
    }
    // Value-initialized, so every byte starts at zero before the copy.
    PositionSlots slots{};
    for (std::size_t slot = 0; slot < kPositionSlotCount; ++slot) {
        for (std::size_t i = 0; i < kPositionBlockSize; ++i) {
            // Slot k takes file bytes k×48 to k×48+47; for example, slot 2 takes bytes 96 to 143.
            slots[slot][i] = static_cast<std::uint8_t>(content.bytes[slot * kPositionBlockSize + i]);
        }
    }
    result.slots = slots;
    return result;
}

std::optional<FileError> writePositionsFile(const std::filesystem::path& path, const PositionSlots& slots) {
    std::string bytes;
    bytes.reserve(kPositionsFileSize);
    for (const PositionBlock& block : slots) {
        for (std::uint8_t byte : block) bytes.push_back(static_cast<char>(byte));
    }
    return writeWholeFile(path, bytes);
}

}  // namespace gw
