// The game command that help texts give as an example: how LFS is started on this system.
#pragma once

#include <string_view>

namespace gw {

// "wine C:\LFS\LFS.exe" on Linux, "C:\LFS\LFS.exe" on Windows.
std::string_view exampleGameCommand();

}  // namespace gw
