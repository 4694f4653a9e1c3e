// The undo journal: for each user action that wrote to the game, the bytes it replaced and the bytes it
// wrote, bound to the one run of the game it wrote into. Undo puts the replaced bytes back only into
// that same run and only while every byte the action changed is still what it wrote. The window keeps the journal
// in memory; the command line keeps it in a file of the data folder (JournalFile), so a later call can
// undo.
#pragma once

#include "game/write_recorder.h"
#include "platform/process_list.h"
#include "platform/process_memory.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gw {

// One run of the game: the process id with the start time, as ids are reused.
struct GameRun {
    ProcessId pid = 0;
    std::uint64_t startTime = 0;
    friend bool operator==(const GameRun&, const GameRun&) = default;
};

struct JournalWrite {
    GameAddress address = 0;
    std::vector<std::uint8_t> before;
    std::vector<std::uint8_t> after;
};

struct JournalEntry {
    // What the user did, as the undo note names it ("Car types written").
    std::string action;
    // Local time of the action, "2026-12-13 21:40:05".
    std::string time;
    GameRun game;
    std::string release;
    // In the order they happened; one address may be written more than once.
    std::vector<JournalWrite> writes;
    // False when the bytes some write replaced could not be read first: such an entry cannot be undone.
    bool complete = true;
    // Values the game keeps changing by itself (a car's position): undo does not ask whether they are
    // still what was written.
    bool live = false;
    // The window's check box whose click made the entry, and its state before: undo sets it back, so the
    // ticks do not write again what was undone. Not kept in the journal file.
    std::string box;
    bool boxWasChecked = false;

    // The bytes whose value the entry changed; undo checks and puts back only these.
    std::size_t bytesChanged() const;
};

// Entries beyond this many are forgotten, oldest first.
inline constexpr std::size_t kJournalEntries = 100;

enum class UndoOutcome : std::uint8_t { Undone, Nothing, NotRunning, GameRestarted, ValueChanged, Incomplete, Failed };

struct UndoResult {
    UndoOutcome outcome = UndoOutcome::Nothing;
    // The note to show: what was undone, or why nothing was.
    std::string text;
    // The check box of the undone entry, to be set back to `boxWasChecked`; empty for none.
    std::string box;
    bool boxWasChecked = false;
    bool undone() const { return outcome == UndoOutcome::Undone; }
};

// The game as undo finds it: its run and its memory, or nothing when it is not attached.
struct UndoTarget {
    std::optional<GameRun> run;
    ProcessMemory* memory = nullptr;
};

class WriteJournal final : public WriteRecorder {
public:
    // `now` gives the time text of a new entry; `game` the run and release code of the attached game.
    struct Sources {
        std::function<std::string()> now;
        std::function<std::pair<GameRun, std::string>()> game;
    };
    explicit WriteJournal(Sources sources);

    void beginAction(std::string_view label) override;
    void endAction() override;
    bool recording() const override { return depth_ > 0; }
    void recordWrite(GameAddress address, std::span<const std::uint8_t> before,
                     std::span<const std::uint8_t> after) override;

    // The open action is the click of this box, which was `wasChecked` before.
    void noteBox(std::string name, bool wasChecked);
    void markLiveValues() override;

    const std::deque<JournalEntry>& entries() const { return entries_; }
    void setEntries(std::deque<JournalEntry> entries);
    // Told with each entry an action has just added (the command line keeps it in its file).
    void setEntryListener(std::function<void(const JournalEntry&)> listener) { listener_ = std::move(listener); }

    // Undoes the newest entry. Entries of an earlier run of the game can never be undone: a refusal for
    // that reason drops them. An entry the game has changed since stays, so the refusal can be repeated.
    UndoResult undo(const UndoTarget& target);
    // Drops the newest entry without touching the game (after a refusal, so the ones before it can be
    // undone); gives its action, nothing when the journal is empty.
    std::optional<std::string> forgetNewest();

private:
    Sources sources_;
    std::deque<JournalEntry> entries_;
    std::optional<JournalEntry> open_;
    int depth_ = 0;
    std::function<void(const JournalEntry&)> listener_;
};

// The newest-first lines of `gearwick-cli undo --list`.
std::string journalListing(const std::deque<JournalEntry>& entries, const std::optional<GameRun>& running);

// The journal's text file in the data folder, read and written whole.
class JournalFile {
public:
    explicit JournalFile(std::filesystem::path path) : path_(std::move(path)) {}
    const std::filesystem::path& path() const { return path_; }

    // The entries of the file; none when it does not exist. A file that cannot be understood is an error
    // whose text names the file and the line.
    std::optional<std::deque<JournalEntry>> load(std::string& error) const;
    // Writes the entries (at most kJournalEntries, the newest) through a temporary file; false with the
    // reason in `error` when it cannot.
    bool save(const std::deque<JournalEntry>& entries, std::string& error) const;
    // Adds one entry to what the file holds now (another call may have added some meanwhile). A file that
    // cannot be understood is kept beside as "<name>.unreadable" and a new one started; `error` then says
    // so although the entry was kept.
    bool append(const JournalEntry& entry, std::string& error) const;

private:
    std::filesystem::path path_;
};

inline constexpr std::string_view kJournalFileName = "undo-journal.txt";

// "2026-12-13 21:40:05" in local time.
std::string localTimeText();

}  // namespace gw
