// gearwick.exe, the desktop program, under Wine on an X server: its resources, the chart drawn without a
// window, and the demo from start to close: the game found, a Write and a hotkey reaching the simulator,
// the simulator ended with the window or with the session. What the window shows is read from its
// status log (QT_LOGGING_RULES), and the keyboard is driven with the focus log.
#include "platform/windows/wide_text.h"
#include "windows/win_process.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace gw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::ProgramResult;
using testing::programPath;

fs::path gearwick() { return (testing::ownFolder() / GW_GEARWICK_FOLDER / "gearwick.exe").lexically_normal(); }

std::string utf8(const fs::path& path) { return win::narrow(path.wstring()); }

bool eventually(const std::function<bool()>& check, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!check()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Sleep(100);
    }
    return true;
}

// The process named `name` that `parent` started; 0 while there is none.
DWORD childNamed(DWORD parent, const wchar_t* name) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    DWORD found = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more != 0; more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == parent && lstrcmpiW(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
    CloseHandle(snapshot);
    return found;
}

bool gone(DWORD pid) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (process == nullptr) return true;
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// The top-level window of `pid` whose class starts with `classPrefix`.
HWND windowOf(DWORD pid, const std::wstring& classPrefix) {
    struct Search {
        DWORD pid;
        std::wstring prefix;
        HWND found = nullptr;
    } search{pid, classPrefix};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t name[256] = {};
            GetClassNameW(window, name, 255);
            if (owner == s->pid && IsWindowVisible(window) && std::wstring(name).rfind(s->prefix, 0) == 0) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int pixelsOf(HWND window, COLORREF colour) {
    RECT area{};
    GetClientRect(window, &area);
    const HDC screen = GetDC(window);
    const HDC copy = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, area.right, area.bottom);
    SelectObject(copy, bitmap);
    BitBlt(copy, 0, 0, area.right, area.bottom, screen, 0, 0, SRCCOPY);
    int count = 0;
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x)
            if (GetPixel(copy, x, y) == colour) ++count;
    DeleteDC(copy);
    DeleteObject(bitmap);
    ReleaseDC(window, screen);
    return count;
}

void press(std::initializer_list<WORD> keys) {
    std::vector<INPUT> inputs;
    for (const WORD key : keys) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        inputs.push_back(input);
    }
    for (auto it = keys.end(); it != keys.begin();) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = *--it;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("gw-windows-desktop-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        SetEnvironmentVariableW(L"LOCALAPPDATA", folder.wstring().c_str());
        SetEnvironmentVariableW(L"APPDATA", folder.wstring().c_str());
        SetEnvironmentVariableW(L"QT_LOGGING_RULES", L"gearwick.status.info=true;gearwick.focus.info=true");
        SetEnvironmentVariableW(L"QT_FORCE_STDERR_LOGGING", L"1");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // The settings file the window stores when it ends.
    bool settingsStored() const {
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.path().filename() == "gearwick.ini") return true;
        return false;
    }

    fs::path folder;
};

TEST_F(Desktop, TheProgramCarriesItsIconAndVersion) {
    const std::wstring file = gearwick().wstring();
    EXPECT_GT(ExtractIconExW(file.c_str(), -1, nullptr, nullptr, 0), 0U);
    DWORD ignored = 0;
    std::vector<unsigned char> info(GetFileVersionInfoSizeW(file.c_str(), &ignored));
    ASSERT_FALSE(info.empty());
    ASSERT_NE(GetFileVersionInfoW(file.c_str(), 0, static_cast<DWORD>(info.size()), info.data()), 0);
    wchar_t* text = nullptr;
    UINT length = 0;
    ASSERT_NE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904b0\\FileDescription", reinterpret_cast<void**>(&text),
                             &length),
              0);
    EXPECT_EQ(std::wstring(text), L"Gearwick 2.21");
}

