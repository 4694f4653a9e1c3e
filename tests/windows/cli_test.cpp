// gearwick-cli.exe against the Windows simulator, under Wine when cross-built: the same commands and the
// same output as the Linux integration tests (the Windows console's CR LF line ends aside).
#include "game/game_memory.h"
#include "game/locations.h"
#include "game/memory_map.h"
#include "game/release.h"
#include "platform/process_list.h"
#include "windows/win_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace gw {
namespace {

namespace fs = std::filesystem;
using testing::programPath;
using testing::ProgramResult;
using testing::SimProcess;
using Bytes = std::vector<std::uint8_t>;

// Removes every CR, not only those before a LF, so output from the Windows console's CR LF line
// ends compares equal to the LF-only texts the tests expect.
std::string withoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

ProgramResult cli(const SimProcess& sim, std::vector<std::string> args) {
    args.push_back("--pid");
    args.push_back(sim.pidText());
    ProgramResult result = testing::runProgram(programPath("gearwick-cli.exe"), args);
    result.out = withoutCarriageReturns(result.out);
    result.err = withoutCarriageReturns(result.err);
    return result;
}

// Binary mode keeps CR LF and any other bytes exactly as stored, so files compare byte for byte.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Binary mode writes '\n' as one byte rather than CR LF. The temporary stream is flushed and
// closed at the end of the statement, before any later read.
void spit(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Only a key that starts a line after a '\n' is found, so a key on the very first line is not; a
// missing key returns the text unchanged. The value runs to the next CR or LF. For example,
// "\nseGears=6\r\n" with value "5" becomes "\nseGears=5\r\n". A value on the last line with no
// line end is replaced to the end of the text.
std::string withValue(std::string text, const std::string& key, const std::string& value) {
    const std::string head = "\n" + key + "=";
    const auto at = text.find(head);
    if (at == std::string::npos) return text;
    const auto end = text.find_first_of("\r\n", at + head.size());
    return text.replace(at + head.size(), end - at - head.size(), value);
}

// The release code serves both as the simulator's --release argument and as the test-name suffix.
std::string code(Release release) { return release.code; }

// A folder of this test for files and for the program's data folder.
template <typename Base>
class WithTestFolder : public Base {
protected:
    // The process id keeps the folder apart from other test processes, and the removal clears what
    // an earlier run with the same id left. LOCALAPPDATA is set in this process's environment, so
    // child processes that inherit it put the program's data folder here.
    void SetUp() override {
        folder = fs::temp_directory_path() / ("gw-windows-cli-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        SetEnvironmentVariableW(L"LOCALAPPDATA", folder.wstring().c_str());
    }
    // The error_code overload keeps a folder that cannot be removed from throwing during teardown.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    fs::path folder;
};
using CliUnderWindows = WithTestFolder<::testing::TestWithParam<Release>>;
using WindowsCli = WithTestFolder<::testing::Test>;

// The expected text is the whole output, line by line; "Éva" checks that a name beyond ASCII
// passes from the simulator to the output unchanged.
TEST_P(CliUnderWindows, StatusPrintsTheStatusBarFacts) {
    SimProcess sim({"--release", code(GetParam()), "--state", "track", "--slot", "3", "--name", "Éva", "--plate",
                    "GW-01", "--car", "XR GT", "--code", "XRG", "--track", "BL1"});
    ASSERT_TRUE(sim.ready());
    const ProgramResult result = cli(sim, {"status"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "LFS " + code(GetParam()) + " is running.\npid: " + sim.pidText() +
                              "\nname: Éva\nplate: GW-01\ncar: XR GT\ncode: XRG\ntrack: BL1\nplayer: On track, 12\n");
}

// Reads everything, edits four values, writes the file back and reads again. The second read must
// equal the edited text exactly, so every untouched value survives the round trip too.
TEST_P(CliUnderWindows, WriteThenReadGivesTheFileBack) {
    SimProcess sim({"--release", code(GetParam()), "--state", "track"});
    ASSERT_TRUE(sim.ready());
    const fs::path before = folder / "before.ini";
    const ProgramResult read = cli(sim, {"read", "all", "-o", before.string()});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    for (const char* section : {"[CarType]", "[Engine]", "[OnTrack]", "[DemoEngine]", "[DemoWheels]"})
        EXPECT_NE(slurp(before).find(section), std::string::npos) << section;

    std::string edited = slurp(before);
    edited = withValue(edited, "seRedline", "7500");
    edited = withValue(edited, "seGears", "5");
    edited = withValue(edited, "seDemoFBMRedline", "9000");
    edited = withValue(edited, "Skidmarks", "2");
    // withValue ignores keys it cannot find, so this check ensures at least one edit landed and
    // the final comparison is not trivially true.
    ASSERT_NE(edited, slurp(before));
    const fs::path file = folder / "edited.ini";
    spit(file, edited);
    const ProgramResult written = cli(sim, {"write", "all", file.string()});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    const fs::path after = folder / "after.ini";
    ASSERT_EQ(cli(sim, {"read", "all", "-o", after.string()}).exitCode, 0);
    EXPECT_EQ(slurp(after), edited);
}

// Every code site the patch command touches, read straight from the simulator.
std::vector<Bytes> codeSites(const SimProcess& sim, Release release) {
    // Attaches to the simulator through the system process list and reads each site in a fixed
    // order. Two calls can therefore be compared element by element. The power site's length comes
    // from PowerPatchOnBytes, so its whole patched span is covered.
    const MemoryMap map = memoryMapFor(release);
    const auto processes = makeSystemProcessList();
    const auto attached = processes->attach(*processes->find(sim.pid()));
    const GameMemory memory(attached->memory());
    std::vector<Bytes> out;
    const std::pair<MapEntry, std::size_t> sites[] = {
        {map.SlickModSite, 2},   {map.LayoutObjectLimitSite1, 2}, {map.LayoutObjectLimitSite2, 2},
        {map.IgnitionSite, 1},   {map.PitSpeedJumpSite, 1},       {map.DrivetrainPatchSite, 6},
        {map.FreezeCarSite1, 6}, {map.FreezeCarSite2, 6},         {map.FreezeCarSite3, 6},
        {map.PowerPatchSite, map.PowerPatchOnBytes.size()}};
    // Each entry pairs a site with the number of bytes read there.
    for (const auto& [site, size] : sites) out.push_back(memory.readBytes(absoluteEntry(site), size));
    return out;
}

TEST_P(CliUnderWindows, PatchOnThenOffLeavesTheCodeAsItWas) {
    SimProcess sim({"--release", code(GetParam()), "--state", "track"});
    ASSERT_TRUE(sim.ready());
    const std::vector<Bytes> before = codeSites(sim, GetParam());
    // The bare patch command lists the five patches in this order, one per line.
    const std::string allOff = "slickmod: off\nignition: off\nlayout-objects: off\npower-overwrite: off\nfreeze-car: off\n";
    EXPECT_EQ(cli(sim, {"patch"}).out, allOff);
    const char* names[] = {"slickmod", "ignition", "layout-objects", "power-overwrite", "freeze-car"};
    for (const char* name : names) EXPECT_EQ(cli(sim, {"patch", name, "on"}).exitCode, 0) << name;
    EXPECT_EQ(cli(sim, {"patch"}).out, "slickmod: on\nignition: on\nlayout-objects: on\npower-overwrite: on\nfreeze-car: on\n");
    // Switching on must change at least one site; switching off then has to restore every read
    // byte, not just report "off".
    EXPECT_NE(codeSites(sim, GetParam()), before);
    for (const char* name : names) EXPECT_EQ(cli(sim, {"patch", name, "off"}).exitCode, 0) << name;
    EXPECT_EQ(codeSites(sim, GetParam()), before);
    EXPECT_EQ(cli(sim, {"patch"}).out, allOff);
}

TEST_P(CliUnderWindows, PositionGoesThroughAFileAndBack) {
    SimProcess sim({"--release", code(GetParam()), "--state", "track", "--slot", "2"});
    ASSERT_TRUE(sim.ready());
    // Release 7D gives the file name "BL1.gw7Dcp".
    const fs::path file = folder / ("BL1.gw" + code(GetParam()) + "cp");
    ProgramResult result = cli(sim, {"position", "save", "4", file.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Saved position 4\n");
    // 432 bytes are nine records of 48. The test reads position N as the 48 bytes from (N-1)*48.
    // Position 5 is bytes 192–239, and position 6 is bytes 240–287.
    EXPECT_EQ(fs::file_size(file), 432U);

    std::string bytes = slurp(file);
    std::string block(48, '\0');
    // Bytes 1 to 48 form a distinct pattern, so a shifted or partial copy would not match.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i + 1);
    // Overwrites position 5's record. Loading 5 puts these bytes into the game, and saving 6 must
    // write them back at offset 240.
    bytes.replace(4 * 48, 48, block);
    spit(file, bytes);
    result = cli(sim, {"position", "load", "5", file.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Loaded position 5\n");
    ASSERT_EQ(cli(sim, {"position", "save", "6", file.string()}).exitCode, 0);
    EXPECT_EQ(slurp(file).substr(5 * 48, 48), block);
}

// The name generator makes the test names end in the release code, e.g. "/6V" and "/7D".
INSTANTIATE_TEST_SUITE_P(Releases, CliUnderWindows, ::testing::Values(builtInRelease("6V"), builtInRelease("7D")),
                         [](const auto& info) { return code(info.param); });

TEST(CliMessageUnderWindows, ShowsTheTextInTheGameWindow) {
    SimProcess sim({"--release", "7A", "--window"});
    ASSERT_TRUE(sim.ready());
    // A character beyond ASCII: the command line reaches the program as UTF-8.
    const ProgramResult result = cli(sim, {"message", "hello Éva"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The simulator reports the command text it received; the prefix and colour codes are added by
    // the program.
    EXPECT_EQ(sim.readLine(), "chat /echo ^3Gearwick:^2 hello Éva");

    // The window draws the line in the game's colours: ^2 is green.
    HWND window = nullptr;
    // Several windows of class "LFS" can exist, so only the one owned by the simulator's pid is
    // kept.
    for (HWND candidate = FindWindowW(L"LFS", nullptr); candidate != nullptr;
         candidate = FindWindowExW(nullptr, candidate, L"LFS", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(candidate, &owner);
        if (owner == sim.pid()) window = candidate;
    }
    ASSERT_NE(window, nullptr);
    // Gives the window time to draw the new line before its pixels are copied.
    Sleep(300);
    RECT area{};
    GetClientRect(window, &area);
    const HDC screen = GetDC(window);
    const HDC copy = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, area.right, area.bottom);
    SelectObject(copy, bitmap);
    // The client area is copied into a memory bitmap, so GetPixel reads a fixed snapshot.
    BitBlt(copy, 0, 0, area.right, area.bottom, screen, 0, 0, SRCCOPY);
    int green = 0;
    for (int y = 0; y < area.bottom; ++y)
        for (int x = 0; x < area.right; ++x)
            if (GetPixel(copy, x, y) == RGB(0x4c, 0xff, 0x4c)) ++green;
    DeleteDC(copy);
    DeleteObject(bitmap);
    ReleaseDC(window, screen);
    // More than ten pixels of that exact colour must appear.
    EXPECT_GT(green, 10);
}

// A path as the UTF-8 text a command line carries.
std::string utf8(const fs::path& path) { return win::narrow(path.wstring()); }

// A zero timeout only polls the process. WAIT_TIMEOUT means it has not ended, and a process that
// cannot be opened counts as not running.
bool stillRuns(DWORD pid) {
    const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    if (process == nullptr) return false;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

// Exit code 1 is given, and the wait of up to ten seconds lets the process be gone before the test
// goes on.
void endProcess(DWORD pid) {
    const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    if (process == nullptr) return;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
}

// The pid that `status` (and so `launch`) printed; 0 when there is none.
DWORD printedPid(const std::string& out) {
    // stoul reads the digits after "pid: " and stops at the line end, so "pid: 4242\nname: …"
    // gives 4242; text without digits there makes stoul throw.
    const auto at = out.find("pid: ");
    return at == std::string::npos ? 0 : static_cast<DWORD>(std::stoul(out.substr(at + 5)));
}

// Every command that takes a file, with the file in a folder whose name is no ASCII: each one reaches
// that very file, and nothing lands in a folder of another name.
TEST_F(WindowsCli, EveryCommandThatTakesAFileFindsItInAFolderBeyondAscii) {
    // Neither character in this folder name is ASCII.
    const fs::path dir = folder / L"Gr\u00fcn \u20ac";
    fs::create_directories(dir);
    SimProcess sim({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(sim.ready());

    const fs::path read = dir / L"neu.gwv";
    ProgramResult result = cli(sim, {"read", "engine", "-o", utf8(read)});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_TRUE(fs::exists(read));
    const fs::path engine = dir / L"Motor \u00fc.gwv";
    // A second file under another non-ASCII name, so the write command has to open a name it did
    // not create itself.
    fs::copy_file(read, engine);
    result = cli(sim, {"write", "engine", utf8(engine)});
    EXPECT_EQ(result.exitCode, 0) << result.err;

    const fs::path positions = dir / L"Bl\u00e4ck.gw7Dcp";
    result = cli(sim, {"position", "save", "2", utf8(positions)});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(positions));
    result = cli(sim, {"position", "load", "2", utf8(positions)});
    EXPECT_EQ(result.exitCode, 0) << result.err;

    const fs::path defaults = dir / L"Werk \u00e9.gwv";
    // The defaults command needs no game, so it runs without --pid.
    result = testing::runProgram(programPath("gearwick-cli.exe"), {"defaults", "cartypes", "-o", utf8(defaults)});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(defaults));

    // The pull starts a second after the mode does, so the recorder sees all of it.
    ASSERT_TRUE(sim.send("drive dyno"));
    // Waits for the simulator's acknowledgement, so the recording starts only once dyno mode is
    // on.
    ASSERT_EQ(sim.readLine(), std::optional<std::string>("ok drive dyno"));
    const fs::path run = dir / L"Lauf \u00f6.csv";
    result = cli(sim, {"record", "--preset", "dyno", "--timeout", "60", "-o", utf8(run)});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(fs::exists(run));
    // The message on standard error must carry the output path in UTF-8 as given.
    EXPECT_NE(withoutCarriageReturns(result.err).find(utf8(run)), std::string::npos) << result.err;

    // watch runs until it is ended: what it wrote by then tells.
    result = testing::runProgram(programPath("gearwick-cli.exe"),
                                 {"watch", "--apply", utf8(engine), "--pid", sim.pidText()}, std::chrono::seconds(8));
    EXPECT_NE(result.out.find("wrote the"), std::string::npos) << result.out << result.err;
    EXPECT_EQ(result.out.find("Cannot"), std::string::npos) << result.out;

    result = testing::runProgram(programPath("gearwick-cli.exe"),
                                 {"--wait", "60", "launch", "--apply", utf8(engine), "--", utf8(programPath("lfs.exe")),
                                  "--release", "7D", "--state", "track"});
    // The launched simulator outlives the command, so it is ended before the checks; printedPid
    // gives 0 when no pid was printed.
    endProcess(printedPid(result.out));
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("wrote the"), std::string::npos) << result.out;

    // Nothing went anywhere but the folder asked for.
    std::vector<fs::path> folders;
    // The program's own "Gearwick" data folder is skipped; any other directory here would mean a
    // file went to a wrongly named folder.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_directory() && entry.path().filename() != L"Gearwick") folders.push_back(entry.path().filename());
    EXPECT_EQ(folders, std::vector<fs::path>{dir.filename()});
}

// A value file on standard output is the file's bytes: no "\r\r\n" from a runtime in text mode.
TEST_F(WindowsCli, AValueFileOnStandardOutputIsTheFileByteForByte) {
    SimProcess sim({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(sim.ready());
    const fs::path file = folder / "engine.gwv";
    ASSERT_EQ(cli(sim, {"read", "engine", "-o", file.string()}).exitCode, 0);
    // runProgram is called directly rather than through cli, so the output keeps its CRs and can
    // be compared with the file's bytes.
    ProgramResult piped = testing::runProgram(programPath("gearwick-cli.exe"), {"read", "engine", "--pid", sim.pidText()});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out.find("\r\r\n"), std::string::npos);
    EXPECT_EQ(piped.out, slurp(file));
}

// On a console the text is UTF-16 (WriteConsoleW), whatever the console's code page; a pipe keeps UTF-8.
TEST_F(WindowsCli, AConsoleShowsTextBeyondAsciiAsItIs) {
    // A test started from a pipe has no console; one of its own is made (Wine makes it on the X server).
    if (GetConsoleWindow() == nullptr) {
        // A process may have only one console, so any other one is released before a new console
        // is made.
        FreeConsole();
        if (AllocConsole() == 0) GTEST_SKIP() << "no console can be made here (error " << GetLastError() << ")";
    }
    // Code page 437 has no euro sign, so "€" can only appear if the text is written as UTF-16
    // rather than through the code page.
    SetConsoleOutputCP(437);
    // The handle is made inheritable, and CreateProcessW passes TRUE for inheritance, so the child
    // can use the buffer as its standard output.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // A fresh screen buffer holds only the child's output, so what is read back is the child's
    // text alone.
    const HANDLE screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                    &inherit, CONSOLE_TEXTMODE_BUFFER, nullptr);
    ASSERT_NE(screen, INVALID_HANDLE_VALUE);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = screen;
    startup.hStdError = screen;
    PROCESS_INFORMATION info{};
    // The refusal quotes the value it was given.
    std::wstring line = L"gearwick-cli.exe --code-page \"J\u00fcrgen \u20ac\" status";
    ASSERT_NE(CreateProcessW(programPath("gearwick-cli.exe").wstring().c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                             nullptr, nullptr, &startup, &info),
              0);
    // The screen is read only after the child has ended or sixty seconds have passed.
    WaitForSingleObject(info.hProcess, 60000);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    CONSOLE_SCREEN_BUFFER_INFO buffer{};
    ASSERT_NE(GetConsoleScreenBufferInfo(screen, &buffer), 0);
    // The whole buffer, width times height cells, is read, so text anywhere on the screen is
    // found.
    std::wstring shown(static_cast<std::size_t>(buffer.dwSize.X) * static_cast<std::size_t>(buffer.dwSize.Y), L' ');
    DWORD got = 0;
    ReadConsoleOutputCharacterW(screen, shown.data(), static_cast<DWORD>(shown.size()), COORD{0, 0}, &got);
    CloseHandle(screen);
    shown.resize(got);
    // NUL cells are dropped before the search.
    shown.erase(std::remove(shown.begin(), shown.end(), L'\0'), shown.end());
    // On failure, the first 400 characters are shown as UTF-8.
    EXPECT_NE(shown.find(L"J\u00fcrgen \u20ac"), std::wstring::npos) << win::narrow(shown.substr(0, 400));
}

// A game command that ends at once is reported as such, even though a process named lfs.exe was there.
TEST_F(WindowsCli, LaunchSaysWhenTheGameCommandEndsAtOnce) {
    const ProgramResult result = testing::runProgram(
        programPath("gearwick-cli.exe"), {"--wait", "20", "launch", "--", utf8(programPath("lfs.exe")), "--bogus"});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_NE(result.err.find("The game command ended (exit code 2) before LFS was found."), std::string::npos)
        << result.err;
}

// The simulator, like the game, outlives the gearwick-cli that started it.
TEST_F(WindowsCli, ALaunchedSimulatorOutlivesTheCommand) {
    const ProgramResult result = testing::runProgram(
        programPath("gearwick-cli.exe"), {"--wait", "60", "launch", "--", utf8(programPath("lfs.exe")), "--release", "7D"});
    // The pid is taken before the checks, so the process can still be ended when the command exits
    // with 0 but prints no pid.
    const DWORD pid = printedPid(result.out);
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    ASSERT_NE(pid, 0U);
    // gearwick-cli has already ended; after 1.5 seconds the simulator must still be running.
    Sleep(1500);
    EXPECT_TRUE(stillRuns(pid));
    endProcess(pid);
}

// The Windows programs' help promises what they do on Windows.
TEST(TextsUnderWindows, HelpNamesNoLinuxOnlyWays) {
    // The help for both commands must not mention wine.
    for (const char* command : {"launch", "watch"}) {
        const ProgramResult result = testing::runProgram(programPath("gearwick-cli.exe"), {"help", command});
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out.find("wine"), std::string::npos) << result.out;
    }
    // The launch help shows a Windows path as its example.
    EXPECT_NE(testing::runProgram(programPath("gearwick-cli.exe"), {"help", "launch"}).out.find(
                  "gearwick-cli launch -- C:\\LFS\\LFS.exe"),
              std::string::npos);
    // Watch with --launch but no game command is a usage error (exit 2), and its message must not
    // point to wine either.
    const ProgramResult bare = testing::runProgram(programPath("gearwick-cli.exe"), {"watch", "--launch", "--apply", "x"});
    EXPECT_EQ(bare.exitCode, 2);
    EXPECT_EQ(bare.err.find("wine"), std::string::npos) << bare.err;
    const ProgramResult sim = testing::runProgram(programPath("gearwick-sim.exe"), {"--help"});
    EXPECT_EQ(sim.exitCode, 0);
    EXPECT_NE(sim.out.find("--window"), std::string::npos) << sim.out;
    // The simulator's help must not offer these options or X11.
    for (const char* promise : {"X11", "--chaos", "--seed"}) EXPECT_EQ(sim.out.find(promise), std::string::npos) << promise;
}

}  // namespace
}  // namespace gw
