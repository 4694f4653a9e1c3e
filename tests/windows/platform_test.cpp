// The Win32 backends against real processes, under Wine when cross-built: the process list, memory access
// with protection changes, global hotkeys, the game window and the key chord. Also measures a 3-hop
// ReadFloat through ReadProcessMemory against the four raw reads it makes.
// Winsock before windows.h, which would bring the old Winsock otherwise.
#include <winsock2.h>

#include "game/game_memory.h"
#include "game/locations.h"
#include "game/memory_map.h"
#include "game/release.h"
#include "platform/data_folder.h"
#include "platform/game_window.h"
#include "platform/global_hotkeys.h"
#include "platform/process_list.h"
#include "platform/windows/handle_memory.h"
#include "windows/win_process.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>

namespace gw {
namespace {

using testing::programPath;
using testing::SimProcess;

// 0x1000 is 4096, inside the lowest 64 KiB, so every read, write and protection change at this
// address is expected to fail.
constexpr GameAddress kUnmapped = 0x1000;

// A copy of the simulator under another file name, in a folder of its own that goes with it.
class RenamedSim {
public:
    // Each copy gets a folder named by this test process's id and a running count, such as
    // gw-sim-1234-0 and then gw-sim-1234-1. Two copies in one test, or test processes running side
    // by side, therefore never share a folder. The copy starts with the given arguments,
    // "--release 7D" by default.
    explicit RenamedSim(const std::string& fileName, const std::vector<std::string>& args = {"--release", "7D"}) {
        folder_ = std::filesystem::temp_directory_path() /
                  ("gw-sim-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(folder_);
        std::filesystem::copy_file(programPath("gearwick-sim.exe"), folder_ / fileName);
        sim_ = std::make_unique<SimProcess>(args, folder_ / fileName);
    }
    // The simulator is ended first, through its ChildProcess destructor, because Windows will not
    // delete the file of a running program. Removal errors are swallowed so the destructor cannot
    // throw.
    ~RenamedSim() {
        sim_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    SimProcess& operator*() { return *sim_; }
    SimProcess* operator->() { return sim_.get(); }

private:
    // Shared by every RenamedSim in this process, so each folder name is used once.
    static inline int counter_ = 0;
    std::filesystem::path folder_;
    std::unique_ptr<SimProcess> sim_;
};

// The list is made before any simulator starts, yet it finds them later, so each query reads the
// system's processes at the time of the call.
TEST(ToolhelpProcessList, FindsTheGameInAnyLetterCaseAndNotASimilarName) {
    const auto processes = makeSystemProcessList();
    // Names no other test starts, so that simulators running beside this test cannot answer.
    RenamedSim similar("xgwcase.exe");
    // One name has an extra prefix and the other an extra suffix, so only a whole-name match can
    // tell them from "gwcase.exe".
    RenamedSim similarToo("gwcase.exe.exe");
    ASSERT_TRUE(similar->ready());
    ASSERT_TRUE(similarToo->ready());
    // With only the similar names running, nothing may match.
    EXPECT_FALSE(processes->findFirst("gwcase.exe").has_value());

    RenamedSim upper("GWCASE.EXE");
    ASSERT_TRUE(upper->ready());
    // All three spellings must find the same upper-case process, so the comparison ignores letter
    // case.
    for (const char* wanted : {"gwcase.exe", "GWCASE.EXE", "GwCase.Exe"}) {
        const auto found = processes->findFirst(wanted);
        ASSERT_TRUE(found.has_value()) << wanted;
        EXPECT_EQ(found->pid, upper->pid()) << wanted;
    }

    // The game's own name, as the system reports it for a copy called LFS.EXE and one called Lfs.Exe.
    for (const char* fileName : {"LFS.EXE", "Lfs.Exe"}) {
        RenamedSim game(fileName);
        ASSERT_TRUE(game->ready());
        // The entry is looked up by pid, and its reported name is compared in lower case whatever
        // case the file has.
        const auto entry = processes->find(game->pid());
        ASSERT_TRUE(entry.has_value());
        EXPECT_TRUE(processNameMatches(*entry, "lfs.exe")) << entry->name;
    }
    // A pid that no process is expected to have gives an empty result, not some other entry.
    EXPECT_FALSE(processes->find(0xFFFFFFF0).has_value());
}

// Members are built in declaration order, so the map and the simulator exist before SetUp
// attaches. They are destroyed in reverse, so `attached` is released before the simulator is
// killed.
class AttachedSim : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.ready());
        const auto entry = processes->find(sim.pid());
        ASSERT_TRUE(entry.has_value());
        attached = processes->attach(*entry);
        ASSERT_NE(attached, nullptr);
        // When the memory cannot be opened, the backend's own reason is printed with the failure.
        ASSERT_NE(attached->memory(), nullptr) << attached->openFailure();
    }

