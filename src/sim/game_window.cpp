#include "sim/game_window.h"

#ifdef GW_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cstring>
#endif

namespace gw::sim {

#ifdef GW_HAVE_X11
namespace {

constexpr const char* kTitle = "Live for Speed";

// A focus request can lose a race with a window manager; nothing the stand-in does needs the error.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

class X11GameWindow final : public GameWindow {
public:
    X11GameWindow(Display* display, Window window, Atom deleteWindow)
        : display_(display), window_(window), deleteWindow_(deleteWindow) {}
    ~X11GameWindow() override {
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    X11GameWindow(const X11GameWindow&) = delete;
    X11GameWindow& operator=(const X11GameWindow&) = delete;

    int descriptor() const override { return ConnectionNumber(display_); }

    void processEvents(const std::function<void()>& onChatShortcut, const std::function<void()>& onClose) override {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == KeyPress) {
                const KeySym key = XLookupKeysym(&event.xkey, 0);
                if (key == XK_F12 && (event.xkey.state & ControlMask) != 0) onChatShortcut();
            } else if (event.type == ClientMessage &&
                       static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_) {
                onClose();
            }
        }
    }

private:
    Display* display_;
    Window window_;
    Atom deleteWindow_;
};

void nameWindow(Display* display, Window window) {
    XStoreName(display, window, kTitle);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(kTitle), static_cast<int>(std::strlen(kTitle)));
    const long pid = static_cast<long>(getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    char resName[] = "lfs.exe";
    char resClass[] = "LFS";
    XClassHint hint{resName, resClass};
    XSetClassHint(display, window, &hint);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        XTextProperty machine;
        char* hosts[] = {host};
        if (XStringListToTextProperty(hosts, 1, &machine) != 0) {
            XSetWMClientMachine(display, window, &machine);
            XFree(machine.value);
        }
    }
}

}  // namespace

std::unique_ptr<GameWindow> GameWindow::open(std::string& error) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        error = "cannot open the X display (is DISPLAY set?)";
        return nullptr;
    }
    XSetErrorHandler(ignoreXError);
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 320, 200, 0,
                                              BlackPixel(display, screen), BlackPixel(display, screen));
    nameWindow(display, window);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XSelectInput(display, window, KeyPressMask | StructureNotifyMask);
    XMapRaised(display, window);
    // Wait until the window is on screen: finders look only at visible windows.
    XEvent event;
    do XWindowEvent(display, window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    return std::make_unique<X11GameWindow>(display, window, deleteWindow);
}

#else

std::unique_ptr<GameWindow> GameWindow::open(std::string& error) {
    error = "this build has no X11 support, so it cannot open a window";
    return nullptr;
}

#endif

}  // namespace gw::sim
