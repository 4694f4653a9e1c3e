/*
 * Opens an X11 top-level window named, classed and tagged like the game's, waits until it is
 * mapped, gives it the focus, then hands the display connection to X11GameWindow, which owns the
 * connection, window, graphics context and font until it is destroyed. The caller waits on
 * descriptor() and calls processEvents, which turns Ctrl+F12 into the chat-shortcut callback, the
 * close request into onClose, and the last exposure into a redraw. showChat and showStatus update
 * the kept chat log or status line and repaint the whole window. Without X11 support, open only
 * reports an error.
 */
#include "sim/game_window.h"

#include "sim/chat_log.h"

#ifdef GW_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <array>
#include <cstring>
#endif

namespace gw::sim {

#ifdef GW_HAVE_X11
namespace {

constexpr const char* kTitle = "Live for Speed";
constexpr unsigned kWidth = 480;
constexpr unsigned kHeight = 200;
constexpr int kMargin = 8;
constexpr const char* kBackground = "#20242b";
constexpr const char* kQuietText = "#8c939e";
constexpr const char* kHint = "Messages from Gearwick show here while this window has the focus.";
// ^0 to ^8 of the game's chat colours; ^8 is the default.
constexpr std::array<const char*, 9> kChatColours = {"#000000", "#ff4c4c", "#4cff4c", "#ffff4c", "#4c6cff",
                                                     "#ff4cff", "#4cffff", "#ffffff", "#e6e6e6"};

// A focus request can lose a race with a window manager; nothing the stand-in does needs the error.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The core fonts draw Latin-1; the game's code page is nearly that, and anything beyond shows as '?'.
std::string latin1Of(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
        // 11110xxx is 4; a stray continuation byte or any other lead counts as one byte and
        // becomes '?'.
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        // A sequence cut off by the end of the text is taken one byte at a time, so nothing is
        // read past the end.
        if (i + length > utf8.size()) length = 1;
        if (length == 1) {
            out.push_back(lead < 0x80 ? static_cast<char>(lead) : '?');
        } else if (length == 2 && lead <= 0xC3) {
            out.push_back(static_cast<char>(((lead & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F)));
        } else {
            out.push_back('?');
        }
        i += length;
    }
    return out;
}

// Resolves a colour name in the default colormap, returning `fallback` when the name is unknown or
// cannot be allocated, so drawing still has a pixel.
unsigned long pixelOf(Display* display, const char* name, unsigned long fallback) {
    XColor exact;
    XColor screen;
    const Colormap map = DefaultColormap(display, DefaultScreen(display));
    return XAllocNamedColor(display, map, name, &screen, &exact) != 0 ? screen.pixel : fallback;
}

class X11GameWindow final : public GameWindow {
public:
    X11GameWindow(Display* display, Window window, Atom deleteWindow)
        : display_(display), window_(window), deleteWindow_(deleteWindow), gc_(XCreateGC(display, window, 0, nullptr)) {
        const int screen = DefaultScreen(display);
        white_ = WhitePixel(display, screen);
        quiet_ = pixelOf(display, kQuietText, white_);
        // Each of the nine chat colours gets a pixel, white where allocation fails.
        for (std::size_t i = 0; i < kChatColours.size(); ++i) chatPixels_[i] = pixelOf(display, kChatColours[i], white_);
        // When the core "fixed" font cannot be loaded, the GC keeps the server's default font and
        // the metric helpers below use fixed guesses.
        font_ = XLoadQueryFont(display, "fixed");
        if (font_ != nullptr) XSetFont(display, gc_, font_->fid);
    }
    ~X11GameWindow() override {
        // Server resources are freed before XCloseDisplay, which ends the connection they belong
        // to.
        if (font_ != nullptr) XFreeFont(display_, font_);
        XFreeGC(display_, gc_);
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    X11GameWindow(const X11GameWindow&) = delete;
    X11GameWindow& operator=(const X11GameWindow&) = delete;

    int descriptor() const override { return ConnectionNumber(display_); }

    void processEvents(const std::function<void()>& onChatShortcut, const std::function<void()>& onClose) override {
        // Handles only events already pending, so the call does not block waiting for input.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == KeyPress) {
                // Index 0 gives the unshifted keysym, and only the Control bit is tested, so other
                // modifiers held with Ctrl+F12 still count.
                const KeySym key = XLookupKeysym(&event.xkey, 0);
                if (key == XK_F12 && (event.xkey.state & ControlMask) != 0) onChatShortcut();
            } else if (event.type == Expose && event.xexpose.count == 0) {
                draw();
            } else if (event.type == ClientMessage &&
                       static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_) {
                onClose();
            }
        }
    }

