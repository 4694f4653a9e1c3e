// The undo journal over a memory image: what one action replaced comes back byte for byte, and undo
// refuses (touching nothing) when the game is another run or has changed a written byte since.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "app/write_journal.h"
#include "files/file_lock.h"
#include "game/block_snapshot.h"
#include "files/temp_folder.h"
#include "support/programs_at_once.h"
#include "game/game_memory.h"
#include "platform/fake/memory_image.h"

namespace gw::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
// Base of the 0x1000-byte page every fixture test maps; the fixture seeds its first eight bytes
// with 1..8, and every write and peek in these tests is relative to it.
constexpr GameAddress kTable = 0x00400000;
// The run that the journal's second callback stamps on every new entry, and the run undo() targets
// by default; GameRun{4242, 778} later stands for the same pid with a later start time.
constexpr GameRun kRun{4242, 777};

// Joins the three pieces: GameMemory writes into the fake image and reports to the journal, so
// only writes made through write() inside a RecordedAction can become entries.
class WriteJournalTest : public ::testing::Test {
protected:
    // The page must be mapped before the poke so the seed bytes land; the recorder is set in the
    // body, once all three members exist.
    WriteJournalTest() {
        image.map(kTable, 0x1000);
        image.poke(kTable, Bytes{1, 2, 3, 4, 5, 6, 7, 8});
        memory.setRecorder(&journal);
    }

    // Goes through GameMemory and so past the recorder, unlike image.poke, which the tests use for
    // the game's own writes that the journal never sees.
    void write(GameAddress address, const Bytes& bytes) {
        memory.writeBytes(GameLocation::absolute(address), bytes);
    }
    // Passing another run than kRun makes the journal see a different game run than the one that
    // made the entries.
    UndoResult undo(GameRun run = kRun) { return journal.undo({run, &image}); }

    // Declared before memory and journal because memory is built from &image; reordering the
    // members would hand GameMemory an unbuilt image.
    MemoryImage image;
    GameMemory memory{&image};
    // The first callback gives the time text and the second gives the run and release stamped on
    // each entry; the tests check the release "7D" against these.
    WriteJournal journal{{[] { return std::string("2026-12-13 21:40:05"); },
                          [] { return std::pair<GameRun, std::string>(kRun, "7D"); }}};
};

