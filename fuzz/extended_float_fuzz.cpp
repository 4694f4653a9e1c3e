// The 80-bit float text codec: decode of encode is the identity for every finite double, and any text
// decodes without harm.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "files/extended_float.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)gw::parseFloatText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (size >= sizeof(double)) {
        double value = 0;
        std::memcpy(&value, data, sizeof value);
        if (std::isfinite(value)) {
            const std::optional<double> back = gw::fromExtended(gw::toExtended(value));
            FUZZ_CHECK(back.has_value());
            FUZZ_CHECK(std::memcmp(&*back, &value, sizeof value) == 0);
            const gw::FloatText text = gw::parseFloatText(gw::formatExtendedHex(value));
            FUZZ_CHECK(text.status == gw::FloatTextStatus::Value);
            FUZZ_CHECK(std::memcmp(&text.value, &value, sizeof value) == 0);
        }
    }
    if (size >= 10) {
        gw::ExtendedBytes bytes{};
        std::memcpy(bytes.data(), data, bytes.size());
        // A finite result encodes back to an extended value that decodes to itself.
        if (const std::optional<double> value = gw::fromExtended(bytes)) {
            FUZZ_CHECK(std::isfinite(*value));
            FUZZ_CHECK(gw::fromExtended(gw::toExtended(*value)) == value);
        }
    }
    return 0;
}
