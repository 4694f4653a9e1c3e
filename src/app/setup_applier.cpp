#include "app/setup_applier.h"

#include "platform/shown_text.h"

#include "files/field_group_io.h"
#include "files/file_error.h"
#include "files/ini_file.h"

#include <array>
#include <cerrno>
#include <map>
#include <system_error>

namespace gw {
namespace {

struct PageName {
    EditorPage page;
    std::string_view name;
    // The page writes into the player's car, which may change while the game runs.
    bool ofTheCar;
};

constexpr std::array<PageName, 5> kPageNames = {{
    {EditorPage::CarTypes, "car types", false},
    {EditorPage::Engine, "engine", true},
    {EditorPage::OnTrack, "on-track values", true},
    {EditorPage::DemoEngines, "demo car engines", false},
    {EditorPage::DemoWheels, "demo car wheels", false},
}};

struct PatchBox {
    std::string_view name;
    CheckField* (*box)(FieldSets&);
    bool ofTheCar;
    // For a car flag whose box does not mirror the game: writes the state itself, for a box that shows
    // it already (an unchecked ABS box says nothing of the car where no tick writes it).
    void (*write)(PatchToggles&, bool) = nullptr;
};

constexpr std::array<PatchBox, 6> kPatchBoxes = {{
    {"slickmod", [](FieldSets& f) { return &f.tweaks.cSlickmod; }, false},
    {"ignition", [](FieldSets& f) { return &f.tweaks.cIgnition; }, false},
    {"layout-objects", [](FieldSets& f) { return &f.tweaks.cLayoutEditorMaxObjects; }, false},
    {"abs", [](FieldSets& f) { return &f.tweaks.cEnableABS; }, true, [](PatchToggles& t, bool on) { t.setAbs(on); }},
    {"tc", [](FieldSets& f) { return &f.tweaks.cEnableTC; }, true,
     [](PatchToggles& t, bool on) { t.setTractionControl(on); }},
    {"power-overwrite", [](FieldSets& f) { return &f.engine.cOverwritePower; }, true},
}};

const PatchBox* patchBox(std::string_view name) {
    for (const PatchBox& patch : kPatchBoxes) {
        if (patch.name == name) return &patch;
    }
    return nullptr;
}

std::string quotedPath(const std::filesystem::path& path) { return "\"" + displayPath(path) + "\""; }

// Not a text that is ever said: marks the tick's refusal as told for this game.
constexpr std::string_view kTickRefusalKey = "\ntick refusal";

}  // namespace

std::optional<PatchSwitch> parsePatchSwitch(std::string_view text, std::string& error) {
    const auto equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    const std::string_view state = equals == std::string_view::npos ? std::string_view() : text.substr(equals + 1);
    if (patchBox(name) == nullptr) {
        error = "no patch \"" + std::string(name) + "\" (one of " + std::string(kApplierPatchNames) + ")";
        return std::nullopt;
    }
    if (state != "on" && state != "off") {
        error = "give " + std::string(name) + "=on or " + std::string(name) + "=off, not \"" + shownText(text) + "\"";
        return std::nullopt;
    }
    return PatchSwitch{std::string(name), state == "on"};
}

SetupApplier::SetupApplier(Application& application, std::function<void(const ApplierReport&)> report)
    : application_(application), report_(std::move(report)) {}

void SetupApplier::setFiles(std::vector<std::filesystem::path> files) {
    files_ = std::move(files);
}

void SetupApplier::setPatches(std::vector<PatchSwitch> patches) { patches_ = std::move(patches); }

void SetupApplier::say(const std::string& text, bool failure) {
    const AppModel& app = application_.app();
    report_({localTimeText() + " pid " + std::to_string(app.gameLink().pid()) + " LFS " +
                 (app.releaseCode().empty() ? std::string("?") : std::string(app.releaseCode())),
             text, failure});
}

void SetupApplier::sayOnce(const std::string& text, bool failure) {
    if (said_.insert(text).second) say(text, failure);
}

std::string SetupApplier::carKey() {
    AppModel& app = application_.app();
    const std::string where = app.isOnTrack() ? "track" : app.isInGarage() ? "garage" : "idle";
    // The car in the garage and the car on track are separate objects of the game.
    return app.strings().CarCode + " " + where;
}

void SetupApplier::tick() {
    const AppModel& app = application_.app();
    const bool attached = app.gameState() == GameState::Attached && app.mapSelected();
    const bool anything = !files_.empty() || !patches_.empty();
    // The same process (id and start time) is the same game, whatever its release text says for a
    // moment: a game whose version cannot be read, or whose memory is briefly closed, has not ended, and
    // what was applied to it stays applied.
    const std::optional<GameRun> run =
        app.running() ? std::optional<GameRun>(GameRun{app.gameLink().pid(), app.gameLink().startTime()}) : std::nullopt;
    if (run_ && run != run_) {
        if (anything) say("LFS has ended; waiting for it to start again.");
        run_.reset();
    }
    // The ticks keep ABS and traction control in the car; a car the program refused to write into is
    // told once per game, not every half second.
    const GameMemory& memory = app.memory();
    if (memory.writeCounts().refused != refusedSeen_ && run_ && attached && said_.insert(std::string(kTickRefusalKey)).second)
        say("wrote nothing into the car on a tick: " + memory.lastRefusal() +
                "; what the ticks keep in the car is written again once it reads as a car.",
            true);
    refusedSeen_ = memory.writeCounts().refused;
    waiting_ = !attached;
    if (!attached) return;
    if (!run_) {
        run_ = run;
        done_.clear();
        said_.clear();
        held_.clear();
        activeFiles_ = files_;
        if (anything) say("found LFS " + std::string(app.releaseCode()) + " running.");
    }
    for (const std::filesystem::path& file : activeFiles_) applyFile(file);
    for (const PatchSwitch& patch : patches_) applyPatch(patch);
    refusedSeen_ = memory.writeCounts().refused;
}

void SetupApplier::applyFile(const std::filesystem::path& file) {
    EditorPages& pages = application_.pages();
    // Nothing to do for this file until a page of it can be written that has not been.
    std::string car;
    bool pending = false;
    const auto held = held_.find(displayPath(file));
    for (const PageName& page : kPageNames) {
        if (held != held_.end() && !held->second.contains(page.page)) continue;
        const std::string key = page.ofTheCar ? (car.empty() ? (car = carKey()) : car) : std::string();
        if (!done_.contains({displayPath(file) + "|" + std::string(page.name), key})) pending = true;
    }
    if (!pending) return;

    IniFile ini;
    if (const std::optional<FileError> error = ini.open(file)) {
        sayOnce("cannot read " + quotedPath(error->path) + ": " + error->reason + "; it is skipped.", true);
        return;
    }
    if (!ini.fileExists()) {
        sayOnce("cannot read " + quotedPath(file) + ": " + std::generic_category().message(ENOENT) +
                    "; it is skipped.",
                true);
        return;
    }
    const IniFile::Hold oneMoment(ini);
    // Every section is checked before any page changes, as a load from the window does.
    std::map<EditorPage, FieldValues> values;
    for (const PageName& page : kPageNames) {
        const SectionLayout layout = application_.section(page.page);
        if (!ini.hasSection(layout.section)) continue;
        if (const std::optional<ValueError> error = values[page.page].read(ini, layout)) {
            sayOnce(describeValueError(file, *error) + " The file is skipped.", true);
            return;
        }
    }
    if (values.empty()) {
        sayOnce(quotedPath(file) + " holds no section of an editor page; it is skipped.", true);
        return;
    }
    std::vector<std::string> missingKeys;
    for (const auto& [page, pageValues] : values) {
        missingKeys.insert(missingKeys.end(), pageValues.missingKeys().begin(), pageValues.missingKeys().end());
    }
    if (!missingKeys.empty()) sayOnce(describeMissingKeys(file, missingKeys));
    std::set<EditorPage>& pagesHeld = held_[displayPath(file)];
    for (const auto& [page, pageValues] : values) pagesHeld.insert(page);
    for (const PageName& page : kPageNames) {
        const auto found = values.find(page.page);
        if (found == values.end()) continue;
        const std::string what = std::string(page.name);
        const Done done{displayPath(file) + "|" + what, page.ofTheCar ? car : std::string()};
        if (done_.contains(done)) continue;
        if (const auto reason = pages.unavailableReason(page.page)) {
            waiting_ = true;
            sayOnce("the " + what + " of " + quotedPath(file) + " waits: " + std::string(*reason));
            continue;
        }
        // The engine and on-track pages read the game first, so values the file does not hold keep the
        // game's, as when the user opens the page, loads the file and clicks "Write".
        pages.show(page.page);
        found->second.apply();
        const GameMemory& memory = application_.app().memory();
        const WriteCounts before = memory.writeCounts();
        {
            const RecordedAction recorded(memory, "Applied the " + what + " of " + quotedPath(file));
            pages.write(page.page);
        }
        const WriteCounts counts = memory.writeCounts() - before;
        done_.insert(done);
        if (counts.refused > 0) {
            say("did not write the " + what + " of " + quotedPath(file) + ": " + memory.lastRefusal() + ".", true);
        } else if (counts.asked > 0 && counts.failed == 0) {
            application_.unwritten().clear(page.page);
            say("wrote the " + what + " of " + quotedPath(file) + ".");
        } else if (counts.asked == 0) {
            say("wrote nothing of the " + what + " of " + quotedPath(file) + ".", true);
        } else {
            say("could not write " + std::to_string(counts.failed) + " of " + std::to_string(counts.asked) +
                " values of the " + what + " of " + quotedPath(file) + ".", true);
        }
    }
}

bool SetupApplier::applyPatch(const PatchSwitch& patch) {
    const PatchBox* kind = patchBox(patch.name);
    if (kind == nullptr) return false;
    AppModel& app = application_.app();
    const Done done{"patch " + patch.name, std::string()};
    if (done_.contains(done)) return true;
    if (kind->ofTheCar && !app.isOnTrack() && !app.isInGarage()) {
        sayOnce(patch.name + " waits: you must be on track or in the garage.");
        return false;
    }
    done_.insert(done);
    // The box does what a click does; ABS and traction control stay applied by every tick after it, to
    // whichever car the player takes. The patch-state mirror has set the code patches' boxes to the game.
    CheckField& box = *kind->box(application_.fields());
    const std::string state = patch.on ? "on" : "off";
    const bool writeOnly = kind->write != nullptr && !application_.toggles().keepsBoxesApplied();
    if (box.checked() == patch.on && !writeOnly) {
        say(patch.name + " is " + state + " already.");
        return true;
    }
    const WriteCounts before = app.memory().writeCounts();
    {
        const RecordedAction recorded(app.memory(), "Switched " + patch.name + " " + state);
        if (box.checked() == patch.on)
            kind->write(application_.toggles(), patch.on);
        else
            box.setChecked(patch.on);
    }
    if ((app.memory().writeCounts() - before).refused > 0) {
        say("switched " + patch.name + " " + state + ", but wrote nothing: " + app.memory().lastRefusal() + ".", true);
        return true;
    }
    say("switched " + patch.name + " " + state + ".");
    return true;
}

}  // namespace gw
