#include "sim/windows/game_window.h"

namespace gw::sim {
namespace {

constexpr wchar_t kClassName[] = L"LFS";
constexpr wchar_t kTitle[] = L"Live for Speed";

}  // namespace

std::unique_ptr<Win32GameWindow> Win32GameWindow::open(std::string& error) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kClassName;
    if (RegisterClassExW(&windowClass) == 0) {
        error = "cannot register the window class (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    const HWND window = CreateWindowExW(0, kClassName, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                        320, 200, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        error = "cannot create the game window (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    std::unique_ptr<Win32GameWindow> self(new Win32GameWindow(window));
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self.get()));
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    SetForegroundWindow(window);
    SetFocus(window);
    return self;
}

Win32GameWindow::~Win32GameWindow() {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

void Win32GameWindow::processMessages(const std::function<void()>& onChatShortcut,
                                      const std::function<void()>& onClose) {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        if (chatShortcut_) {
            chatShortcut_ = false;
            onChatShortcut();
        }
    }
    if (closed_) onClose();
}

LRESULT CALLBACK Win32GameWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Win32GameWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_KEYDOWN:
            if (self != nullptr && wParam == VK_F12 && (GetKeyState(VK_CONTROL) & 0x8000) != 0) self->chatShortcut_ = true;
            return 0;
        case WM_CLOSE:
            if (self != nullptr) self->closed_ = true;
            return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace gw::sim
