/*
 * Supplies a sample command line that starts LFS under Wine.
 */
#include "platform/game_command_example.h"

namespace gw {

std::string_view exampleGameCommand() { return "wine 'C:\\LFS\\LFS.exe'"; }

}  // namespace gw
