// Where the program's words go when it shows no window (--help, --version, --export-chart): the
// terminal on Linux. A Windows window program has no console of its own: it takes the console it was
// started from, if any, and with neither that nor a redirected standard error it shows a message box.
#pragma once

#include <string>

namespace gw {

// Called first thing in main: on Windows, attaches to the console of the program that started this one.
void useStartingConsole();
// An error of a run without a window (UTF-8), with the program's name in front where it goes to a stream.
void reportError(const std::string& text);

}  // namespace gw