    // The map is for the same release the simulator is started with, so addresses such as
    // ChatShortcutSlot lie in its layout.
    const MemoryMap map = memoryMapFor(builtInRelease("7D"));
    SimProcess sim{{"--release", "7D", "--state", "track"}};
    std::unique_ptr<ProcessList> processes = makeSystemProcessList();
    std::unique_ptr<AttachedProcess> attached;
};

TEST_F(AttachedSim, ReadsAndWritesAndTheHandleDiesWithTheProcess) {
    ProcessMemory& memory = *attached->memory();
    EXPECT_NE(attached->handle(), 0);
    std::array<std::uint8_t, 4> version{};
    // The four bytes at the release's probe address must spell its probe text, which confirms the
    // attached process is laid out as release 7D.
    ASSERT_TRUE(memory.read(builtInRelease("7D").probeAddress, version));
    EXPECT_EQ(std::string(version.begin(), version.end()), builtInRelease("7D").probeText);

    const std::array<std::uint8_t, 5> hello = {'h', 'e', 'l', 'l', 'o'};
    // A write followed by a read of the same five bytes shows that both directions reach the other
    // process.
    ASSERT_TRUE(memory.write(*map.ChatShortcutSlot, hello));
    std::array<std::uint8_t, 5> back{};
    ASSERT_TRUE(memory.read(*map.ChatShortcutSlot, back));
    EXPECT_EQ(back, hello);

    // The lowest 64 KiB are never mapped.
    std::array<std::uint8_t, 4> nothing{};
    EXPECT_FALSE(memory.read(kUnmapped, nothing));
    EXPECT_FALSE(memory.write(kUnmapped, hello));
    // stillRunningAs checks the name as well as whether the process is alive.
    EXPECT_TRUE(attached->stillRunningAs("lfs.exe"));
    EXPECT_FALSE(attached->stillRunningAs("other.exe"));

    // The handle outlives the process. After the kill, the liveness check and every memory call
    // must report failure.
    sim.kill();
    EXPECT_FALSE(attached->stillRunningAs("lfs.exe"));
    EXPECT_FALSE(memory.read(*map.ChatShortcutSlot, back));
    EXPECT_FALSE(memory.write(*map.ChatShortcutSlot, hello));
}

TEST_F(AttachedSim, WritesACodePageThroughProtectAndPutsTheProtectionBack) {
    ProcessMemory& memory = *attached->memory();
    const GameAddress site = *map.IgnitionSite;
    PageProtection previous{};
    // The old protection comes back through `previous`. The test expects the simulator to leave
    // this code page read-only.
    ASSERT_TRUE(memory.protect(site, 1, PageProtection::ExecuteReadWrite, previous));
    EXPECT_EQ(previous, PageProtection::ReadOnly);

    const std::array<std::uint8_t, 1> patched = {0x5A};
    // The write is made only after the protection change, which makes the page writable.
    ASSERT_TRUE(memory.write(site, patched));
    std::array<std::uint8_t, 1> back{};
    ASSERT_TRUE(memory.read(site, back));
    EXPECT_EQ(back, patched);

    PageProtection during{};
    // Putting `previous` back reports the protection in force during the patch, which proves the
    // first change took effect.
    ASSERT_TRUE(memory.protect(site, 1, previous, during));
    EXPECT_EQ(during, PageProtection::ExecuteReadWrite);
    PageProtection after{};
    // One more change reports ReadOnly, so the restore really went through.
    ASSERT_TRUE(memory.protect(site, 1, PageProtection::ReadOnly, after));
    EXPECT_EQ(after, PageProtection::ReadOnly);

    // Nothing there: no protection to change, none to report.
    EXPECT_FALSE(memory.protect(kUnmapped, 4, PageProtection::ReadWrite, previous));
}

// Each of the four protections must survive the trip to a Win32 constant and back. PAGE_WRITECOPY
// folds into ReadWrite in one direction only. No-access and guarded pages have no counterpart and
// are refused.
TEST(Win32ProtectionFlags, MapBothWays) {
    for (const PageProtection protection : {PageProtection::ReadOnly, PageProtection::ReadWrite,
                                            PageProtection::ExecuteRead, PageProtection::ExecuteReadWrite}) {
        PageProtection back{};
        ASSERT_TRUE(win::protectionFromWin32(win::win32Protection(protection), back));
        EXPECT_EQ(back, protection);
    }
    PageProtection copy{};
    ASSERT_TRUE(win::protectionFromWin32(PAGE_WRITECOPY, copy));
    EXPECT_EQ(copy, PageProtection::ReadWrite);
    EXPECT_FALSE(win::protectionFromWin32(PAGE_NOACCESS, copy));
    EXPECT_FALSE(win::protectionFromWin32(PAGE_READWRITE | PAGE_GUARD, copy));
}

// Measured rather than asserted: the figures go to the test's output.
TEST_F(AttachedSim, ReadFloatThreeHopsAgainstFourRawReads) {
    // Builds the three-offset chain to wheel 2's stiffness for the first player slot. resolve then
    // follows the chain through the attached memory.
    const GameLocation wheel =
        wheelField(map, PlayerPlace{0, static_cast<std::int32_t>(*map.WheelCarSlotOffset)}, 2, wheel::StiffnessOffset);
    const GameMemory memory(attached->memory());
    const auto resolved = memory.resolve(wheel);
    ASSERT_TRUE(resolved.has_value());
    // places[0] is the base. Each step reads a 4-byte pointer at places[i] and adds offset i. For
    // example, if the pointer read is 0x500000 and offset1 is 0x10, then places[1] is 0x500010.
    // places[3] ends up as the float's address.
    std::array<GameAddress, 4> places{wheel.base};
    const std::int32_t offsets[3] = {wheel.offset1, wheel.offset2, wheel.offset3};
    for (std::size_t i = 0; i < 3; ++i) {
        std::array<std::uint8_t, 4> pointer{};
        ASSERT_TRUE(attached->memory()->read(places[i], pointer));
        places[i + 1] = u32OfBytes(pointer) + static_cast<GameAddress>(offsets[i]);
    }
    // The hand-walked chain must land where resolve does, so the raw loop reads the same four
    // addresses.
    ASSERT_EQ(places[3], *resolved);

    // Under Wine every cross-process read is a round trip through the Wine server, so a few hundred
    // rounds suffice; the two kinds alternate in blocks so that a busy machine weighs on both alike.
    constexpr int kBlocks = 10;
    constexpr int kRoundsPerBlock = 50;
    // 10 blocks of 50 rounds make 500 rounds, and each figure below is total time divided by 500.
    constexpr int kRounds = kBlocks * kRoundsPerBlock;
    using Clock = std::chrono::steady_clock;
    // A separate read-only handle makes the baseline plain ReadProcessMemory calls, outside the
    // ProcessMemory backend. It is closed after the loop.
    const HANDLE process = OpenProcess(PROCESS_VM_READ, FALSE, sim.pid());
    ASSERT_NE(process, nullptr);
    // Because `sink` is volatile, every result is stored, and the loops cannot be dropped as
    // unused work.
    volatile float sink = 0;
    Clock::duration chain{};
    Clock::duration raw{};
    for (int block = 0; block < kBlocks; ++block) {
        const auto chainStart = Clock::now();
        for (int i = 0; i < kRoundsPerBlock; ++i) sink = memory.readFloat(wheel);
        const auto rawStart = Clock::now();
        chain += rawStart - chainStart;
        for (int i = 0; i < kRoundsPerBlock; ++i) {
            for (const GameAddress place : places) {
                std::uint32_t value = 0;
                // Failures are not checked here because the loop measures cost only, and the
                // addresses were checked above.
                ReadProcessMemory(process, reinterpret_cast<void*>(static_cast<std::uintptr_t>(place)), &value, 4,
                                  nullptr);
                sink = static_cast<float>(value);
            }
        }
        raw += Clock::now() - rawStart;
    }
    CloseHandle(process);
    (void)sink;
    // For example, 5000 µs of chain time over 500 rounds prints 10.00 µs per ReadFloat.
    const double chainMicros = std::chrono::duration<double, std::micro>(chain).count() / kRounds;
    const double rawMicros = std::chrono::duration<double, std::micro>(raw).count() / kRounds;
    std::printf("[ figures  ] 3-hop ReadFloat through ReadProcessMemory: %.2f us; four raw ReadProcessMemory: %.2f us\n",
                chainMicros, rawMicros);
    // The figures are also attached to the test's XML report.
    RecordProperty("read_float_3_hops_us", std::to_string(chainMicros));
    RecordProperty("four_raw_reads_us", std::to_string(rawMicros));
}

class Hotkeys : public ::testing::Test {
protected:
    // Waits on the backend's descriptor, as the window does, and hands the presses on.
    static void waitForPresses(GlobalHotkeys& hotkeys, const std::vector<int>& pressed, std::size_t count) {
        // select on Windows takes sockets only, which is why the descriptor is cast to SOCKET. Up
        // to 100 waits of 20 ms give about two seconds. deliverPending runs after every wait, and
        // it runs the callback that grows `pressed`.
        const auto descriptor = hotkeys.eventDescriptor();
        ASSERT_TRUE(descriptor.has_value());
        for (int round = 0; round < 100 && pressed.size() < count; ++round) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(static_cast<SOCKET>(*descriptor), &readable);
            timeval wait{0, 20000};
            // Winsock ignores the first argument. The result is not checked, because
            // deliverPending is called either way.
            select(0, &readable, nullptr, nullptr, &wait);
            hotkeys.deliverPending();
        }
    }

