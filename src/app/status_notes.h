// Short notes on what the user's last action did ("Engine written to LFS.", "Saved position 3."), shown
// for a few seconds where the status bar shows the player, car and track. A success never opens a
// dialog; the note is all the user sees of it. The newest note replaces the one before.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "editors/editor_pages.h"
#include "game/game_memory.h"
#include "hotkeys/game_messenger.h"
#include "platform/clock.h"
#include "platform/prompter.h"

namespace gw {

inline constexpr Milliseconds kNoteLifetime{4000};

enum class NoteKind : std::uint8_t { Done, Failed };

struct StatusNote {
    std::string text;
    NoteKind kind = NoteKind::Done;
};

class StatusNotes {
public:
    explicit StatusNotes(const Clock& clock, Milliseconds lifetime = kNoteLifetime);

    void post(std::string text, NoteKind kind = NoteKind::Done);
    // The note posted last while its time lasts; empty text after that.
    StatusNote current() const;
    // Told after every post, so a window shows the note at once instead of at its next refresh.
    void setListener(std::function<void()> listener) { listener_ = std::move(listener); }

private:
    const Clock& clock_;
    Milliseconds lifetime_;
    StatusNote note_;
    std::chrono::nanoseconds postedAt_{0};
    std::function<void()> listener_;
};

// The writes of one stretch of work: those since the last `restart`.
class WriteWatch {
public:
    explicit WriteWatch(const GameMemory& memory) : memory_(memory), start_(memory.writeCounts()) {}
    void restart() { start_ = memory_.writeCounts(); }
    WriteCounts counts() const { return memory_.writeCounts() - start_; }
    // Why the program refused a write of these (the object was no car); empty when it refused none.
    std::string refusal() const { return counts().refused > 0 ? memory_.lastRefusal() : std::string(); }

private:
    const GameMemory& memory_;
    WriteCounts start_;
};

// The value reads of one operation: those since it began.
class ReadWatch {
public:
    explicit ReadWatch(const GameMemory& memory) : memory_(memory), start_(memory.readCounts()) {}
    ReadCounts counts() const { return memory_.readCounts() - start_; }

private:
    const GameMemory& memory_;
    ReadCounts start_;
};

// Passes every in-game message on to the game and posts it as a note too, so the window tells what a
// hotkey did even while the game is not in front. A write that failed since the watch was last
// restarted turns the note into a failure; the watch restarts with every message.
class NotingMessenger final : public GameMessenger {
public:
    NotingMessenger(GameMessenger& game, StatusNotes& notes, WriteWatch& watch);
    void showGameMessage(std::string_view text) override;

private:
    GameMessenger& game_;
    StatusNotes& notes_;
    WriteWatch& watch_;
};

// Passes everything on to the real prompter and counts what the user was shown and chose, so that the
// note after an action never repeats what a message box has just said, and a cancelled save says
// nothing.
class WatchedPrompter final : public Prompter {
public:
    explicit WatchedPrompter(Prompter& inner) : inner_(inner) {}

    std::uint64_t messagesShown() const { return messages_; }
    std::uint64_t savesChosen() const { return saves_; }
    // The file of the last confirmed save dialog.
    const std::filesystem::path& lastSaveChoice() const { return lastSave_; }

    void showMessage(MessageKind kind, const std::string& text) override;
    std::optional<FileDialogChoice> chooseOpenFile(const FileDialogRequest& request) override;
    std::optional<FileDialogChoice> chooseSaveFile(const FileDialogRequest& request) override;
    std::optional<ColourValue> pickColour(ColourValue initial) override;
    // A question is something the user was shown.
    bool ask(const std::string& question) override;

private:
    Prompter& inner_;
    std::uint64_t messages_ = 0;
    std::uint64_t saves_ = 0;
    std::filesystem::path lastSave_;
};

// What a note calls the thing an action wrote or saved.
struct NoteSubject {
    std::string_view title;  // starts a sentence: "Engine"
    std::string_view whole;  // inside one: "the engine"
};

// The editor pages, as the window's notes and the CLI's messages name them.
inline constexpr NoteSubject kCarTypesSubject{"Car types", "the car types"};
inline constexpr NoteSubject kEngineSubject{"Engine", "the engine"};
inline constexpr NoteSubject kOnTrackSubject{"On-track values", "the on-track values"};
inline constexpr NoteSubject kDemoEnginesSubject{"Demo car engines", "the demo car engines"};
inline constexpr NoteSubject kDemoWheelsSubject{"Demo car wheels", "the demo car wheels"};
const NoteSubject& noteSubjectOf(EditorPage page);

// "Engine written to LFS."; "Engine: nothing to change, LFS holds these values already." when the game
// held every value written; "Could not write the engine to LFS." when none of the writes happened;
// "Could not write 3 of 14 values of the engine to LFS." when some did not; with the reason after a colon
// when the program refused them itself (WriteWatch::refusal).
StatusNote writtenNote(const NoteSubject& subject, WriteCounts counts, std::string_view refusal = {});
// Nothing when every read happened. A failed read shows 0 in its field, and writing that back could
// wipe the game's value, so the user hears of it: "Could not read the engine from LFS: its values show
// 0."; "Could not read 3 of 40 values of the engine from LFS: they show 0."
StatusNote readNote(const NoteSubject& subject, ReadCounts counts);
// "Engine not written: you must be on track or in the garage."
StatusNote notWrittenNote(const NoteSubject& subject, std::string_view reason);
// "Engine not read: LFS found, but its memory cannot be opened."
StatusNote notReadNote(const NoteSubject& subject, std::string_view reason);
// "Engine saved to race.gw7Deng."
StatusNote savedNote(const NoteSubject& subject, const std::filesystem::path& file);
// "Car types saved to the quick save slot."
StatusNote quickSavedNote(const NoteSubject& subject);
// A patch switched by its check box: "ABS on all cars switched on in LFS.", or a failure as for writes.
StatusNote switchedNote(const NoteSubject& subject, bool on, WriteCounts counts, std::string_view refusal = {});
// An in-game message as a sentence of its own; "Could not write to LFS: ..." when its writes failed.
StatusNote gameMessageNote(std::string_view message, bool writesFailed);

}  // namespace gw
