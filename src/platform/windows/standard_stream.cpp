#include "platform/standard_stream.h"

#include "platform/windows/wide_text.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

namespace gw {
namespace {

// The length of `text` without a UTF-8 sequence that its end cuts short.
std::size_t completeLength(std::string_view text) {
    std::size_t back = 0;
    for (std::size_t i = text.size(); i > 0 && back < 4; --i, ++back) {
        const auto byte = static_cast<unsigned char>(text[i - 1]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return needed > back + 1 ? i - 1 : text.size();
    }
    return text.size();
}

HANDLE handleOf(int fd) { return GetStdHandle(fd == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE); }

}  // namespace

StandardStream::StandardStream(int fd) : fd_(fd) {
    DWORD mode = 0;
    const HANDLE handle = handleOf(fd);
    interactive_ = handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
    // Pipes and files get the bytes as they are: a value file on standard output keeps its "\r\n".
    _setmode(fd, _O_BINARY);
}

int StandardStream::write(std::string_view text) {
    if (interactive_) {
        pending_.append(text);
        const std::size_t complete = completeLength(pending_);
        const std::wstring wide = win::widen(std::string_view(pending_).substr(0, complete));
        pending_.erase(0, complete);
        const HANDLE handle = handleOf(fd_);
        std::size_t done = 0;
        while (done < wide.size()) {
            const auto count = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
            DWORD written = 0;
            if (WriteConsoleW(handle, wide.data() + done, count, &written, nullptr) == 0 || written == 0) return EIO;
            done += written;
        }
        return 0;
    }
    while (!text.empty()) {
        // At most 8 KiB per call: the count is an unsigned int here.
        const auto count = static_cast<unsigned>(std::min<std::size_t>(text.size(), 8192));
        const int written = ::_write(fd_, text.data(), count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return written < 0 ? errno : EIO;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

}  // namespace gw
