// The positions file: any content either gives all nine slots, exactly the first 432 bytes, or an
// error and none; what loads saves back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "files/positions_file.h"
#include "fuzz_check.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path path = writeFuzzFile("positions.cp", data, size);
    const gw::PositionsFileRead read = gw::readPositionsFile(path);
    FUZZ_CHECK(read.slots.has_value() == (size == gw::kPositionsFileSize));
    if (!read.slots) {
        FUZZ_CHECK(!read.error.reason.empty());
        return 0;
    }
    FUZZ_CHECK(std::memcmp(read.slots->data(), data, gw::kPositionsFileSize) == 0);
    FUZZ_CHECK(!gw::writePositionsFile(path, *read.slots));
    const gw::PositionsFileRead again = gw::readPositionsFile(path);
    FUZZ_CHECK(again.slots == read.slots);
    return 0;
}