// A chart drawn without a window, in a folder beyond ASCII; its errors reach a script's standard error.
TEST_F(Desktop, ExportChartWorksInAnyFolderAndSaysWhatFails) {
    const fs::path dir = folder / L"Gr\u00fcn \u20ac";
    fs::create_directories(dir);
    const fs::path run = dir / L"Lauf \u00f6.csv";
    std::ofstream(run, std::ios::binary) << "rpm,torque_nm,power_kw\n2000,150,31.4\n4000,180,75.4\n6000,160,100.5\n";
    const fs::path picture = dir / L"Bild \u00fc.png";
    ProgramResult result = testing::runProgram(gearwick(), {"--export-chart", utf8(picture), utf8(run)});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(picture));
    EXPECT_GT(fs::exists(picture) ? fs::file_size(picture) : 0, 1000U);

    result = testing::runProgram(gearwick(), {"--export-chart", utf8(dir / L"x.png"), utf8(dir / L"fehlt.csv")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("gearwick: "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("fehlt.csv"), std::string::npos) << result.err;
}

// The demo as a user meets it, and its end by the window's close.
TEST_F(Desktop, TheDemoFindsItsSimulatorWritesAndEndsWithTheWindow) {
    ChildProcess window(gearwick(), {"--demo", "--page", "1"}, /*mergeErrors=*/true);
    ASSERT_TRUE(window.started());
    std::string log;
    auto waitFor = [&](const std::string& text, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (log.find(text) == std::string::npos && std::chrono::steady_clock::now() < end)
            if (auto line = window.readLine(1s)) log += *line + "\n";
        return log.find(text) != std::string::npos;
    };
    ASSERT_TRUE(waitFor("panel 1: LFS 7D is running.", 90s)) << log;
    const DWORD simulator = childNamed(window.pid(), L"gearwick-sim.exe");
    ASSERT_NE(simulator, 0U);
    const HWND main = windowOf(window.pid(), L"Qt");
    ASSERT_NE(main, nullptr);

    // The engine page's Write, reached with the keyboard: a changed redline goes into the game.
    const std::string pid = std::to_string(simulator);
    const fs::path before = folder / "before.gwv";
    ASSERT_EQ(testing::runProgram(programPath("gearwick-cli.exe"), {"read", "engine", "-o", utf8(before), "--pid", pid})
                  .exitCode,
              0);
    SetForegroundWindow(main);
    // Moves the focus with `keys` until the focus log names `control`.
    auto focus = [&](std::initializer_list<WORD> keys, const std::string& control) {
        for (int i = 0; i < 80; ++i) {
            log.clear();
            press(keys);
            if (waitFor("focus: " + control + "\n", 300ms)) return true;
        }
        return false;
    };
    // The page's redline field, then its Write, with one change typed in between.
    ASSERT_TRUE(focus({VK_TAB}, "seRedline")) << log;
    press({VK_CONTROL, 'A'});
    for (const WORD key : {'7', '4', '0', '0'}) press({key});
    ASSERT_TRUE(focus({VK_TAB}, "sbWriteEngine")) << log;
    press({VK_SPACE});
    EXPECT_TRUE(eventually(
        [&] {
            const fs::path after = folder / "after.gwv";
            testing::runProgram(programPath("gearwick-cli.exe"), {"read", "engine", "-o", utf8(after), "--pid", pid});
            return slurp(after).find("seRedline=7400") != std::string::npos;
        },
        20s));

    // Alt with keypad 1 saves the car's place and says so in the game's chat, drawn in its window.
    const HWND game = windowOf(simulator, L"LFS");
    ASSERT_NE(game, nullptr);
    SetForegroundWindow(game);
    const int greenBefore = pixelsOf(game, RGB(0x4c, 0xff, 0x4c));
    press({VK_MENU, VK_NUMPAD1});
    EXPECT_TRUE(eventually([&] { return pixelsOf(game, RGB(0x4c, 0xff, 0x4c)) > greenBefore + 10; }, 10s));

    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(window.wait(30s), 0);
    EXPECT_TRUE(eventually([&] { return gone(simulator); }, 10s)) << "the simulator outlived the window";
    EXPECT_TRUE(settingsStored());
}

// The end of the session stores the settings and ends the simulator before the system ends the program;
// so does a kill, for the simulator, through the job it runs in.
TEST_F(Desktop, TheSessionsEndAndAKillEndTheDemosSimulator) {
    {
        ChildProcess window(gearwick(), {"--demo"}, /*mergeErrors=*/true);
        DWORD simulator = 0;
        ASSERT_TRUE(eventually([&] { return (simulator = childNamed(window.pid(), L"gearwick-sim.exe")) != 0; }, 60s));
        HWND main = nullptr;
        ASSERT_TRUE(eventually([&] { return (main = windowOf(window.pid(), L"Qt")) != nullptr; }, 30s));
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(main, WM_QUERYENDSESSION, 0, 0, SMTO_BLOCK, 10000, &answer);
        EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
        SendMessageTimeoutW(main, WM_ENDSESSION, TRUE, 0, SMTO_BLOCK, 10000, &answer);
        // The work is done by the time the message is answered.
        EXPECT_TRUE(settingsStored());
        EXPECT_TRUE(eventually([&] { return gone(simulator); }, 5s));
        window.kill();
    }
    ChildProcess window(gearwick(), {"--demo"}, /*mergeErrors=*/true);
    DWORD simulator = 0;
    ASSERT_TRUE(eventually([&] { return (simulator = childNamed(window.pid(), L"gearwick-sim.exe")) != 0; }, 60s));
    window.kill();
    EXPECT_TRUE(eventually([&] { return gone(simulator); }, 10s)) << "the simulator outlived the killed window";
}

}  // namespace
}  // namespace gw
