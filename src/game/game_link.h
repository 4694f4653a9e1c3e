// Discovery of the running game and the one attachment to it: the running flag, the process id and
// handle shown in the status hint, and the memory every accessor goes through. While the game stays
// attached a discovery costs one probe of that process; the whole process list is walked only when the
// game is gone.
#pragma once

#include "game/game_memory.h"
#include "platform/process_list.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace gw {

inline constexpr std::string_view kGameExecutable = "lfs.exe";

class GameLink {
public:
    explicit GameLink(ProcessList& processes);

    // Finds the game and sets the running flag. While the attached process still runs as the game it is
    // kept (and its memory opened again if that failed before); otherwise a process named lfs.exe is
    // attached, after the handle of the old one has been closed: one that this program started (its
    // descendant) before any other, else the first. A failed discovery keeps the process id and handle
    // values for the status hint.
    bool discover();

    bool running() const { return running_; }
    // The process of the last successful discovery; 0 before the first.
    ProcessId pid() const { return pid_; }
    // The handle of the last successful discovery; 0 before the first and when the memory could not be
    // opened. Non-zero means a game process has been opened.
    std::int64_t handle() const { return handle_; }
    // Why the memory of the found game could not be opened and how to allow it; empty otherwise.
    const std::string& openFailure() const { return openFailure_; }
    // "pID: N, ProcHnd: H", followed by the reason when the memory could not be opened; empty before the
    // first successful discovery.
    std::string hint() const;
    // Counts attachments to a new process: tells a tick that the game it sees is not the one it saw.
    std::uint64_t attachment() const { return attachment_; }
    // The start time of the attached process (AttachedProcess::startTime); 0 while none is attached.
    std::uint64_t startTime() const;

    // Accessors bound to the attached game; every access fails while none is attached.
    const GameMemory& memory() const { return memory_; }
    // The code page the game's texts are read and written in, for this and every later attachment.
    void setCodePage(CodePage codePage) { memory_.setCodePage(codePage); }
    // The undo journal's view of every write; it outlives attachments.
    void setWriteRecorder(WriteRecorder* recorder) { memory_.setRecorder(recorder); }
    // What a write into a car checks first (GameMemory::setCarCheck); it outlives attachments.
    void setCarCheck(GameMemory::CarCheck check) { memory_.setCarCheck(std::move(check)); }

    // Only the process with this id counts as the game (for a caller that started its own game, or
    // that must pick one of two); nothing lifts the restriction.
    void restrictTo(std::optional<ProcessId> pid) {
        only_ = pid;
        anyName_ = false;
    }
    // Only the process with this id counts as the game, whatever its name: one the program started as
    // its game, such as the demo's gearwick-sim.exe.
    void restrictToStarted(ProcessId pid) {
        only_ = pid;
        anyName_ = true;
    }

    // The program has started a command that brings up the game (`pid` is the command's own process).
    // While that process runs and the attached game is not one the program started, each discovery
    // walks the process list for one that is and moves over to it. Nothing stops the watch.
    void watchStartedCommand(std::optional<ProcessId> pid) { startedCommand_ = pid; }
    // The attached game descends from this program's process: the program started it.
    bool attachedIsStarted() const { return running_ && attachedIsStarted_; }

private:
    struct Candidate {
        ProcessEntry entry;
        bool started = false;
    };
    std::optional<Candidate> search();
    bool startedGameAppeared();
    void take(std::unique_ptr<AttachedProcess> attached, bool started);
    void release();

    ProcessList& processes_;
    std::unique_ptr<AttachedProcess> attached_;
    GameMemory memory_;
    std::optional<ProcessId> only_;
    bool anyName_ = false;
    // The name the attached process was found under.
    std::string attachedName_;
    std::optional<ProcessId> startedCommand_;
    bool attachedIsStarted_ = false;
    bool running_ = false;
    ProcessId pid_ = 0;
    std::int64_t handle_ = 0;
    std::string openFailure_;
    std::uint64_t attachment_ = 0;
};

}  // namespace gw
