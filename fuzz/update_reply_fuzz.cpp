// The update service's reply: any bytes give a release number or nothing, never harm.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "ui/update_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)gw::latestRelease(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
