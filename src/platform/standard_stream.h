// The program's standard output and error as the CLI writes them: UTF-8 text and value files byte for
// byte into pipes and files. A Windows console shows UTF-16 written with WriteConsoleW (it garbles UTF-8
// whatever its code page), and the C runtime's text mode would turn each "\r\n" into "\r\r\n", so on
// Windows a console gets wide text and everything else the bytes as they are.
#pragma once

#include <string>
#include <string_view>

namespace gw {

class StandardStream {
public:
    // `fd` is 1 or 2.
    explicit StandardStream(int fd);

    // Writes all of `text`; 0, or the errno of the failure. A character cut at the end of `text` is kept
    // for the next call when the text goes to a console.
    int write(std::string_view text);

    // The stream is a console (Windows) or a terminal (Linux).
    bool interactive() const { return interactive_; }

private:
    int fd_;
    bool interactive_ = false;
    std::string pending_;
};

}  // namespace gw
