/*
 * Tests how the status line learns what reached the game. StatusNotes keeps one note at a time on
 * an injected clock, and each post replaces the one before and calls the listener. Builder
 * functions turn the counts of asked and failed writes or reads into a text and a kind. WriteWatch
 * and ReadWatch count through a GameMemory, and NotingMessenger uses a WriteWatch to pass each
 * game message on and note it as done or failed. WatchedPrompter counts what passes to an inner
 * prompter.
 */
#include "app/status_notes.h"

#include "platform/fake/memory_image.h"
#include "platform/fake/recording_prompter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gw {
namespace {

TEST(StatusNotes, ANoteLastsItsTimeAndTheNewestReplacesTheOneBefore) {
    ManualClock clock;
    StatusNotes notes(clock);
    int told = 0;
    // The listener is called once per post, which lets a window redraw without polling.
    notes.setListener([&told] { ++told; });
    EXPECT_EQ(notes.current().text, "");

    notes.post("Engine written to LFS.");
    EXPECT_EQ(told, 1);
    // At 3999 ms the note still shows, and one more millisecond removes it. A note lasts exactly
    // four seconds from its post.
    clock.advance(Milliseconds(3999));
    EXPECT_EQ(notes.current().text, "Engine written to LFS.");
    clock.advance(Milliseconds(1));
    EXPECT_EQ(notes.current().text, "") << "gone after four seconds";

    notes.post("Saved position 3.");
    // The first note is posted at 0 and replaced at 3000. At 6000 the new note has lived only 3000
    // ms, so it still shows.
    clock.advance(Milliseconds(3000));
    notes.post("Could not write the engine to LFS.", NoteKind::Failed);
    clock.advance(Milliseconds(3000));
    EXPECT_EQ(notes.current().text, "Could not write the engine to LFS.") << "the new note has its own four seconds";
    EXPECT_EQ(notes.current().kind, NoteKind::Failed);
}

TEST(StatusNotes, NoteTextsSayWhatReachedTheGame) {
    const NoteSubject engine{"Engine", "the engine"};
    // Each row pairs a built note with its expected text and kind. With counts {14,0} every value
    // was written. Where the fourth count equals the first, the note says nothing changed. {14,14}
    // fails as a whole, and {14,3} names the 3 that failed. A read with no failure gives an empty
    // note.
    const struct {
        StatusNote note;
        const char* text;
        NoteKind kind;
    } cases[] = {
        {writtenNote(engine, {14, 0}), "Engine written to LFS.", NoteKind::Done},
        {writtenNote(engine, {14, 0, 0, 13}), "Engine written to LFS.", NoteKind::Done},
        {writtenNote(engine, {14, 0, 0, 14}), "Engine: nothing to change, LFS holds these values already.", NoteKind::Done},
        {writtenNote(engine, {14, 14}), "Could not write the engine to LFS.", NoteKind::Failed},
        {writtenNote(engine, {14, 3}), "Could not write 3 of 14 values of the engine to LFS.", NoteKind::Failed},
        {notWrittenNote(engine, "you must be on track or in the garage."),
         "Engine not written: you must be on track or in the garage.", NoteKind::Failed},
        {savedNote(engine, "/home/me/My Cars/race.gw7Deng"), "Engine saved to race.gw7Deng.", NoteKind::Done},
        {switchedNote({"ABS on all cars", "ABS on all cars"}, true, {1, 0}), "ABS on all cars switched on in LFS.",
         NoteKind::Done},
        {switchedNote({"Pit speed override", "the pit speed override"}, false, {1, 0}),
         "Pit speed override switched off in LFS.", NoteKind::Done},
        {switchedNote({"Pit speed override", "the pit speed override"}, true, {3, 3}),
         "Could not write the pit speed override to LFS.", NoteKind::Failed},
        {gameMessageNote("Saved position 3", false), "Saved position 3.", NoteKind::Done},
        {gameMessageNote("Warming tyres...", false), "Warming tyres...", NoteKind::Done},
        {gameMessageNote("Tyre temp frozen!", false), "Tyre temp frozen!", NoteKind::Done},
        {gameMessageNote("Loaded position 3", true), "Could not write to LFS: Loaded position 3.", NoteKind::Failed},
        {gameMessageNote("", false), "", NoteKind::Done},
        {readNote(engine, {40, 0}), "", NoteKind::Done},
        {readNote(engine, {40, 40}), "Could not read the engine from LFS: its values show 0.", NoteKind::Failed},
        {readNote(engine, {40, 3}), "Could not read 3 of 40 values of the engine from LFS: they show 0.",
         NoteKind::Failed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.note.text, c.text);
        // The expected text is printed with a failing kind, so the failing row can be found.
        EXPECT_EQ(c.note.kind, c.kind) << c.text;
    }
}

class RecordingMessenger : public GameMessenger {
public:
    void showGameMessage(std::string_view text) override { shown.emplace_back(text); }
    std::vector<std::string> shown;
};

TEST(StatusNotes, GameMessagesReachTheGameAndTheWindowWhichAlsoLearnsOfFailedWrites) {
    MemoryImage image;
    // 0x1000 is writable and 0x3000 is read-only, so one write can succeed and another can fail in
    // the same image.
    image.map(0x1000, 0x1000);
    image.map(0x3000, 0x1000, PageProtection::ReadOnly);
    GameMemory memory(&image);
    ManualClock clock;
    StatusNotes notes(clock);
    WriteWatch watch(memory);
    RecordingMessenger game;
    NotingMessenger messenger(game, notes, watch);

    memory.writeByte(GameLocation::absolute(0x1000), 1);
    // The game gets the text unchanged, and the note adds a closing period. The one write before
    // it succeeded.
    messenger.showGameMessage("Loaded position 3");
    EXPECT_EQ(notes.current().text, "Loaded position 3.");

    // The failed write to read-only 0x3000 makes the next message's note a failure, although a
    // good write follows it.
    memory.writeByte(GameLocation::absolute(0x3000), 1);
    memory.writeByte(GameLocation::absolute(0x1000), 1);
    messenger.showGameMessage("Loaded position 4");
    EXPECT_EQ(notes.current().text, "Could not write to LFS: Loaded position 4.");

    // No writes happened since the last message, so this note is plain: the count starts over with
    // each message.
    messenger.showGameMessage("Use only on track.");
    EXPECT_EQ(notes.current().text, "Use only on track.") << "each message answers only for its own writes";
    EXPECT_EQ(game.shown, (std::vector<std::string>{"Loaded position 3", "Loaded position 4", "Use only on track."}));
}

TEST(StatusNotes, WritesCountOnlyWhereTheReleaseHasAPlaceAndFailWithoutAGame) {
    MemoryImage image;
    image.map(0x1000, 0x1000);
    // The GameMemory is built without an image. A write is then asked and fails, while an invalid
    // location counts as neither.
    GameMemory memory;
    WriteWatch watch(memory);
    memory.writeByte(GameLocation::absolute(0x1000), 1);
    EXPECT_EQ(watch.counts(), (WriteCounts{1, 1})) << "no game attached: the write is asked and fails";
    memory.writeByte(GameLocation::invalid(), 1);
    EXPECT_EQ(watch.counts(), (WriteCounts{1, 1})) << "an entry the release lacks is no write";

    memory.attach(&image);
    // restart zeroes the counts, so only the writes after attaching are counted.
    watch.restart();
    memory.writeFloat(GameLocation::absolute(0x1000), 1.0F);
    // {0x1000, 0x10} follows the pointer at 0x1000 and adds 0x10. The float 1.0 read as that
    // pointer leads to unmapped memory, so two writes are asked and one fails.
    memory.writeByte({0x1000, 0x10}, 1);  // the float just written, taken as a pointer, leads nowhere
    EXPECT_EQ(watch.counts(), (WriteCounts{2, 1}));

    // Reads count the same way: a broken chain or an unmapped place is a failed read.
    const ReadWatch reads(memory);
    EXPECT_EQ(memory.readFloat(GameLocation::absolute(0x1000)), 1.0F);
    EXPECT_EQ(memory.readByte({0x1000, 0x10}), 0);
    EXPECT_EQ(memory.readU32(GameLocation::absolute(0x9000)), 0U);
    (void)memory.readByte(GameLocation::invalid());
    EXPECT_EQ(reads.counts(), (ReadCounts{3, 2}));
}

TEST(StatusNotes, TheWatchedPrompterCountsMessagesAndConfirmedSaves) {
    RecordingPrompter inner;
    WatchedPrompter prompter(inner);
    // The first save answer cancels and is not counted. The second confirms and is counted, with
    // its path kept.
    inner.answerSave(std::nullopt);
    inner.answerSavePath("/tmp/a.gw7Dct");
    EXPECT_FALSE(prompter.chooseSaveFile({}));
    EXPECT_EQ(prompter.savesChosen(), 0U);
    EXPECT_TRUE(prompter.chooseSaveFile({}));
    EXPECT_EQ(prompter.savesChosen(), 1U);
    EXPECT_EQ(prompter.lastSaveChoice(), "/tmp/a.gw7Dct");
    // The message is counted and also reaches the inner prompter.
    prompter.showMessage(MessageKind::Error, "LFS is not running.");
    EXPECT_EQ(prompter.messagesShown(), 1U);
    EXPECT_EQ(inner.messages().size(), 1U) << "passed on";
}

}  // namespace
}  // namespace gw
