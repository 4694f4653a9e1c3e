// The Win32 backend of GlobalHotkeys. RegisterHotKey binds a key to a window of the calling thread and
// posts WM_HOTKEY to that thread, so the backend owns a message-only window on a thread of its own with
// its message loop. Presses are queued there and announced by a byte on a loopback socket whose other end
// is the backend's event descriptor: the window watches it exactly as it watches the X11 connection, and
// calls deliverPending on its own thread.
#include "platform/global_hotkeys.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace gw {
namespace {

constexpr UINT kRunOnThread = WM_APP + 1;
constexpr wchar_t kWindowClass[] = L"GearwickHotkeys";

UINT win32Modifier(HotkeyModifier modifier) {
    switch (modifier) {
        case HotkeyModifier::Alt: return MOD_ALT;
        case HotkeyModifier::Control: return MOD_CONTROL;
        case HotkeyModifier::NoModifier: return 0;
    }
    return 0;
}

// A connected pair of loopback sockets; Windows has no socketpair.
bool makeSocketPair(SOCKET& reader, SOCKET& writer) {
    reader = writer = INVALID_SOCKET;
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    bool ok = bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              listen(listener, 1) == 0 &&
              getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (ok) {
        writer = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        ok = writer != INVALID_SOCKET && connect(writer, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    if (ok) {
        reader = accept(listener, nullptr, nullptr);
        ok = reader != INVALID_SOCKET;
    }
    if (ok) {
        // Another local program could have connected first: the accepted end must be our writer's peer.
        sockaddr_in mine{};
        sockaddr_in peer{};
        int mineLength = sizeof mine;
        int peerLength = sizeof peer;
        ok = getsockname(writer, reinterpret_cast<sockaddr*>(&mine), &mineLength) == 0 &&
             getpeername(reader, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 &&
             mine.sin_port == peer.sin_port && mine.sin_addr.s_addr == peer.sin_addr.s_addr;
    }
    closesocket(listener);
    if (ok) {
        // A wake-up byte that finds the pipe full is not needed: the reader has one waiting already.
        u_long nonBlocking = 1;
        const auto command = static_cast<long>(FIONBIO);
        ok = ioctlsocket(reader, command, &nonBlocking) == 0 && ioctlsocket(writer, command, &nonBlocking) == 0;
    }
    if (!ok) {
        if (reader != INVALID_SOCKET) closesocket(reader);
        if (writer != INVALID_SOCKET) closesocket(writer);
        reader = writer = INVALID_SOCKET;
    }
    return ok;
}

class Win32GlobalHotkeys final : public GlobalHotkeys {
public:
    Win32GlobalHotkeys() {
        WSADATA data{};
        winsock_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        if (!winsock_ || !makeSocketPair(reader_, writer_)) {
            unavailable_ = "no loopback socket could be made to announce them";
            return;
        }
        std::promise<HWND> ready;
        std::future<HWND> window = ready.get_future();
        thread_ = std::thread([this, &ready] { runMessageLoop(ready); });
        window_ = window.get();
        if (window_ == nullptr) unavailable_ = "their message window could not be made";
    }

    ~Win32GlobalHotkeys() override {
        unregisterAll();
        if (window_ != nullptr) PostMessageW(window_, WM_CLOSE, 0, 0);
        if (thread_.joinable()) thread_.join();
        if (reader_ != INVALID_SOCKET) closesocket(reader_);
        if (writer_ != INVALID_SOCKET) closesocket(writer_);
        if (winsock_) WSACleanup();
    }
    Win32GlobalHotkeys(const Win32GlobalHotkeys&) = delete;
    Win32GlobalHotkeys& operator=(const Win32GlobalHotkeys&) = delete;

    HotkeyRegistration registerHotkeys(std::span<const HotkeyBinding> bindings, PressHandler onPress) override {
        unregisterAll();
        HotkeyRegistration result;
        if (!unavailable_.empty()) {
            result.unavailable = unavailable_;
            return result;
        }
        handler_ = std::move(onPress);
        bindings_.assign(bindings.begin(), bindings.end());
        registered_.assign(bindings_.size(), false);
        setHeld([this](const HotkeyBinding& binding) { return !pausedNow(binding); }, true);
        return registration();
    }

    void unregisterAll() override {
        setHeld([](const HotkeyBinding&) { return true; }, false);
        bindings_.clear();
        registered_.clear();
    }

    HotkeyRegistration registration() const override {
        HotkeyRegistration result;
        if (!unavailable_.empty()) {
            result.unavailable = unavailable_;
            return result;
        }
        // Every keypad key exists on Windows, so a key not held is one another program has.
        for (std::size_t i = 0; i < bindings_.size(); ++i) {
            if (!registered_[i] && !pausedNow(bindings_[i])) {
                result.failed.push_back({bindings_[i].id, HotkeyProblem::HeldElsewhere});
            }
        }
        return result;
    }

    void pauseSingleKeys(bool paused) override {
        if (paused == paused_) return;
        paused_ = paused;
        setHeld([](const HotkeyBinding& binding) { return binding.modifier == HotkeyModifier::NoModifier; }, !paused);
    }

    std::optional<int> eventDescriptor() const override {
        if (reader_ == INVALID_SOCKET) return std::nullopt;
        return static_cast<int>(reader_);
    }

    void deliverPending() override {
        char drain[64];
        while (recv(reader_, drain, sizeof drain, 0) > 0) {
        }
        std::deque<int> presses;
        {
            const std::lock_guard lock(mutex_);
            presses.swap(pending_);
        }
        for (const int index : presses) {
            // A press may have been queued just before its key was given back.
            const auto i = static_cast<std::size_t>(index);
            if (i < bindings_.size() && registered_[i] && handler_) handler_(bindings_[i].id);
        }
    }

private:
    bool pausedNow(const HotkeyBinding& binding) const {
        return paused_ && binding.modifier == HotkeyModifier::NoModifier;
    }

    // Win32 wants application hotkey ids below 0xC000; the binding's own id may be anything.
    static int hotkeyId(std::size_t index) { return static_cast<int>(index) + 1; }

    // Registers (held) or gives back (not held) the bindings that `which` picks, leaving the others as they
    // are; gives the ids of those that could not be registered. A subset can so be paused and resumed.
    std::vector<int> setHeld(const std::function<bool(const HotkeyBinding&)>& which, bool held) {
        std::vector<int> failed;
        runOnThread([&] {
            for (std::size_t i = 0; i < bindings_.size(); ++i) {
                if (!which(bindings_[i]) || registered_[i] == held) continue;
                if (!held) {
                    UnregisterHotKey(window_, hotkeyId(i));
                    registered_[i] = false;
                    continue;
                }
                registered_[i] = RegisterHotKey(window_, hotkeyId(i), win32Modifier(bindings_[i].modifier),
                                                static_cast<UINT>(bindings_[i].key)) != 0;
                if (!registered_[i]) failed.push_back(bindings_[i].id);
            }
        });
        return failed;
    }

    // Runs `work` on the window's thread and waits for it: hotkeys belong to the thread that made them.
    void runOnThread(const std::function<void()>& work) {
        if (window_ == nullptr) return;
        SendMessageW(window_, kRunOnThread, 0, reinterpret_cast<LPARAM>(&work));
    }

    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<Win32GlobalHotkeys*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        switch (message) {
            case kRunOnThread: (*reinterpret_cast<const std::function<void()>*>(lParam))(); return 0;
            case WM_HOTKEY:
                if (self != nullptr) self->queuePress(static_cast<int>(wParam) - 1);
                return 0;
            case WM_CLOSE: DestroyWindow(window); return 0;
            case WM_DESTROY: PostQuitMessage(0); return 0;
            default: return DefWindowProcW(window, message, wParam, lParam);
        }
    }

    void runMessageLoop(std::promise<HWND>& ready) {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = windowProcedure;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kWindowClass;
        // A second instance finds the class already there, which is fine.
        RegisterClassExW(&windowClass);
        const HWND window =
            CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
        if (window != nullptr) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ready.set_value(window);
        if (window == nullptr) return;
        MSG message{};
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    }

    void queuePress(int index) {
        {
            const std::lock_guard lock(mutex_);
            pending_.push_back(index);
        }
        const char wake = 1;
        send(writer_, &wake, 1, 0);
    }

    bool winsock_ = false;
    SOCKET reader_ = INVALID_SOCKET;
    SOCKET writer_ = INVALID_SOCKET;
    std::string unavailable_;
    std::thread thread_;
    HWND window_ = nullptr;

    // Owned by the UI thread; the window's thread touches them only inside runOnThread, while the UI
    // thread waits.
    std::vector<HotkeyBinding> bindings_;
    std::vector<bool> registered_;
    PressHandler handler_;
    bool paused_ = false;

    std::mutex mutex_;
    std::deque<int> pending_;
};

}  // namespace

std::unique_ptr<GlobalHotkeys> makeSystemGlobalHotkeys() { return std::make_unique<Win32GlobalHotkeys>(); }

}  // namespace gw