// Trace: the bytes start as 1..8; AA BB CC DD go to +0..+3, EE FF 11 to +2..+4, and 22 to +6, so
// offsets 0-4 and 6 differ from the start: 6 bytes.
TEST_F(WriteJournalTest, UndoPutsBackExactlyWhatOneActionReplaced) {
    {
        const RecordedAction action(memory, "Car types written");
        write(kTable, {0xAA, 0xBB, 0xCC, 0xDD});
        // Overlapping the first write: undo must give the bytes from before both.
        write(kTable + 2, {0xEE, 0xFF, 0x11});
        {
            const RecordedAction inner(memory, "inner");
            write(kTable + 6, {0x22});
        }
    }
    // The inner RecordedAction opened while the outer one was open, so its write joined the outer
    // entry and its own name was dropped.
    ASSERT_EQ(journal.entries().size(), 1u) << "nested actions are one entry";
    EXPECT_EQ(journal.entries().back().action, "Car types written");
    EXPECT_EQ(journal.entries().back().release, "7D");
    EXPECT_EQ(journal.entries().back().bytesChanged(), 6u);

    const UndoResult result = undo();
    EXPECT_EQ(result.outcome, UndoOutcome::Undone);
    EXPECT_EQ(result.text, "Undone: Car types written (6 bytes put back).");
    // Offsets +2 and +3 must come back as 3 and 4, the values before the first write, not CC DD
    // from between the two writes.
    EXPECT_EQ(image.peek(kTable, 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(journal.entries().empty());
    // The undone entry was removed, so a second undo finds an empty journal.
    EXPECT_EQ(undo().text, "Nothing to undo.");
}

// Three ways to leave no entry: a write outside any action, a transient write inside one, and an
// action that writes nothing.
TEST_F(WriteJournalTest, WritesOutsideAnActionAndTransientWritesAreNotJournalled) {
    write(kTable, {9});  // a tick
    {
        const RecordedAction action(memory, "Position 3 loaded");
        memory.writeTransient(GameLocation::absolute(kTable + 4), Bytes{0x33});
    }
    {
        const RecordedAction action(memory, "nothing written");
    }
    EXPECT_TRUE(journal.entries().empty());
}

TEST_F(WriteJournalTest, UndoRefusesAndTouchesNothingWhenTheGameChangedAByteOrIsAnotherRun) {
    {
        const RecordedAction action(memory, "All tyres on all cars switched on");
        write(kTable, {0xAA, 0xBB});
    }
    // Goes straight to the image, bypassing the journal, like the game changing a byte it was
    // given.
    image.pokeByte(kTable + 1, 0x99);  // the game's own write
    UndoResult result = undo();
    EXPECT_EQ(result.outcome, UndoOutcome::ValueChanged);
    EXPECT_EQ(result.text,
              "Cannot undo \"All tyres on all cars switched on\": the game has changed the value at 0x00400001 since "
              "it was written.");
    // A refusal writes nothing: +0 still holds AA even though only +1 changed.
    EXPECT_EQ(image.peek(kTable, 2), (Bytes{0xAA, 0x99}));
    EXPECT_EQ(journal.entries().size(), 1u) << "the refusal can be repeated";

    // Put back the written value so the byte check would pass; only the run mismatch can stop this
    // undo.
    image.pokeByte(kTable + 1, 0xBB);
    result = undo(GameRun{4242, 778});  // the same id, a later start: a restarted game
    EXPECT_EQ(result.outcome, UndoOutcome::GameRestarted);
    // A restart refusal also leaves the image alone, but unlike ValueChanged it drops the entry.
    EXPECT_EQ(image.peek(kTable, 2), (Bytes{0xAA, 0xBB}));
    EXPECT_TRUE(journal.entries().empty()) << "entries of an earlier run can never be undone";

    {
        const RecordedAction action(memory, "Engine written");
        write(kTable, {0x01});
    }
    // No run and no image stand for a game that is not running; the entry is kept for later.
    EXPECT_EQ(journal.undo({std::nullopt, nullptr}).outcome, UndoOutcome::NotRunning);
    EXPECT_EQ(journal.entries().size(), 1u);
}

TEST_F(WriteJournalTest, AByteWrittenWithTheValueItHadNeitherBlocksUndoNorIsPutBack) {
    {
        // A page's Write sends every field, also those the user left alone, such as the fuel left.
        const RecordedAction action(memory, "On-track values written");
        // Only +0 differs from the held 1,2,3, so the entry holds one byte; +1 is not journalled,
        // which is why the game's later change there neither blocks undo nor is reverted.
        write(kTable, {0xAA, 2, 3});
    }
    image.pokeByte(kTable + 1, 0x77);  // the game uses fuel meanwhile
    const UndoResult result = undo();
    EXPECT_EQ(result.text, "Undone: On-track values written (1 byte put back).");
    EXPECT_EQ(image.peek(kTable, 3), (Bytes{1, 0x77, 3}));
}

// A write sends and journals only the bytes the game does not hold: an action of values the game holds
// leaves no entry, and an entry holds exactly the bytes changed, inside a batch as much as outside.
TEST_F(WriteJournalTest, OnlyTheBytesAnActionChangedAreJournalledAndNoChangeIsNoEntry) {
    {
        // Every byte here equals what the game holds, both before and inside the batch, so no
        // entry is made and image.writes() stays empty.
        const RecordedAction action(memory, "Car types written");
        write(kTable, {1, 2, 3, 4});
        const WriteBatch batch(memory);
        write(kTable + 4, {5, 6, 7, 8});
    }
    EXPECT_TRUE(journal.entries().empty());
    EXPECT_TRUE(image.writes().empty());

    {
        const RecordedAction action(memory, "On-track values written");
        const WriteBatch batch(memory);
        write(kTable, {1, 0xAA, 0xBB, 4});
        write(kTable + 4, {0xCC, 6, 7, 0xDD});
        // +7 goes to DD and then back to 8 within the same batch, so it ends unchanged and neither
        // value is journalled.
        write(kTable + 7, {8});  // back to what the game holds: no change after all
    }
    ASSERT_EQ(journal.entries().size(), 1u);
    const std::vector<JournalWrite>& writes = journal.entries().back().writes;
    // The changed bytes form two runs, +1..+2 and +4, each kept with its before and after bytes: 2
    // + 1 = 3 bytes.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].address, kTable + 1);
    EXPECT_EQ(writes[0].before, (Bytes{2, 3}));
    EXPECT_EQ(writes[0].after, (Bytes{0xAA, 0xBB}));
    EXPECT_EQ(writes[1].address, kTable + 4);
    EXPECT_EQ(writes[1].before, (Bytes{5}));
    EXPECT_EQ(writes[1].after, (Bytes{0xCC}));
    EXPECT_EQ(journal.entries().back().bytesChanged(), 3u);
    EXPECT_EQ(image.peek(kTable, 8), (Bytes{1, 0xAA, 0xBB, 4, 0xCC, 6, 7, 8}));
}

TEST_F(WriteJournalTest, UndoReachesAPageTheGameKeepsReadOnly) {
    // The skid-mark factor lies in such a page; its editor lifts the protection around the write.
    constexpr GameAddress kConstant = 0x00500000;
    image.map(kConstant, 0x1000, PageProtection::ReadOnly);
    image.poke(kConstant, Bytes{0x00, 0x00, 0x80, 0x3F});
    // Drives the journal by hand rather than through GameMemory; the poke then makes the image
    // hold what the entry says was written.
    journal.beginAction("On-track values written");
    journal.recordWrite(kConstant, Bytes{0x00, 0x00, 0x80, 0x3F}, Bytes{0x00, 0x00, 0x00, 0x40});
    journal.endAction();
    image.poke(kConstant, Bytes{0x00, 0x00, 0x00, 0x40});

    UndoTarget target{kRun, &image};
    // Declares the four bytes a place the journal may write even though the page is read-only;
    // without it undo would find no writable spot there.
    target.places = {{kConstant, 4}};  // the map's skid-mark factor
    EXPECT_EQ(journal.undo(target).outcome, UndoOutcome::Undone);
    EXPECT_EQ(image.peek(kConstant, 4), (Bytes{0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(image.protectionAt(kConstant), PageProtection::ReadOnly) << "the page is left as the game had it";
}

// An entry as the journal file may hold it, its bytes written into the image.
JournalEntry journalled(MemoryImage& image, std::string action, GameRun run, GameAddress address, Bytes before,
                        Bytes after) {
    // The image must already hold `after`, or undo would refuse because the game changed the
    // value.
    image.poke(address, after);
    JournalEntry entry;
    entry.action = std::move(action);
    entry.game = run;
    entry.release = "7D";
    entry.writes = {{address, std::move(before), std::move(after)}};
    return entry;
}

// Each case journals one crafted write and checks that undo restores it only inside writable game
// data or wholly inside a listed place; any other address is refused with OutOfPlace.
TEST_F(WriteJournalTest, UndoWritesOnlyAtPatchSitesAndInTheGamesWritableMemory) {
    // An edited journal names any address; undo puts bytes back only where Gearwick itself writes.
    constexpr GameAddress kCode = 0x00410000;
    image.map(kCode, 0x1000, PageProtection::ExecuteRead);
    // `places` are the spans undo may write even though the page is not writable; `undone` is the
    // expected result.
    const struct {
        std::string name;
        GameAddress address;
        Bytes written;
        std::vector<AddressSpan> places;
        bool undone;
    } cases[] = {
        {"the game's data", kTable + 8, {0xAA, 0xBB}, {}, true},
        {"a patch site of the map", kCode + 0x10, {0xEB, 0x38}, {{kCode + 0x10, 2}}, true},
        {"code that is no patch site", kCode + 0x10, {0xEB, 0x38}, {}, false},
        {"code running past the patch site", kCode + 0x10, {0xEB, 0x38}, {{kCode + 0x10, 1}}, false},
        {"nowhere", 0x7FFF0000, {0xCC}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The unmapped case pokes nothing, and its before bytes are the same 0x11 filler.
        if (image.isMapped(c.address, c.written.size())) image.poke(c.address, Bytes(c.written.size(), 0x11));
        const Bytes before = image.isMapped(c.address, 1) ? image.peek(c.address, c.written.size()) : Bytes(c.written.size(), 0x11);
        JournalEntry crafted;
        crafted.action = "Crafted";
        crafted.game = kRun;
        crafted.writes = {{c.address, before, c.written}};
        // Replaces the whole journal, so each case starts with exactly one entry.
        journal.setEntries({crafted});
        if (image.isMapped(c.address, c.written.size())) image.poke(c.address, c.written);
        // Clears the record of writes so image.writes() shows only what undo itself wrote.
        image.clearWrites();
        UndoTarget target{kRun, &image};
        target.places = c.places;
        const UndoResult result = journal.undo(target);
        if (c.undone) {
            EXPECT_EQ(result.outcome, UndoOutcome::Undone) << result.text;
            EXPECT_EQ(image.peek(c.address, before.size()), before);
            continue;
        }
        // The case whose place covers one byte is refused because the two-byte write reaches past
        // it.
        EXPECT_EQ(result.outcome, UndoOutcome::OutOfPlace) << result.text;
        EXPECT_NE(result.text.find("Gearwick does not write at"), std::string::npos) << result.text;
        EXPECT_TRUE(image.writes().empty());
        EXPECT_EQ(journal.entries().size(), 1u);
    }
}

TEST_F(WriteJournalTest, EntriesOfAnotherRunningCopyAreLeftAloneAndOnlyThoseOfEndedRunsForgotten) {
    constexpr GameRun kOther{5151, 999};
    // The runs counted as alive; the `alive` callback looks up pid and start time here.
    std::set<std::pair<ProcessId, std::uint64_t>> running = {{kRun.pid, kRun.startTime}, {kOther.pid, kOther.startTime}};
    // Newest last: A 2 from the other run is newer than B 1 from this one; the image ends as A1 B1
    // A2 at +0..+2.
    journal.setEntries({journalled(image, "A 1", kOther, kTable, {1}, {0xA1}),
                        journalled(image, "B 1", kRun, kTable + 1, {2}, {0xB1}),
                        journalled(image, "A 2", kOther, kTable + 2, {3}, {0xA2})});
    UndoTarget target{kRun, &image};
    target.alive = [&](const GameRun& run) { return running.contains({run.pid, run.startTime}); };

    // The newest entry of this game, past a newer one of the other copy.
    UndoResult result = journal.undo(target);
    EXPECT_EQ(result.text, "Undone: B 1 (1 byte put back).");
    // Only +1 returned to 2; the other run's bytes at +0 and +2 were not touched.
    EXPECT_EQ(image.peek(kTable, 3), (Bytes{0xA1, 2, 0xA2}));
    ASSERT_EQ(journal.entries().size(), 2u);

    result = journal.undo(target);
    // No entry of this run is left, so undo reports the newest entry, which belongs to the other
    // live run, and refuses.
    EXPECT_EQ(result.outcome, UndoOutcome::OtherGame);
    EXPECT_EQ(result.text, "Cannot undo \"A 2\": these belong to another running LFS (pid 5151).");
    EXPECT_EQ(journal.entries().size(), 2u) << "the other game's history stays";
    EXPECT_EQ(image.peek(kTable, 3), (Bytes{0xA1, 2, 0xA2}));

    // The other run is no longer alive, so its entries count as a restarted game and are all
    // discarded.
    running.erase({kOther.pid, kOther.startTime});
    result = journal.undo(target);
    EXPECT_EQ(result.outcome, UndoOutcome::GameRestarted);
    EXPECT_TRUE(journal.entries().empty()) << "that game has ended";
}

TEST_F(WriteJournalTest, TheJournalIsSavedBeforeTheBytesGoBackOrNothingGoesBack) {
    {
        const RecordedAction action(memory, "Engine written");
        write(kTable, {0xAA});
    }
    UndoTarget target{kRun, &image};
    // Receives the entries that would remain after this undo, here none; returning an error text
    // stops the undo before any byte is written.
    target.save = [](const std::deque<JournalEntry>& remaining) {
        EXPECT_TRUE(remaining.empty());
        return std::optional<std::string>("The journal cannot be saved: no space left on device.");
    };
    UndoResult result = journal.undo(target);
    EXPECT_EQ(result.outcome, UndoOutcome::NotSaved);
    EXPECT_EQ(result.text, "Cannot undo \"Engine written\": The journal cannot be saved: no space left on device. "
                           "Nothing was put back.");
    EXPECT_EQ(image.peekByte(kTable), 0xAA);
    EXPECT_EQ(journal.entries().size(), 1u);

    // Runs while the image still holds 0xAA, showing that the journal is saved before bytes are
    // put back.
    target.save = [this](const std::deque<JournalEntry>&) {
        EXPECT_EQ(image.peekByte(kTable), 0xAA) << "saved while the game still holds what was written";
        return std::optional<std::string>();
    };
    EXPECT_EQ(journal.undo(target).outcome, UndoOutcome::Undone);
    EXPECT_EQ(image.peekByte(kTable), 1);
}

TEST_F(WriteJournalTest, ATickActionMakesAnEntryOnlyWhenItChangedAByte) {
    // The first pass writes 1, which the game already holds, so only the second pass, writing 7,
    // makes an entry; its before byte is 1.
    for (const std::uint8_t value : {std::uint8_t{1}, std::uint8_t{7}}) {
        const RecordedAction action(memory, "ABS kept on", RecordedAction::Entry::OnlyIfChanged);
        write(kTable, {value});
    }
    ASSERT_EQ(journal.entries().size(), 1u);
    EXPECT_EQ(journal.entries().back().action, "ABS kept on");
    EXPECT_EQ(journal.entries().back().writes.front().before, (Bytes{1}));
}

TEST_F(WriteJournalTest, AWriteTheJournalCannotKeepDoesNotReachTheGame) {
    int opened = 0, closed = 0;
    // The first callback is asked before a change is let through and returns refusal text or
    // nullopt; the second releases what the first took.
    journal.setGate(
        [&]() -> std::optional<std::string> {
            ++opened;
            return std::string("\"undo-journal.txt.lock\" is locked by another Gearwick program (pid 77)");
        },
        [&] { ++closed; });
    {
        const RecordedAction action(memory, "Switched slickmod on");
        // An unchanged byte needs no journalling, so the gate is not asked.
        write(kTable, {1});  // no change: nothing to keep, nothing asked
        write(kTable, {0xAA, 0xBB});
        write(kTable + 4, {0xCC});
    }
    // Asked once: after the refusal, the later write in the same action is refused without asking
    // again.
    EXPECT_EQ(opened, 1);
    // Nothing was opened, so nothing is closed.
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(image.peek(kTable, 5), (Bytes{1, 2, 3, 4, 5}));
    // Both changing writes were refused, and the image still holds 1..5.
    EXPECT_EQ(memory.writeCounts().refused, 2u);
    EXPECT_EQ(memory.lastRefusal(), "\"undo-journal.txt.lock\" is locked by another Gearwick program (pid 77)");
    EXPECT_TRUE(journal.entries().empty());

    journal.setGate([&]() -> std::optional<std::string> { return std::nullopt; }, [&] { ++closed; });
    {
        const RecordedAction action(memory, "Switched slickmod on");
        write(kTable, {0xAA});
    }
    EXPECT_EQ(closed, 1) << "the lock goes back once the entry is kept";
    EXPECT_EQ(journal.entries().size(), 1u);
}

// Round-trips two entries through the file, including complete=false and a write with empty before
// bytes; then a malformed file fails to load and is moved aside by the next append.
TEST(JournalFileTest, EntriesComeBackFromTheFileAndAnUnreadableFileIsKeptAside) {
    TempFolder folder;
    const JournalFile file(folder / "undo-journal.txt");
    JournalEntry entry;
    entry.action = "gearwick-cli write cartypes \"my file.gw7Dct\"";
    entry.time = "2026-12-13 21:40:05";
    entry.game = {4242, 123456789012ULL};
    entry.release = "7D";
    entry.writes = {{0x00400010, {1, 2}, {3, 4}}, {0xFFFFFFF0, {}, {5}}};
    entry.complete = false;
    std::string error;
    ASSERT_TRUE(file.append(entry, error)) << error;
    ASSERT_TRUE(file.append(entry, error)) << error;

    auto loaded = file.load(error);
    ASSERT_TRUE(loaded) << error;
    ASSERT_EQ(loaded->size(), 2u);
    const JournalEntry& back = loaded->back();
    EXPECT_EQ(back.action, entry.action);
    EXPECT_EQ(back.time, entry.time);
    EXPECT_EQ(back.game, entry.game);
    EXPECT_EQ(back.release, "7D");
    EXPECT_FALSE(back.complete);
    ASSERT_EQ(back.writes.size(), 2u);
    EXPECT_EQ(back.writes[1].address, 0xFFFFFFF0u);
    EXPECT_EQ(back.writes[0].before, (Bytes{1, 2}));
    EXPECT_EQ(back.writes[1].after, (Bytes{5}));

    // The third line is malformed, so load fails and its error names that line.
    writeText(file.path(), "gearwick-journal 1\nentry 1 2 7D 1 2026-12-13 21:40:05\tx\nw 0x10 zz 01\n");
    EXPECT_FALSE(file.load(error));
    EXPECT_NE(error.find("(line 3)"), std::string::npos) << error;
    error.clear();
    // The append still succeeds; the error text reports where the unreadable file was moved.
    ASSERT_TRUE(file.append(entry, error));
    EXPECT_NE(error.find(".unreadable"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::exists(folder / "undo-journal.txt.unreadable"));
    ASSERT_TRUE(file.load(error));
    // The new file holds only the entry written after the move.
    EXPECT_EQ(file.load(error)->size(), 1u);
}

TEST(JournalFileTest, OnlyADamagedJournalIsSetAsideAndEachCopyKeepsItsOwnName) {
    TempFolder folder;
    const JournalFile file(folder / "undo-journal.txt");
    JournalEntry entry;
    entry.action = "Engine written";
    entry.game = {4242, 1};
    entry.writes = {{0x1000, {0}, {1}}};
    std::string error;

    // A journal that cannot be read (here a folder in its place) may be whole: it stays as it is.
    std::filesystem::create_directory(file.path());
    EXPECT_FALSE(file.append(entry, error));
    EXPECT_NE(error.find("cannot be undone"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(file.path()));
    EXPECT_FALSE(std::filesystem::exists(folder / "undo-journal.txt.unreadable"));
    std::filesystem::remove(file.path());

    // Each damaged file gets its own name, so the second does not overwrite the first set-aside
    // copy.
    for (const std::string damage : {"first damage\n", "second damage\n"}) {
        writeText(file.path(), damage);
        error.clear();
        ASSERT_TRUE(file.append(entry, error)) << error;
    }
    EXPECT_EQ(readText(folder / "undo-journal.txt.unreadable"), "first damage\n");
    EXPECT_EQ(readText(folder / "undo-journal.txt.unreadable-2"), "second damage\n");
    EXPECT_NE(error.find("undo-journal.txt.unreadable-2"), std::string::npos) << error;
}

TEST(FileLockTest, AHeldLockIsWaitedForOnlySoLongAndItsHolderNamed) {
    TempFolder folder;
    const std::filesystem::path lockFile = folder / "undo-journal.txt.lock";
    // The child writes one byte when it holds the lock, so the parent tries the lock only after
    // that.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const FileLock lock(lockFile);
        const char held = lock.held() ? 'y' : 'n';
        // The `!` and the cast discard the write result.
        static_cast<void>(!::write(ready[1], &held, 1));
        // Keeps the child holding the lock until SIGKILL; _exit skips the parent's exit handlers
        // that the forked child inherited.
        pause();
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    {
        // Waits at most 200 ms and then gives up, naming the pid that holds the lock.
        const FileLock waiting(lockFile, std::chrono::milliseconds(200));
        EXPECT_FALSE(waiting.held());
        EXPECT_TRUE(waiting.busy());
        EXPECT_EQ(waiting.holder(), static_cast<std::uint64_t>(holder));
        EXPECT_EQ(waiting.busyText(), "\"" + lockFile.string() + "\" is locked by another Gearwick program (pid " +
                                          std::to_string(holder) + ")");
    }
    kill(holder, SIGKILL);
    // Reaping the killed holder lets the next lock be taken.
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    const FileLock free(lockFile, std::chrono::milliseconds(200));
    EXPECT_TRUE(free.held());
}

}  // namespace
}  // namespace gw::test

namespace gw::test {
namespace {

// Two CLIs journalling at once (a watch beside a write): every entry of both is kept.
TEST(JournalFileTest, ProgramsAppendingAtOnceLoseNoEntry) {
    TempFolder folder;
    const JournalFile file(folder / "undo-journal.txt");
    constexpr int kPrograms = 4;
    constexpr int kEntriesEach = 20;
    // Keeps the total within kJournalEntries, so every entry written is expected back.
    static_assert(kPrograms * kEntriesEach <= kJournalEntries);
    const int failed = testing::runProgramsAtOnce(kPrograms, [&file](int program) {
        for (int n = 0; n < kEntriesEach; ++n) {
            JournalEntry entry;
            entry.action = "program " + std::to_string(program) + " entry " + std::to_string(n);
            entry.game = {4242, 1};
            entry.writes = {{0x1000, {0}, {static_cast<std::uint8_t>(n)}}};
            std::string error;
            // Each append runs under the journal's lock file, as each program would take it.
            const FileLock lock(lockFileOf(file.path()));
            // A non-empty error also fails the program, for example a report that the file was set
            // aside.
            if (!file.append(entry, error) || !error.empty()) return false;
        }
        return true;
    });
    EXPECT_EQ(failed, 0);
    std::string error;
    const auto entries = file.load(error);
    ASSERT_TRUE(entries) << error;
    std::set<std::string> actions;
    for (const JournalEntry& entry : *entries) actions.insert(entry.action);
    for (int program = 0; program < kPrograms; ++program) {
        for (int n = 0; n < kEntriesEach; ++n) {
            // Each of the 80 actions must appear exactly once: none lost, none doubled.
            EXPECT_EQ(actions.count("program " + std::to_string(program) + " entry " + std::to_string(n)), 1U);
        }
    }
}

}  // namespace
}  // namespace gw::test
