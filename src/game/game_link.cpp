#include "game/game_link.h"

namespace gw {

GameLink::GameLink(ProcessList& processes) : processes_(processes) {}

bool GameLink::discover() {
    if (attached_ && (!only_ || *only_ == attached_->pid()) && attached_->stillRunningAs(kGameExecutable)) {
        if (!attached_->memory()) {
            attached_->reopenMemory();
            handle_ = attached_->handle();
            openFailure_ = attached_->openFailure();
            memory_.attach(attached_->memory());
        }
        running_ = true;
        return true;
    }
    // The attached game has gone: its handle is closed before anything else is opened, so at most one is
    // ever held.
    release();
    std::optional<ProcessEntry> found = search();
    auto attached = found ? processes_.attach(*found) : nullptr;
    running_ = attached != nullptr;
    if (attached) take(std::move(attached));
    return running_;
}

std::optional<ProcessEntry> GameLink::search() {
    if (!only_) return processes_.findFirst(kGameExecutable);
    auto entry = processes_.find(*only_);
    if (entry && processNameMatches(*entry, kGameExecutable)) return entry;
    return std::nullopt;
}

void GameLink::take(std::unique_ptr<AttachedProcess> attached) {
    attached_ = std::move(attached);
    pid_ = attached_->pid();
    handle_ = attached_->handle();
    openFailure_ = attached_->openFailure();
    memory_.attach(attached_->memory());
    ++attachment_;
}

void GameLink::release() {
    memory_.attach(nullptr);
    attached_.reset();
}

std::uint64_t GameLink::startTime() const { return attached_ ? attached_->startTime() : 0; }

std::string GameLink::hint() const {
    if (pid_ == 0) return {};
    std::string text = "pID: " + std::to_string(pid_) + ", ProcHnd: " + std::to_string(handle_);
    if (!openFailure_.empty()) text += " (" + openFailure_ + ")";
    return text;
}

}  // namespace gw
