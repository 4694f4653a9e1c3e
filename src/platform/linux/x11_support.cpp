/*
 * Lets X11 requests fail without the previous Xlib error handler acting on them, and reads window
 * properties and parents. An ErrorTrap syncs first so earlier requests' errors stay out of its
 * record, then installs recordError. While the trap lives, sync reads the shared first-error code.
 * On destruction it syncs again before restoring the previous handler.
 */
#include "platform/linux/x11_support.h"

#ifdef GW_HAVE_X11

namespace gw::x11 {
namespace {

// Xlib's error handler is a plain function for the whole process; all X11 work runs on the UI thread.
int g_trappedError = 0;

int recordError(Display*, XErrorEvent* event) {
    // Only the first error is kept until reset clears it; later ones are dropped.
    if (g_trappedError == 0) g_trappedError = event->error_code;
    return 0;
}

}  // namespace

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
    XSync(display_, False);
    g_trappedError = 0;
    previous_ = XSetErrorHandler(recordError);
}

ErrorTrap::~ErrorTrap() {
    // Syncing before restoring sends errors from requests made under the trap to recordError, not
    // to the previous handler.
    XSync(display_, False);
    XSetErrorHandler(previous_);
    g_trappedError = 0;
}

int ErrorTrap::sync() {
    XSync(display_, False);
    return g_trappedError;
}

void ErrorTrap::reset() { g_trappedError = 0; }

std::vector<unsigned long> readLongProperty(Display* display, Window window, Atom property, Atom type) {
    Atom actualType = 0;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    // Asks for at most 4096 items, as the length counts 32-bit units; anything longer is cut off.
    const int status = XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType,
                                          &actualFormat, &count, &remaining, &data);
    if (status == Success && data != nullptr && actualType == type && actualFormat == 32) {
        // Format-32 items come as longs whatever the size of a long.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    // Xlib can return data even when the type or format did not match, so it is freed on every
    // path.
    if (data != nullptr) XFree(data);
    return items;
}

std::optional<Window> parentOf(Display* display, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return std::nullopt;
    if (children != nullptr) XFree(children);
    if (parent == 0 || window == root) return std::nullopt;
    return parent;
}

}  // namespace gw::x11

#endif
