/*
 * Implements the simulator's game window on Win32. `open` registers the class, creates the window
 * and stores the object's pointer in GWLP_USERDATA so the static `procedure` can reach it. The
 * destructor clears that pointer before destroying the window. `procedure` only sets the
 * chatShortcut_ and closed_ flags or paints. `processMessages` drains the thread's queue and turns
 * those flags into the caller's callbacks. `showChat` and `showStatus` update their text and
 * invalidate the window, and `paint` draws the status line followed by each chat line as coloured
 * runs.
 */
#include "sim/windows/game_window.h"

#include "platform/windows/wide_text.h"

#include <array>

namespace gw::sim {
namespace {

constexpr wchar_t kClassName[] = L"LFS";
constexpr wchar_t kTitle[] = L"Live for Speed";
// The client area's size; AdjustWindowRect grows it to the outer frame size passed to
// CreateWindowExW.
constexpr int kWidth = 480;
constexpr int kHeight = 200;
constexpr int kMargin = 8;
constexpr COLORREF kBackground = RGB(0x20, 0x24, 0x2b);
constexpr COLORREF kQuietText = RGB(0x8c, 0x93, 0x9e);
constexpr wchar_t kHint[] = L"Messages from Gearwick show here while this window has the focus.";
// ^0 to ^8 of the game's chat colours; ^8 is the default.
constexpr std::array<COLORREF, 9> kChatColours = {RGB(0x00, 0x00, 0x00), RGB(0xff, 0x4c, 0x4c), RGB(0x4c, 0xff, 0x4c),
                                                  RGB(0xff, 0xff, 0x4c), RGB(0x4c, 0x6c, 0xff), RGB(0xff, 0x4c, 0xff),
                                                  RGB(0x4c, 0xff, 0xff), RGB(0xff, 0xff, 0xff), RGB(0xe6, 0xe6, 0xe6)};

// Draws `text` from `x` on; where the next run starts.
int drawText(HDC dc, int x, int y, COLORREF colour, const std::wstring& text) {
    SetTextColor(dc, colour);
    TextOutW(dc, x, y, text.data(), static_cast<int>(text.size()));
    SIZE size{};
    // The run's width gives the x at which the next run continues on the same line.
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return x + size.cx;
}

}  // namespace

std::unique_ptr<Win32GameWindow> Win32GameWindow::open(std::string& error) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.hbrBackground = CreateSolidBrush(kBackground);
    windowClass.lpszClassName = kClassName;
    // Registering a class name that already exists fails, so a second `open` in the same process
    // returns null.
    if (RegisterClassExW(&windowClass) == 0) {
        error = "cannot register the window class (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    RECT frame{0, 0, kWidth, kHeight};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    const HWND window = CreateWindowExW(0, kClassName, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                        instance, nullptr);
    if (window == nullptr) {
        error = "cannot create the game window (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    std::unique_ptr<Win32GameWindow> self(new Win32GameWindow(window));
    // Set before ShowWindow and UpdateWindow, whose paint reaches `procedure`; messages sent
    // during CreateWindowExW find a null pointer and go to DefWindowProcW.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self.get()));
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    SetForegroundWindow(window);
    SetFocus(window);
    return self;
}

Win32GameWindow::~Win32GameWindow() {
    // Cleared first so that messages sent while the window is destroyed no longer reach this
    // object.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

void Win32GameWindow::processMessages(const std::function<void()>& onChatShortcut,
                                      const std::function<void()>& onClose) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        // Checked after each dispatch, so each WM_KEYDOWN of the chord, including auto-repeats,
        // gives one callback.
        if (chatShortcut_) {
            chatShortcut_ = false;
            onChatShortcut();
        }
    }
    // closed_ is never reset, so every later call calls onClose again.
    if (closed_) onClose();
}

void Win32GameWindow::showChat(std::string_view text) {
    chat_.add(text);
    InvalidateRect(window_, nullptr, TRUE);
    // Paints at once; showStatus only invalidates and waits for the next WM_PAINT.
    UpdateWindow(window_);
}

void Win32GameWindow::showStatus(const std::string& line) {
    if (line == status_) return;
    status_ = line;
    InvalidateRect(window_, nullptr, TRUE);
}

void Win32GameWindow::paint() {
    PAINTSTRUCT paintStruct{};
    const HDC dc = BeginPaint(window_, &paintStruct);
    SetBkMode(dc, TRANSPARENT);
    const HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // Two pixels of spacing between lines.
    const int lineHeight = metrics.tmHeight + 2;
    int y = kMargin;
    drawText(dc, kMargin, y, kQuietText, win::widen(status_));
    // Leaves an extra half line between the status and the chat.
    y += lineHeight + lineHeight / 2;
    if (chat_.lines().empty()) drawText(dc, kMargin, y, kQuietText, kHint);
    for (const ChatLine& line : chat_.lines()) {
        int x = kMargin;
        for (const ChatRun& run : line)
            x = drawText(dc, x, y, kChatColours[static_cast<std::size_t>(run.colour) % kChatColours.size()],
                         win::widen(run.text));
        y += lineHeight;
    }
    SelectObject(dc, oldFont);
    EndPaint(window_, &paintStruct);
}

LRESULT CALLBACK Win32GameWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Win32GameWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_KEYDOWN:
            // The high bit of GetKeyState means Ctrl is held down.
            if (self != nullptr && wParam == VK_F12 && (GetKeyState(VK_CONTROL) & 0x8000) != 0) self->chatShortcut_ = true;
            return 0;
        case WM_PAINT:
            if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
            self->paint();
            return 0;
        case WM_CLOSE:
            // Returns without DefWindowProcW, so the window stays open until its owner acts on
            // onClose.
            if (self != nullptr) self->closed_ = true;
            return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace gw::sim