    // All keys go down in order and come up in reverse. For example, {VK_CONTROL, VK_NUMPAD5}
    // sends Ctrl down, 5 down, 5 up, Ctrl up, so the modifier is held around the key.
    static void tap(std::initializer_list<WORD> keys) {
        std::vector<INPUT> inputs;
        for (const WORD key : keys) inputs.push_back(keyInput(key, false));
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) inputs.push_back(keyInput(*it, true));
        SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    }

    static INPUT keyInput(WORD key, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        // dwFlags of 0 marks a key press.
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        return input;
    }
};

// Alt+5 is registered but never tapped, so only ids 41 and 43 may arrive, in the order tapped.
TEST_F(Hotkeys, PressesArriveThroughTheDescriptorAndAKeyHeldElsewhereIsReported) {
    const HotkeyBinding bindings[] = {{41, HotkeyModifier::Control, KeypadKey::Digit5},
                                      {42, HotkeyModifier::Alt, KeypadKey::Digit5},
                                      {43, HotkeyModifier::NoModifier, KeypadKey::Add}};
    auto first = makeSystemGlobalHotkeys();
    std::vector<int> pressed;
    const HotkeyRegistration registration = first->registerHotkeys(bindings, [&](int id) { pressed.push_back(id); });
    ASSERT_TRUE(registration.complete()) << registration.unavailable;

    tap({VK_CONTROL, VK_NUMPAD5});
    // Waiting after each tap fixes the order in which the ids are recorded.
    waitForPresses(*first, pressed, 1);
    tap({VK_ADD});
    waitForPresses(*first, pressed, 2);
    EXPECT_EQ(pressed, (std::vector<int>{41, 43}));

    // The same keys once more, by another owner: each is held elsewhere.
    auto second = makeSystemGlobalHotkeys();
    const HotkeyBinding again[] = {{7, HotkeyModifier::NoModifier, KeypadKey::Add},
                                   {8, HotkeyModifier::NoModifier, KeypadKey::Subtract}};
    const HotkeyRegistration taken = second->registerHotkeys(again, [](int) {});
    // Add is still held by `first`, so id 7 fails. Subtract is owned by nobody, so id 8 registers.
    // A key held by another owner counts as failed, not as unavailable.
    EXPECT_EQ(taken.failed, (std::vector<FailedHotkey>{{7, HotkeyProblem::HeldElsewhere}}));
    EXPECT_TRUE(taken.unavailable.empty());

    // Given back, the key can be had.
    first->unregisterAll();
    EXPECT_TRUE(second->registerHotkeys(again, [](int) {}).complete());
}

