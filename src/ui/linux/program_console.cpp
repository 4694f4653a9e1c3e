/*
 * Linux needs no console set-up, so useStartingConsole does nothing, and errors are printed to
 * standard error with the program's name in front.
 */
#include "ui/program_console.h"

#include <cstdio>

namespace gw {

void useStartingConsole() {}

void reportError(const std::string& text) { std::fprintf(stderr, "gearwick: %s\n", text.c_str()); }

}  // namespace gw
