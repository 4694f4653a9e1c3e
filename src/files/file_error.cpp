/*
 * Converts paths to UTF-8 text for the program's messages.
 */
#include "files/file_error.h"

namespace gw {

std::string displayPath(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

}  // namespace gw