TEST(GlobalHotkeys, PausingGivesBackOnlyTheKeysWithoutModifier) {
    const HotkeyBinding bindings[] = {{1, HotkeyModifier::Control, KeypadKey::Digit5},
                                      {2, HotkeyModifier::NoModifier, KeypadKey::Add}};
    auto first = makeSystemGlobalHotkeys();
    ASSERT_TRUE(first->registerHotkeys(bindings, [](int) {}).complete());
    // Pausing releases the bindings without a modifier. registration() stays complete, so a pause
    // is not counted as a failure.
    first->pauseSingleKeys(true);
    EXPECT_TRUE(first->registration().complete());

    // The paused key is free for another owner; the chord is not.
    auto second = makeSystemGlobalHotkeys();
    const HotkeyBinding others[] = {{7, HotkeyModifier::NoModifier, KeypadKey::Add},
                                    {8, HotkeyModifier::Control, KeypadKey::Digit5}};
    const HotkeyRegistration taken = second->registerHotkeys(others, [](int) {});
    // Only the Ctrl chord, id 8, fails. Add, id 7, succeeds because `first` gave it up.
    EXPECT_EQ(taken.failed, (std::vector<FailedHotkey>{{8, HotkeyProblem::HeldElsewhere}}));

    // Resumed while the other owner holds it, the key shows as held elsewhere.
    first->pauseSingleKeys(false);
    EXPECT_EQ(first->registration().failed, (std::vector<FailedHotkey>{{2, HotkeyProblem::HeldElsewhere}}));
}

