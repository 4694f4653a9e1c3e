// The part of the Windows simulator's own image that holds the game's static data: an empty section
// that the link puts at 0x401000, right after the image header at 0x400000, with the simulator's code
// after it (see src/CMakeLists.txt). Wine lets nothing else be allocated in that range.
#pragma once

#include "platform/process_memory.h"

namespace gw::sim {

inline constexpr GameAddress kGameAreaBegin = 0x400000;
// One past the last byte; the linker puts the simulator's code here.
inline constexpr GameAddress kGameAreaEnd = 0x1000000;

}  // namespace gw::sim
