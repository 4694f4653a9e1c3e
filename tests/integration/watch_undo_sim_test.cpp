// The write journal and the applier against gearwick-sim: undo puts back the exact bytes of a car-type
// write and of a patch and refuses after the game changed a written value or restarted; the watch
// applies its files within two seconds of the game starting, again after a restart, and writes the
// on-track page only once the player is on track.
#include "app/application.h"
#include "app/setup_applier.h"
#include "files/file_lock.h"
#include "files/temp_folder.h"
#include "game/game_link.h"
#include "game/locations.h"
#include "game/map_file.h"
#include "game/release.h"
#include "platform/fake/recording_prompter.h"
#include "platform/linux/procfs_process_list.h"
#include "support/child_process.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace gw {
namespace {

namespace fs = std::filesystem;
using testing::runProgram;
using testing::SimProcess;
using test::writeText;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// The simulator's memory as the game itself would see and change it.
class SimMemory {
public:
    // Builds its own process list and GameLink, so the tests can read and poke the simulator's
    // memory directly instead of going through gearwick-cli. They use it to check what the CLI
    // wrote and to act as the game changing a value.
    SimMemory(const SimProcess& sim, Release release) : link_(processes_), map_(memoryMapFor(release)) {
        // The link is restricted before discover so it stays on this simulator when other copies
        // run beside it; several tests start two.
        link_.restrictTo(static_cast<ProcessId>(sim.pid()));
        link_.discover();
    }
    GameLocation carTypes() const { return absoluteEntry(map_.CarTypeTableAddress); }
    // The table spans 12 strides of CarTypeStride. The stride is dereferenced without a check, so
    // the release's memory map has to give one.
    std::size_t carTypesSize() const { return 12 * static_cast<std::size_t>(*map_.CarTypeStride); }
    Bytes carTypeTable() const { return link_.memory().readBytes(carTypes(), carTypesSize()); }
    // Two bytes at the slick-mod site, the same count the journal reports as bytes_changed for the
    // slickmod patch.
    Bytes slickModSite() const { return link_.memory().readBytes(absoluteEntry(map_.SlickModSite), 2); }
    Bytes read(GameLocation location, std::size_t size) const { return link_.memory().readBytes(location, size); }
    GameAddress u32(GameLocation location) const { return link_.memory().readU32(location); }
    // Writes into the simulator without making a journal entry, which is how a test acts as the
    // game putting in a value of its own.
    void poke(GameLocation location, const Bytes& bytes) const { link_.memory().writeBytes(location, bytes); }

private:
    ProcfsProcessList processes_;
    GameLink link_;
    MemoryMap map_;
};

class JournalWithSim : public ::testing::Test {
protected:
    // Points the data folder into the temporary folder. The undo journal, its lock and
    // freeze-car-code.txt therefore start empty in each test and stay apart from the user's own.
    void SetUp() override { setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1); }

    testing::ProgramResult cli(const SimProcess& sim, std::vector<std::string> args) {
        // The pid goes after the command's own arguments.
        args.push_back("--pid");
        args.push_back(sim.pidText());
        return runProgram(GW_CLI_PATH, args);
    }

    // A car-type file of the game's own values with the weight of car type 0 changed.
    fs::path carTypeFile(const SimProcess& sim, const std::string& weight = "1.5") {
        // Every call writes the same path, so a caller that needs several files renames each one
        // before the next call.
        const fs::path file = folder / "types.gw7Dct";
        // EXPECT is used, not ASSERT, because ASSERT cannot appear in a function that returns a
        // value. A failed read is still reported, and the test goes on with the file as it stands.
        EXPECT_EQ(cli(sim, {"read", "cartypes", "-o", file.string()}).exitCode, 0);
        writeText(file, test::withIniValue(test::readText(file), "veWeight0", weight));
        return file;
    }

    test::TempFolder folder;
};