TEST(GameWindow, FoundByItsProcessInFrontAndTheChordShowsTheChatShortcut) {
    // "--window" has the simulator open a window.
    SimProcess sim({"--release", "7D", "--window"});
    ASSERT_TRUE(sim.ready());
    auto windows = makeSystemGameWindows();
    const auto window = windows->findProcessWindow(sim.pid());
    ASSERT_TRUE(window.has_value());
    // Pid 0 and the test's own process have no game window, so both lookups come back empty.
    EXPECT_FALSE(windows->findProcessWindow(0).has_value());
    EXPECT_FALSE(windows->findProcessWindow(GetCurrentProcessId()).has_value());
    EXPECT_TRUE(windows->isForeground(*window));

    // What an in-game message does: the text into the shortcut slot, then Ctrl+F12.
    const auto processes = makeSystemProcessList();
    // find's result is dereferenced directly, because ready() above has confirmed the process
    // exists.
    const auto attached = processes->attach(*processes->find(sim.pid()));
    ASSERT_NE(attached->memory(), nullptr);
    const std::string text = "/echo hello";
    // Only the text's bytes are written, without a terminating zero.
    ASSERT_TRUE(attached->memory()->write(*memoryMapFor(builtInRelease("7D")).ChatShortcutSlot,
                                          std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    // Ctrl down, F12 down, F12 up, Ctrl up. The simulator answers on its stdout with "chat "
    // followed by the slot's text.
    const KeyInput chord[] = {{VirtualKey::Control, false}, {VirtualKey::F12, false}, {VirtualKey::F12, true},
                              {VirtualKey::Control, true}};
    ASSERT_TRUE(windows->sendKeys(chord));
    EXPECT_EQ(sim.readLine(), "chat /echo hello");
}

// Settings go under APPDATA and data under LOCALAPPDATA, each with Gearwick appended. Without
// APPDATA, or with a relative one, the settings folder is built from USERPROFILE plus
// AppData\Roaming.
TEST(Folders, SettingsRoamAndDataStayLocal) {
    const std::map<std::string, std::string> variables = {{"APPDATA", "C:\\Users\\Ann\\AppData\\Roaming"},
                                                          {"LOCALAPPDATA", "C:\\Users\\Ann\\AppData\\Local"},
                                                          {"USERPROFILE", "C:\\Users\\Ann"}};
    // Each lookup copies its map into the returned function, so it outlives the temporary map
    // passed in.
    auto lookup = [&](std::map<std::string, std::string> values) -> EnvironmentLookup {
        return [values](const std::string& name) -> std::optional<std::string> {
            const auto it = values.find(name);
            if (it == values.end()) return std::nullopt;
            return it->second;
        };
    };
    EXPECT_EQ(settingsFolderPath(lookup(variables)), std::filesystem::path("C:\\Users\\Ann\\AppData\\Roaming\\Gearwick"));
    EXPECT_EQ(dataFolderPath(lookup(variables)), std::filesystem::path("C:\\Users\\Ann\\AppData\\Local\\Gearwick"));
    EXPECT_EQ(settingsFolderPath(lookup({{"USERPROFILE", "C:\\Users\\Ann"}})),
              std::filesystem::path("C:\\Users\\Ann\\AppData\\Roaming\\Gearwick"));
    EXPECT_EQ(settingsFolderPath(lookup({{"APPDATA", "relative"}, {"USERPROFILE", "C:\\Users\\Ann"}})),
              std::filesystem::path("C:\\Users\\Ann\\AppData\\Roaming\\Gearwick"));
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// The simulator under a command shell, as `start lfs.exe` leaves it: like the game, it runs on when the
// shell is gone. Only the demo ends it with itself, through a job.
TEST(WindowsSimulator, OutlivesTheProgramThatStartedIt) {
    // The buffer holds MAX_PATH characters and is then cut to the length GetSystemDirectoryW
    // returns.
    std::wstring system(MAX_PATH, L'\0');
    system.resize(GetSystemDirectoryW(system.data(), MAX_PATH));
    // The simulator is a child of cmd /c, so its "ready <pid>" line comes through the shell's
    // output pipe.
    testing::ChildProcess shell(std::filesystem::path(system) / "cmd.exe",
                                {"/c", programPath("lfs.exe").string(), "--release", "6R"});
    ASSERT_TRUE(shell.started());
    const auto ready = shell.readLine(std::chrono::seconds(30));
    ASSERT_TRUE(ready && ready->rfind("ready ", 0) == 0) << ready.value_or("no ready line");
    // The six characters of "ready " are skipped to reach the simulator's pid.
    const auto simPid = static_cast<DWORD>(std::stoul(ready->substr(6)));
    // SYNCHRONIZE allows waiting on the simulator, and PROCESS_TERMINATE allows ending it.
    const HANDLE sim = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, simPid);
    ASSERT_NE(sim, nullptr);
    shell.kill();
    // Three seconds after the shell is killed, the simulator must still be running, so the wait
    // times out.
    EXPECT_EQ(WaitForSingleObject(sim, 3000), static_cast<DWORD>(WAIT_TIMEOUT));
    // It holds the shell's output open: the test ends it so the shell's reader ends too.
    TerminateProcess(sim, 1);
    // The test waits for the simulator to be gone before closing the handle, so no simulator is
    // left behind.
    WaitForSingleObject(sim, 10000);
    CloseHandle(sim);
}

}  // namespace
}  // namespace gw
