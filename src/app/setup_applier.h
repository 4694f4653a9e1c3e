// Applies value files and patch switches to the game whenever it is attached: each file goes into the
// pages whose sections it holds, and each page is written as soon as it can be (the engine page on
// track or in the garage, the on-track page on track), once per attachment and, for the pages of the
// player's car, once per car. Used by `gearwick-cli watch` and by the window's "Apply on start...".
#pragma once

#include "app/application.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace gw {

// A patch the applier switches: slickmod, ignition, layout-objects, abs, tc or power-overwrite.
struct PatchSwitch {
    std::string name;
    bool on = false;
};

// "NAME=on" or "NAME=off"; nothing (with the reason in `error`) for anything else.
std::optional<PatchSwitch> parsePatchSwitch(std::string_view text, std::string& error);
inline constexpr std::string_view kApplierPatchNames = "slickmod, ignition, layout-objects, abs, tc, power-overwrite";

// One thing the applier did or could not do.
struct ApplierReport {
    // "2026-12-13 21:40:05 pid 1234 LFS 7D": when, and into which game.
    std::string stamp;
    std::string text;
    // A file that cannot be read or a value that was not written.
    bool failure = false;
};

class SetupApplier {
public:
    SetupApplier(Application& application, std::function<void(const ApplierReport&)> report);

    // The files of the next attachment: a list changed while the game is attached takes effect when the
    // game next starts, so choosing a file never writes by itself.
    void setFiles(std::vector<std::filesystem::path> files);
    void setPatches(std::vector<PatchSwitch> patches);
    const std::vector<std::filesystem::path>& files() const { return files_; }

    // After each supervisor tick: does what the game's state allows now and has not been done.
    void tick();
    // True when the last tick left a page of a file waiting for the player's place (on track, or in the
    // garage), or when no game was attached to apply to.
    bool waiting() const { return waiting_; }

private:
    // What a file or patch was last applied to: the attachment and, for the player's car, which car.
    using Done = std::tuple<std::string, std::string>;

    void attached();
    void applyFile(const std::filesystem::path& file);
    bool applyPatch(const PatchSwitch& patch);
    std::string carKey();
    void say(const std::string& text, bool failure = false);
    // Reports `text` once per attachment, however often it is found again.
    void sayOnce(const std::string& text, bool failure = false);

    Application& application_;
    std::function<void(const ApplierReport&)> report_;
    std::vector<std::filesystem::path> files_;
    std::vector<std::filesystem::path> activeFiles_;
    std::vector<PatchSwitch> patches_;
    // The game the files and patches were applied to; nothing before the first and after it ended.
    std::optional<GameRun> run_;
    // The program's refusals to write counted up to the end of the last tick.
    std::uint64_t refusedSeen_ = 0;
    bool waiting_ = true;
    std::set<Done> done_;
    std::set<std::string> said_;
    // The pages each file held when it was last read in this attachment.
    std::map<std::string, std::set<EditorPage>> held_;
};

}  // namespace gw