TEST_F(JournalWithSim, UndoPutsBackTheExactBytesOfACarTypeWriteAndOfAPatch) {
    SimProcess sim({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(sim.ready());
    const SimMemory game(sim, builtInRelease("7D"));
    const Bytes table = game.carTypeTable();
    const Bytes site = game.slickModSite();

    // The car types are written first and the patch second, so the patch is the journal's newest
    // entry.
    ASSERT_EQ(cli(sim, {"write", "cartypes", carTypeFile(sim).string()}).exitCode, 0);
    ASSERT_EQ(cli(sim, {"patch", "slickmod", "on"}).exitCode, 0);
    ASSERT_NE(game.carTypeTable(), table);
    ASSERT_NE(game.slickModSite(), site);
    const auto listed = cli(sim, {"undo", "--list"});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_NE(listed.out.find("1. "), std::string::npos);
    // The listing shows the newer patch above the earlier write.
    EXPECT_LT(listed.out.find("gearwick-cli patch slickmod on"), listed.out.find("gearwick-cli write cartypes"))
        << listed.out;
    const auto json = cli(sim, {"undo", "--list", "--json"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out.rfind("{\"entries\":[{\"number\":1,\"time\":\"", 0), 0u) << json.out;
    // The JSON entry must carry this simulator's pid, release 7D and the 2 bytes of the slick-mod
    // site.
    EXPECT_NE(json.out.find("\"action\":\"gearwick-cli patch slickmod on\",\"release\":\"7D\",\"pid\":" +
                            sim.pidText() + ",\"bytes_changed\":2,\"game\":\"running\",\"undoable\":true}"),
              std::string::npos)
        << json.out;

    // The first undo takes back only the newest entry: the slick-mod site returns to its bytes
    // while the table stays written.
    auto result = cli(sim, {"undo"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Undone: gearwick-cli patch slickmod on (2 bytes put back).\n");
    EXPECT_EQ(game.slickModSite(), site);
    EXPECT_NE(game.carTypeTable(), table);

    // The second undo reaches the car-type write and restores the whole table.
    result = cli(sim, {"undo"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(game.carTypeTable(), table);

    // With both entries undone the journal is empty, and one more undo is an error with exit code
    // 1.
    result = cli(sim, {"undo"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "gearwick-cli: Nothing to undo.\n");
}

TEST_F(JournalWithSim, TwoCliProgramsWritingAtOnceEachKeepTheirJournalEntries) {
    SimProcess sim({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(sim.ready());
    std::vector<fs::path> files;
    for (const char* weight : {"1.5", "2.5", "3.5", "4.5"}) {
        const fs::path file = carTypeFile(sim, weight);
        files.push_back(folder / (std::string("types") + weight + ".gw7Dct"));
        fs::rename(file, files.back());
    }
    // The four reads made by carTypeFile journal nothing, so forgetting finds no entry and fails.
    // Every entry counted below therefore comes from the writes.
    ASSERT_EQ(cli(sim, {"undo", "--forget"}).exitCode, 1) << "reading wrote nothing";

    // Each program alternates between two weights of its own, so every write changes the game.
    constexpr int kWritesEach = 15;
    // Each thread increments only its own counter, so the two need no lock between them.
    int failures[2] = {0, 0};
    std::vector<std::thread> programs;
    for (int program = 0; program < 2; ++program) {
        programs.emplace_back([&, program] {
            for (int n = 0; n < kWritesEach; ++n) {
                // Program 0 alternates files 0 and 1 (weights 1.5 and 2.5) and program 1
                // alternates files 2 and 3. For example, program 1 at n = 3 takes index 1*2 + 1 =
                // 3, the 4.5 file.
                const fs::path& file = files[static_cast<std::size_t>(program * 2 + n % 2)];
                if (cli(sim, {"write", "cartypes", file.string()}).exitCode != 0) ++failures[program];
            }
        });
    }
    for (std::thread& program : programs) program.join();
    EXPECT_EQ(failures[0] + failures[1], 0);

    const std::string listed = cli(sim, {"undo", "--list"}).out;
    int entries = 0;
    for (auto at = listed.find("gearwick-cli write cartypes"); at != std::string::npos;
         at = listed.find("gearwick-cli write cartypes", at + 1)) {
        ++entries;
    }
    // If an entry were lost while both programs wrote the journal at once, the count would fall
    // below 2 × 15 = 30.
    EXPECT_EQ(entries, 2 * kWritesEach) << listed;
}

TEST_F(JournalWithSim, UndoRefusesAfterTheGameChangedAWrittenValueAndAfterARestart) {
    SimProcess first({"--release", "7D", "--state", "garage"});
    ASSERT_TRUE(first.ready());
    {
        // This SimMemory lives inside the block, so it is gone before the first simulator is
        // killed.
        const SimMemory game(first, builtInRelease("7D"));
        ASSERT_EQ(cli(first, {"write", "cartypes", carTypeFile(first).string()}).exitCode, 0);
        const Bytes written = game.carTypeTable();
        // The game puts a value of its own where Gearwick wrote.
        GameLocation weight0 = game.carTypes();
        const Bytes changed = {0x00, 0x00, 0x20, 0x41};
        // CtWeightOffset moves the location from the table start to the weight of car type 0, the
        // field the file changed. If the map has no offset, the location stays at the table start.
        weight0.base += static_cast<GameAddress>(memoryMapFor(builtInRelease("7D")).CtWeightOffset.value_or(0));
        game.poke(weight0, changed);
        const Bytes changedTable = game.carTypeTable();
        ASSERT_NE(changedTable, written);

        const auto result = cli(first, {"undo"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("the game has changed the value at 0x"), std::string::npos) << result.err;
        EXPECT_EQ(game.carTypeTable(), changedTable) << "a refusal puts nothing back";

        // An entry that can no longer be undone can be forgotten, so the ones before it can be.
        const auto forgot = cli(first, {"undo", "--forget"});
        EXPECT_EQ(forgot.exitCode, 0) << forgot.err;
        EXPECT_EQ(forgot.out.rfind("Forgot: gearwick-cli write cartypes ", 0), 0u) << forgot.out;
        EXPECT_EQ(game.carTypeTable(), changedTable);
        // This patch leaves an entry bound to the first run, which the second run must then
        // refuse.
        ASSERT_EQ(cli(first, {"patch", "slickmod", "on"}).exitCode, 0);
    }
    first.kill();

    SimProcess second({"--release", "7D", "--state", "garage"});
    ASSERT_TRUE(second.ready());
    const SimMemory game(second, builtInRelease("7D"));
    const Bytes fresh = game.carTypeTable();
    // The release and state are the same, but the process is new. The entry's binding no longer
    // matches, and the table stays as the new game made it.
    auto result = cli(second, {"undo"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("LFS has been restarted since"), std::string::npos) << result.err;
    EXPECT_EQ(game.carTypeTable(), fresh);
    // The refused entries of the earlier run are gone after that refusal, so a second call finds
    // nothing.
    result = cli(second, {"undo"});
    EXPECT_EQ(result.err, "gearwick-cli: Nothing to undo.\n") << "writes into an earlier run are forgotten";
}


TEST_F(JournalWithSim, UndoAimedAtOneCopyLeavesTheHistoryOfAnotherThatRuns) {
    SimProcess first({"--release", "7D", "--state", "track"});
    SimProcess second({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(first.ready() && second.ready());
    const SimMemory game(first, builtInRelease("7D"));
    const Bytes site = game.slickModSite();
    ASSERT_EQ(cli(first, {"patch", "slickmod", "on"}).exitCode, 0);

    // The second copy sees the entry that the first copy's patch made, but must not undo it while
    // that copy still runs.
    const auto refused = cli(second, {"undo"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("these belong to another running LFS (pid " + first.pidText() + ")"), std::string::npos)
        << refused.err;
    EXPECT_NE(cli(second, {"undo", "--list"}).out.find("another running LFS"), std::string::npos);

    const auto undone = cli(first, {"undo"});
    EXPECT_EQ(undone.exitCode, 0) << undone.err;
    EXPECT_EQ(game.slickModSite(), site);
}

TEST_F(JournalWithSim, AHeldJournalLockKeepsAWriteFromTheGameAndNamesItsHolder) {
    SimProcess sim({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(sim.ready());
    const SimMemory game(sim, builtInRelease("7D"));
    const Bytes site = game.slickModSite();
    // Another Gearwick program that took the lock and was stopped (Ctrl+Z).
    const fs::path lockFile = folder / "data" / "Gearwick" / "undo-journal.txt.lock";
    // The pipe lets the child report that it holds the lock, so the CLI call below cannot start
    // before the lock is taken.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const FileLock lock(lockFile);
        // The negation and the cast consume write's result. The parent needs only this one byte.
        static_cast<void>(!::write(ready[1], "y", 1));
        // The child sleeps while holding the lock until it is killed, standing in for a program
        // stopped with Ctrl+Z.
        pause();
        // _exit skips the atexit handlers and stdio flushing that the forked copy of the test
        // process would otherwise run.
        _exit(0);
    }
    char held = 0;
    // Blocks until the child has written its byte, that is, until it holds the lock.
    ASSERT_EQ(::read(ready[0], &held, 1), 1);

    const auto started = Clock::now();
    const auto patch = cli(sim, {"patch", "slickmod", "on"});
    // The patch must give up on the held lock within 20 seconds instead of waiting for ever.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(20));
    EXPECT_EQ(patch.exitCode, 1);
    EXPECT_NE(patch.err.find("undo-journal.txt.lock\" is locked by another Gearwick program (pid " +
                             std::to_string(holder) + ")"),
              std::string::npos)
        << patch.err;
    EXPECT_EQ(game.slickModSite(), site) << "nothing went into the game it could not journal";

    // A look at the journal needs no lock.
    const auto list = runProgram(GW_CLI_PATH, {"undo", "--list", "--pid", sim.pidText()}, std::chrono::seconds(3));
    EXPECT_EQ(list.exitCode, 0) << list.err;

    // pause() sleeps through until a signal, and SIGKILL ends the child. waitpid reaps it, after
    // which the patch is expected to succeed.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(cli(sim, {"patch", "slickmod", "on"}).exitCode, 0);
    EXPECT_NE(game.slickModSite(), site);
}

// The start time procfs gives the simulator: with its pid, what a journal entry is bound to.
std::string startTimeOf(const SimProcess& sim) {
    const std::string stat = test::readText("/proc/" + sim.pidText() + "/stat");
    // Field 2, the process name, is in parentheses and may hold spaces or ')'. Parsing therefore
    // starts two characters after the last ')', at field 3.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    // Reads fields 3 through 22, so field ends as field 22, the process start time in clock ticks.
    // If the line runs short, field keeps the last one read.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    return field;
}

// Gives two lowercase hex digits per byte; for example, {0x0a, 0xff} gives "0aff". digits holds
// the two characters plus the terminator that snprintf writes.
std::string hexOf(const Bytes& bytes) {
    std::string text;
    char digits[3];
    for (const std::uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(byte));
        text += digits;
    }
    return text;
}

TEST_F(JournalWithSim, AnEditedJournalOrFreezeCarFileWritesNothingIntoTheGamesCode) {
    SimProcess sim({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(sim.ready());
    const MemoryMap map = memoryMapFor(builtInRelease("7D"));
    const SimMemory game(sim, builtInRelease("7D"));
    // Code beside the slick-mod site, which no patch touches.
    const GameLocation code = GameLocation::absolute(*map.SlickModSite + 0x10);
    const Bytes own = game.read(code, 4);
    const fs::path journal = folder / "data" / "Gearwick" / "undo-journal.txt";
    fs::create_directories(journal.parent_path());
    // A hand-made entry bound to this simulator's pid and start time, so the check for the same
    // run passes. Its last field is the four bytes the code holds now, so the refusal has to come
    // from the address check.
    writeText(journal, "gearwick-journal 1\nentry " + sim.pidText() + " " + startTimeOf(sim) +
                           " 7D 1 2026-12-13 21:40:05\tcrafted\nw 0x" + hexEntry(code.base).substr(2) + " cccccccc " +
                           hexOf(own) + "\n");
    const auto undo = cli(sim, {"undo"});
    EXPECT_EQ(undo.exitCode, 1);
    EXPECT_NE(undo.err.find("Gearwick does not write at"), std::string::npos) << undo.err << undo.out;
    EXPECT_EQ(game.read(code, 4), own);

    // The freeze-car file edited to put filler where the game's code goes back.
    const GameLocation site = absoluteEntry(map.FreezeCarSite2);
    // Turning freeze-car on stores the game's code in freeze-car-code.txt for the later off.
    ASSERT_EQ(cli(sim, {"patch", "freeze-car", "on"}).exitCode, 0);
    const fs::path kept = folder / "data" / "Gearwick" / "freeze-car-code.txt";
    std::string text = test::readText(kept);
    const std::string second = " D9 9E 84 00 00 00";
    ASSERT_NE(text.find(second), std::string::npos) << text;
    // Site 2's bytes in the stored file are replaced with CC bytes, which off would write into the
    // code if it took the file as it is.
    text.replace(text.find(second), second.size(), " CC CC CC CC CC CC");
    writeText(kept, text);
    const auto off = cli(sim, {"patch", "freeze-car", "off"});
    EXPECT_EQ(off.exitCode, 1);
    EXPECT_NE(off.err.find("site 2 reads CC CC CC CC CC CC"), std::string::npos) << off.err;
    // Off is refused, and site 2 still holds the six bytes that freeze-car put there.
    EXPECT_EQ(game.read(site, 6), Bytes(6, 0x90)) << "still frozen, and no filler in the code";
}

TEST_F(JournalWithSim, AnUndoTheJournalCannotKeepPutsNothingBack) {
    SimProcess sim({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(sim.ready());
    const SimMemory game(sim, builtInRelease("7D"));
    const Bytes site = game.slickModSite();
    ASSERT_EQ(cli(sim, {"patch", "slickmod", "on"}).exitCode, 0);
    const Bytes patched = game.slickModSite();
    ASSERT_NE(patched, site);

    // A data folder that takes no more bytes: every file write fails as on a full disk.
    const auto full = runProgram("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\"", GW_CLI_PATH, "undo",
                                             "--pid", sim.pidText()});
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_NE(full.err.find("Nothing was put back."), std::string::npos) << full.err << full.out;
    EXPECT_EQ(game.slickModSite(), patched);

    // Without the limit the same entry undoes, which shows that the failed call left it in the
    // journal.
    const auto undo = cli(sim, {"undo"});
    EXPECT_EQ(undo.exitCode, 0) << undo.err;
    EXPECT_EQ(game.slickModSite(), site);
}

TEST_F(JournalWithSim, TheWatchTakesAFlickeringVersionTextForTheSameGame) {
    SimProcess sim({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(sim.ready());
    testing::ChildProcess watch(GW_CLI_PATH, {"watch", "--patch", "slickmod=on", "--pid", sim.pidText()});
    std::string seen;
    ASSERT_TRUE(testing::waitForLine(watch, "switched slickmod on.", std::chrono::seconds(5), seen)) << seen;
    // The lines are read for four seconds while the simulator's "chaos version" runs, then chaos
    // is switched off.
    sim.send("chaos version");
    const auto until = Clock::now() + std::chrono::seconds(4);
    while (Clock::now() < until)
        if (const auto line = watch.readLine(std::chrono::milliseconds(200))) seen += *line + "\n";
    sim.send("chaos off");
    EXPECT_EQ(watch.kill(SIGTERM), 0);
    while (const auto line = watch.readLine(std::chrono::seconds(1))) seen += *line + "\n";
    EXPECT_EQ(seen.find("LFS has ended"), std::string::npos) << seen;
    // find equals rfind only when "found LFS" occurs at most once, so the flickering text must not
    // look like a new game.
    EXPECT_EQ(seen.find("found LFS"), seen.rfind("found LFS")) << seen;
    EXPECT_EQ(seen.find("slickmod is on already"), std::string::npos) << seen;
}

TEST_F(JournalWithSim, TheWatchWritesNothingIntoACarListOfGarbageAndSaysSo) {
    SimProcess sim({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(sim.ready());
    const MemoryMap map = memoryMapFor(builtInRelease("7D"));
    const SimMemory game(sim, builtInRelease("7D"));
    // Every car the list holds before the chaos, where writes into a car may go.
    std::vector<GameAddress> cars;
    // The pointer at CarListPointer leads to the car list, whose slots start at CarListStart and
    // lie four bytes apart.
    const GameAddress list = game.u32(GameLocation::absolute(*map.CarListPointer));
    // 32 slots are read, and empty (zero) slots are skipped.
    for (GameAddress slot = 0; slot < 32; ++slot)
        if (const GameAddress car = game.u32(GameLocation::absolute(list + *map.CarListStart + 4 * slot))) cars.push_back(car);
    ASSERT_FALSE(cars.empty());

    testing::ChildProcess watch(GW_CLI_PATH, {"watch", "--patch", "abs=on", "--patch", "tc=on", "--pid", sim.pidText()});
    std::string seen;
    ASSERT_TRUE(testing::waitForLine(watch, "switched tc on.", std::chrono::seconds(5), seen)) << seen;
    sim.send("chaos garbage");
    // Under "chaos garbage" the watch must name an entry as no car instead of writing into it.
    EXPECT_TRUE(testing::waitForLine(watch, "is no car of the game", std::chrono::seconds(5), seen)) << seen;
    sim.send("chaos off");
    EXPECT_EQ(watch.kill(SIGTERM), 0);
    while (const auto line = watch.readLine(std::chrono::seconds(1))) seen += *line + "\n";

    // Whatever the watch wrote, it journalled, and all of it went into the cars of the game.
    std::string problem;
    // The journal file is loaded directly so that every write the watch journalled can be checked
    // by address.
    const auto entries = JournalFile(folder / "data" / "Gearwick" / "undo-journal.txt").load(problem);
    ASSERT_TRUE(entries) << problem;
    for (const JournalEntry& entry : *entries) {
        for (const JournalWrite& write : entry.writes) {
            const bool inACar = std::any_of(cars.begin(), cars.end(), [&](GameAddress car) {
                // Each write must land within 0x2000 bytes after one of the car addresses
                // collected before the chaos.
                return write.address >= car && write.address < car + 0x2000;
            });
            EXPECT_TRUE(inACar) << entry.action << " wrote at " << hexEntry(write.address) << "\n" << seen;
        }
    }
}

TEST_F(JournalWithSim, TheWatchWritesTheOnTrackPageOnlyOnceThePlayerIsOnTrackAndEndsOnSigterm) {
    SimProcess sim({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(sim.ready());
    const fs::path onTrack = folder / "track.gw7Dot";
    ASSERT_EQ(cli(sim, {"read", "ontrack", "-o", onTrack.string()}).exitCode, 0);
    const fs::path all = folder / "setup.gw7Dall";
    // The setup file joins car types with weight 2.5 and the on-track page with veFuelLeft set to
    // 0.25.
    writeText(all, test::readText(carTypeFile(sim, "2.5")) + test::withIniValue(test::readText(onTrack), "veFuelLeft", "0.25"));
    // The simulator moves to the garage only after the on-track page was read on track.
    sim.send("state garage");
    const SimMemory game(sim, builtInRelease("7D"));
    const Bytes table = game.carTypeTable();

    // The missing gone.gw7Dct checks that one file that cannot be read is skipped while the others
    // still apply.
    testing::ChildProcess watch(GW_CLI_PATH, {"watch", "--apply", all.string(), "--apply", (folder / "gone.gw7Dct").string(),
                                              "--patch", "slickmod=on", "--pid", sim.pidText()});
    std::string seen;
    EXPECT_TRUE(testing::waitForLine(watch, "wrote the car types of", std::chrono::seconds(2), seen)) << seen;
    EXPECT_TRUE(testing::waitForLine(watch, "the on-track values of", std::chrono::seconds(2), seen)) << seen;
    EXPECT_NE(seen.find("pid " + sim.pidText() + " LFS 7D: "), std::string::npos) << seen;
    EXPECT_TRUE(testing::waitForLine(watch, "switched slickmod on.", std::chrono::seconds(2), seen)) << seen;
    EXPECT_NE(seen.find("gone.gw7Dct\": No such file or directory; it is skipped."), std::string::npos) << seen;
    EXPECT_NE(game.carTypeTable(), table);
    const std::string journal = cli(sim, {"undo", "--list"}).out;
    EXPECT_NE(journal.find("Applied the car types of"), std::string::npos) << journal;
    // In the garage the watch may mention the on-track values, but the journal must hold no
    // on-track entry yet.
    EXPECT_EQ(journal.find("on-track"), std::string::npos) << "nothing is written to the on-track page in the garage";

    sim.send("state track");
    EXPECT_TRUE(testing::waitForLine(watch, "wrote the on-track values of", std::chrono::seconds(2), seen)) << seen;
    EXPECT_NE(cli(sim, {"read", "ontrack"}).out.find("veFuelLeft=0000000000000080FD3F"), std::string::npos);
    // The search starts just past the first "wrote the car types of". Any later hit would mean the
    // car types went in again when the state changed.
    EXPECT_EQ(seen.find("wrote the car types of", seen.find("wrote the car types of") + 1), std::string::npos)
        << "the car types once per run of the game:\n" << seen;

    EXPECT_EQ(watch.kill(SIGTERM), 0);
    std::string rest;
    while (const auto line = watch.readLine(std::chrono::seconds(1))) rest += *line + "\n";
    EXPECT_NE(rest.find("stopped."), std::string::npos) << rest;

    // What the watch wrote is in the journal for a later call.
    const auto result = cli(sim, {"undo"});
    // Undo takes the newest entry, the on-track write made last.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.rfind("Undone: Applied the on-track values of", 0), 0u) << result.out;
}

TEST_F(JournalWithSim, TheWatchLogsToABoundedFileOfItsOwnAndTakesATildeAsTheHomeFolder) {
    SimProcess sim({"--release", "7D", "--state", "garage"});
    ASSERT_TRUE(sim.ready());
    carTypeFile(sim);
    // HOME is saved so it can be restored at the end, because setenv changes it for the rest of
    // the test process.
    const std::string home = getenv("HOME") != nullptr ? getenv("HOME") : "";
    setenv("HOME", folder.path().c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    // A full log from before is moved aside, not grown.
    const fs::path log = folder / "cache" / "Gearwick" / "watch.log";
    fs::create_directories(log.parent_path());
    // A 1 MiB log that the watch must move whole to watch.log.old instead of appending to it.
    writeText(log, std::string(1024 * 1024, 'x'));

    // With HOME set to the temporary folder, "~/types.gw7Dct" resolves to the file carTypeFile
    // wrote.
    testing::ChildProcess watch(GW_CLI_PATH, {"watch", "--log", "--apply", "~/types.gw7Dct", "--pid", sim.pidText()});
    std::string text;
    // Polls the log up to 100 times at 50 ms, about 5 seconds in all.
    for (int i = 0; i < 100 && text.find("wrote the car types of") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        text = test::readText(log);
    }
    EXPECT_NE(text.find("wrote the car types of \"" + (folder / "types.gw7Dct").string() + "\""), std::string::npos)
        << text;
    EXPECT_EQ(watch.kill(SIGTERM), 0);
    EXPECT_NE(test::readText(log).find("stopped."), std::string::npos);
    EXPECT_EQ(fs::file_size(log.string() + ".old"), 1024U * 1024U);
    // --log sends the watch's lines to the file, so standard output must stay empty.
    EXPECT_FALSE(watch.readLine(std::chrono::milliseconds(100))) << "nothing on standard output";
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CACHE_HOME");
}

TEST_F(JournalWithSim, TheWindowJournalsEachWriteAndClickButNoTickAndUndoSetsTheBoxBack) {
    SimProcess sim({"--release", "7D", "--state", "track"});
    ASSERT_TRUE(sim.ready());
    const SimMemory game(sim, builtInRelease("7D"));
    RecordingPrompter prompter;
    ManualClock scheduler;
    Application model(makeSystemProcessList(), prompter, scheduler, QuickSaveFolders{folder.path(), folder.path()},
                      std::make_unique<NoGameWindows>());
    // The model is restricted to this simulator before the first supervisor tick links it to a
    // game.
    model.app().gameLink().restrictTo(static_cast<ProcessId>(sim.pid()));
    model.supervisorTick();
    const Bytes table = game.carTypeTable();
    const Bytes site = game.slickModSite();
    TweakFields& tweaks = model.fields().tweaks;

    model.fields().carTypes.veWeight[0].setValue(4.0);
    model.run(UiAction::WriteCarTypes);
    tweaks.cEnableABS.setChecked(true);
    // ABS is written again on each tick, yet the count below allows one ABS entry only.
    for (int i = 0; i < 3; ++i) model.supervisorTick();  // ABS again on every tick
    tweaks.cSlickmod.setChecked(true);
    // Three entries are expected: the car-type write, ABS and the slick mod. The repeated ticks
    // added none.
    ASSERT_EQ(model.journal().entries().size(), 3u);
    EXPECT_EQ(model.journal().entries()[1].action, "ABS on all cars switched on");

    // The newest entry, the slick mod, is undone first, and its box is cleared with it.
    model.run(UiAction::UndoLastWrite);
    EXPECT_EQ(model.status().note, "Undone: All tyres on all cars switched on (2 bytes put back).");
    EXPECT_EQ(game.slickModSite(), site);
    EXPECT_FALSE(tweaks.cSlickmod.checked());
    model.run(UiAction::UndoLastWrite);
    // The ABS box is cleared as well; otherwise the next tick would write ABS again.
    EXPECT_FALSE(tweaks.cEnableABS.checked()) << "else the next tick writes it again";
    model.run(UiAction::UndoLastWrite);
    EXPECT_EQ(game.carTypeTable(), table);
    // Clearing the boxes during undo journals nothing, so the three undos leave the journal empty.
    EXPECT_TRUE(model.journal().entries().empty()) << "setting the boxes back made no entries";
    model.run(UiAction::ReadCarTypes);
    EXPECT_NE(model.fields().carTypes.veWeight[0].value(), 4.0) << "a Read shows the restored values";
}

TEST_F(JournalWithSim, TheApplierWritesWithinTwoSecondsOfTheGameStartingAndAgainAfterARestart) {
    RecordingPrompter prompter;
    ManualClock scheduler;
    Application model(makeSystemProcessList(), prompter, scheduler, QuickSaveFolders{folder.path(), folder.path()},
                      std::make_unique<NoGameWindows>());
    std::vector<std::string> reports;
    // Collects each report's text so the loop below can look for the car-type report.
    SetupApplier applier(model, [&](const ApplierReport& report) { reports.push_back(report.text); });
    const fs::path file = folder / "types.gw7Dct";

    for (int run = 0; run < 2; ++run) {
        const auto started = Clock::now();
        SimProcess sim({"--release", "7D", "--state", "idle"});
        ASSERT_TRUE(sim.ready());
        // Two copies may run on a machine; the test takes only its own.
        model.app().gameLink().restrictTo(static_cast<ProcessId>(sim.pid()));
        if (run == 0) {
            // The file is made and handed to the applier only in the first run. The second run
            // checks that the same file is applied again after a restart without being set anew.
            carTypeFile(sim, "3.5");
            applier.setFiles({file});
        }
        reports.clear();
        // Ticks the model and the applier at the supervisor interval for at most 2 seconds from
        // the simulator's start, stopping early once the report appears.
        while (Clock::now() - started < std::chrono::seconds(2) &&
               std::find(reports.begin(), reports.end(), "wrote the car types of \"" + file.string() + "\".") ==
                   reports.end()) {
            model.supervisorTick();
            applier.tick();
            std::this_thread::sleep_for(kSupervisorInterval);
        }
        ASSERT_FALSE(reports.empty()) << "run " << run;
        EXPECT_EQ(reports.back(), "wrote the car types of \"" + file.string() + "\".") << "run " << run;
        // The weight set by the 3.5 file must be in the game in both runs.
        EXPECT_NE(cli(sim, {"read", "cartypes"}).out.find("veWeight0=00000000000000E00040"), std::string::npos)
            << "run " << run;
        sim.kill();
        // One tick after the kill lets the model notice the game is gone, so the applier reports
        // that it is waiting.
        model.supervisorTick();
        applier.tick();
        EXPECT_EQ(reports.back(), "LFS has ended; waiting for it to start again.");
    }
}

}  // namespace
}  // namespace gw
