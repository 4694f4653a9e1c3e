// Small helpers shared by the X11 backends: a trap that turns Xlib's fatal default error handling into a
// recorded error code while a request sequence runs, and window-property reads.
#pragma once

#ifdef GW_HAVE_X11

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace gw::x11 {

// Installs an error handler that records the first error instead of ending the program, for the
// lifetime of the trap. Xlib reports errors asynchronously, so `sync` before asking.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits for the server to answer everything sent so far; the error code seen since the last reset,
    // 0 for none.
    int sync();
    void reset();

private:
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*);
};

// The 32-bit items of a property (CARDINAL, WINDOW, ...), empty when it is missing.
std::vector<unsigned long> readLongProperty(Display* display, Window window, Atom property, Atom type);

// The window's parent, nothing at the root or when the window is gone.
std::optional<Window> parentOf(Display* display, Window window);

}  // namespace gw::x11

#endif
