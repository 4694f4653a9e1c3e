// The seam between the game's memory and the undo journal: every write through GameMemory is shown to
// the recorder (with the bytes it replaces) while a user action is open, and a RecordedAction marks
// one user action from whichever layer runs it. Ticks open no action, so their writes pass unrecorded.
#pragma once

#include "platform/process_memory.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace gw {

class GameMemory;

class WriteRecorder {
public:
    virtual ~WriteRecorder() = default;

    // Actions nest; only the outermost one makes a journal entry, named by its own label.
    virtual void beginAction(std::string_view label) = 0;
    virtual void endAction() = 0;
    // True while an action is open: only then is a write worth the read of the bytes it replaces.
    virtual bool recording() const = 0;
    // A write that happened. `before` is empty when the bytes it replaced could not be read.
    virtual void recordWrite(GameAddress address, std::span<const std::uint8_t> before,
                             std::span<const std::uint8_t> after) = 0;
    // Asked while an action is open, before a write that would change the game's bytes: nothing lets it
    // go in, a reason refuses it (the journal could not keep it, so it could never be undone).
    virtual std::optional<std::string> admit() { return std::nullopt; }
    // The open action is one of the ticks': it makes an entry only when it changed a byte.
    virtual void onlyIfChanged() {}
    // The open action writes values the game keeps changing by itself (a moving car's position): its
    // undo puts them back without asking whether the game still holds what was written.
    virtual void markLiveValues() {}
};

// One user action for the journal of whatever recorder the memory has; nothing without one.
class RecordedAction {
public:
    enum class Entry : std::uint8_t { Always, OnlyIfChanged };
    RecordedAction(const GameMemory& memory, std::string_view label, Entry entry = Entry::Always);
    ~RecordedAction();
    // See WriteRecorder::markLiveValues.
    void markLiveValues() const;
    RecordedAction(const RecordedAction&) = delete;
    RecordedAction& operator=(const RecordedAction&) = delete;

private:
    const GameMemory& memory_;
    WriteRecorder* recorder_;
};

}  // namespace gw
