#include "sim/windows/game_area.h"

// An uninitialised ("b") section: it takes room in memory, none in the file. Its size runs from
// 0x401000, where the link places it, to kGameAreaEnd.
asm(".section .gwgame,\"bw\"\n"
    ".globl gw_game_area\n"
    "gw_game_area:\n"
    ".space 0xBFF000\n"
    ".text\n");

namespace gw::sim {

static_assert(kGameAreaEnd - 0x401000 == 0xBFF000, "the game area's size must match its section");

}  // namespace gw::sim