    void showChat(std::string_view text) override {
        chat_.add(text);
        draw();
    }

    void showStatus(const std::string& line) override {
        if (line == status_) return;
        status_ = line;
        draw();
    }

private:
    // Without a font, a line is 15 pixels high, the ascent 11 and each character 6 pixels wide.
    int lineHeight() const { return font_ != nullptr ? font_->ascent + font_->descent + 2 : 15; }
    int ascent() const { return font_ != nullptr ? font_->ascent : 11; }
    int textWidth(const std::string& text) const {
        return font_ != nullptr ? XTextWidth(font_, text.data(), static_cast<int>(text.size()))
                                : 6 * static_cast<int>(text.size());
    }

    int drawText(int x, int baseline, unsigned long pixel, std::string_view utf8) {
        const std::string text = latin1Of(utf8);
        XSetForeground(display_, gc_, pixel);
        XDrawString(display_, window_, gc_, x, baseline, text.data(), static_cast<int>(text.size()));
        // Returns the x just past the text, so the coloured runs of one chat line sit side by
        // side.
        return x + textWidth(text);
    }

    void draw() {
        // The status line comes first, then a gap of half a line, then either the hint or each
        // chat line in turn.
        XClearWindow(display_, window_);
        int baseline = kMargin + ascent();
        drawText(kMargin, baseline, quiet_, status_);
        baseline += lineHeight() + lineHeight() / 2;
        if (chat_.lines().empty()) drawText(kMargin, baseline, quiet_, kHint);
        for (const ChatLine& line : chat_.lines()) {
            int x = kMargin;
            for (const ChatRun& run : line)
                x = drawText(x, baseline, chatPixels_[static_cast<std::size_t>(run.colour)], run.text);
            baseline += lineHeight();
        }
        // Flushing sends the drawing requests now instead of waiting for the next call that would.
        XFlush(display_);
    }

    Display* display_;
    Window window_;
    Atom deleteWindow_;
    GC gc_;
    XFontStruct* font_ = nullptr;
    unsigned long white_ = 0;
    unsigned long quiet_ = 0;
    std::array<unsigned long, kChatColours.size()> chatPixels_{};
    ChatLog chat_;
    std::string status_;
};

// Sets the title both as WM_NAME and as UTF-8 _NET_WM_NAME, plus the process id, the class hint
// and the client machine, so a finder matching any of these sees this window.
void nameWindow(Display* display, Window window) {
    XStoreName(display, window, kTitle);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(kTitle), static_cast<int>(std::strlen(kTitle)));
    const long pid = static_cast<long>(getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    // XClassHint takes non-const char pointers, so the names are copied into writable arrays.
    char resName[] = "lfs.exe";
    char resClass[] = "LFS";
    XClassHint hint{resName, resClass};
    XSetClassHint(display, window, &hint);
    // Passing one byte less than the buffer keeps its last byte zero, so the name stays terminated
    // even when gethostname truncates it.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        XTextProperty machine;
        char* hosts[] = {host};
        if (XStringListToTextProperty(hosts, 1, &machine) != 0) {
            XSetWMClientMachine(display, window, &machine);
            // XStringListToTextProperty allocated the value; it is freed once the property is set.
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
    // Installed before any request, so a failed request such as the focus change below is ignored
    // instead of ending the process through Xlib's default handler.
    XSetErrorHandler(ignoreXError);
    const int screen = DefaultScreen(display);
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWidth, kHeight, 0, BlackPixel(display, screen),
                            pixelOf(display, kBackground, BlackPixel(display, screen)));
    nameWindow(display, window);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    // With WM_DELETE_WINDOW registered, closing the window arrives as a ClientMessage for
    // processEvents instead of the window manager cutting the connection.
    XSetWMProtocols(display, window, &deleteWindow, 1);
    // StructureNotifyMask is also what lets the MapNotify wait below see the window being mapped.
    XSelectInput(display, window, KeyPressMask | StructureNotifyMask | ExposureMask);
    XMapRaised(display, window);
    // Wait until the window is on screen: finders look only at visible windows.
    XEvent event;
    do XWindowEvent(display, window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    // XSync makes the server process the focus request, and any error it raises reaches
    // ignoreXError, before the window is handed over.
    XSync(display, False);
    return std::make_unique<X11GameWindow>(display, window, deleteWindow);
}

#else

// Builds without X11 always fail here, with the reason in `error`.
std::unique_ptr<GameWindow> GameWindow::open(std::string& error) {
    error = "this build has no X11 support, so it cannot open a window";
    return nullptr;
}

#endif

}  // namespace gw::sim
