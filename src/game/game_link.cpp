#include "game/game_link.h"

namespace gw {

GameLink::GameLink(ProcessList& processes) : processes_(processes) {}

bool GameLink::discover() {
    const bool keep = attached_ && (!only_ || *only_ == attached_->pid()) &&
                      attached_->stillRunningAs(attachedName_) && !startedGameAppeared();
    if (keep) {
        if (!attached_->memory()) {
            attached_->reopenMemory();
            handle_ = attached_->handle();
            openFailure_ = attached_->openFailure();
            memory_.attach(attached_->memory());
        }
        running_ = true;
        return true;
    }
    // The attached game has gone (or gives way to a started one): its handle is closed before anything
    // else is opened, so at most one is ever held.
    release();
    std::optional<Candidate> found = search();
    auto attached = found ? processes_.attach(found->entry) : nullptr;
    running_ = attached != nullptr;
    if (attached) {
        // A process taken whatever its name is kept for as long as it runs under the name it had.
        attachedName_ = anyName_ && !processNameMatches(found->entry, kGameExecutable) ? found->entry.name
                                                                                        : std::string(kGameExecutable);
        take(std::move(attached), found->started);
    }
    return running_;
}

bool GameLink::startedGameAppeared() {
    if (attachedIsStarted_ || only_ || !startedCommand_) return false;
    // One probe while the command runs; the walk only for as long as it may still bring the game up.
    if (!processes_.find(*startedCommand_)) {
        startedCommand_.reset();
        return false;
    }
    const ProcessId self = processes_.self();
    for (const ProcessEntry& entry : processes_.findAll(kGameExecutable))
        if (processes_.descendsFrom(entry.pid, self)) return true;
    return false;
}

std::optional<GameLink::Candidate> GameLink::search() {
    if (only_) {
        auto entry = processes_.find(*only_);
        if (entry && (anyName_ || processNameMatches(*entry, kGameExecutable)))
            return Candidate{*entry, processes_.descendsFrom(entry->pid, processes_.self())};
        return std::nullopt;
    }
    const std::vector<ProcessEntry> found = processes_.findAll(kGameExecutable);
    if (found.empty()) return std::nullopt;
    // A second game or a stand-in left running must not take the place of the game the program started.
    const ProcessId self = processes_.self();
    for (const ProcessEntry& entry : found)
        if (processes_.descendsFrom(entry.pid, self)) return Candidate{entry, true};
    return Candidate{found.front(), false};
}

void GameLink::take(std::unique_ptr<AttachedProcess> attached, bool started) {
    attached_ = std::move(attached);
    attachedIsStarted_ = started;
    pid_ = attached_->pid();
    handle_ = attached_->handle();
    openFailure_ = attached_->openFailure();
    memory_.attach(attached_->memory());
    ++attachment_;
}

void GameLink::release() {
    memory_.attach(nullptr);
    attached_.reset();
    attachedIsStarted_ = false;
}

std::uint64_t GameLink::startTime() const { return attached_ ? attached_->startTime() : 0; }

std::string GameLink::hint() const {
    if (pid_ == 0) return {};
    std::string text = "pID: " + std::to_string(pid_) + ", ProcHnd: " + std::to_string(handle_);
    if (!openFailure_.empty()) text += " (" + openFailure_ + ")";
    return text;
}

}  // namespace gw
