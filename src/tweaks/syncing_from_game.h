// The program-wide "mirroring the game" flag: while it is set, check boxes are being set from the game's
// state, and click actions that would write that state back do nothing.
#pragma once

namespace gw {

// Pages that take the flag as a plain `bool&` are given `active`, so the program keeps one flag.
struct SyncingFromGame {
    bool active = false;
};

// Sets the flag for its lifetime and puts back what was there before.
class SyncingFromGameScope {
public:
    explicit SyncingFromGameScope(SyncingFromGame& flag) : flag_(flag), previous_(flag.active) { flag_.active = true; }
    ~SyncingFromGameScope() { flag_.active = previous_; }
    SyncingFromGameScope(const SyncingFromGameScope&) = delete;
    SyncingFromGameScope& operator=(const SyncingFromGameScope&) = delete;

private:
    SyncingFromGame& flag_;
    bool previous_;
};

}  // namespace gw
