#include "platform/standard_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace gw {

StandardStream::StandardStream(int fd) : fd_(fd), interactive_(isatty(fd) != 0) {}

int StandardStream::write(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd_, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return written < 0 ? errno : EIO;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

}  // namespace gw
