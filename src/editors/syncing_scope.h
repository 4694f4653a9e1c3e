// Marks the stretch in which the program itself mirrors the game's state into a check box
// (`SyncingFromGame`), so click actions that would write to the game stand still meanwhile.
#pragma once

namespace gw {

class SyncingScope {
public:
    explicit SyncingScope(bool& syncingFromGame) : flag_(syncingFromGame), previous_(syncingFromGame) {
        flag_ = true;
    }
    ~SyncingScope() { flag_ = previous_; }
    SyncingScope(const SyncingScope&) = delete;
    SyncingScope& operator=(const SyncingScope&) = delete;

private:
    bool& flag_;
    bool previous_;
};

}  // namespace gw
