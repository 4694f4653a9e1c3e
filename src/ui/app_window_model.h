// The window's model in the running program: the app model's supervisor and status texts, the
// page fields, and the page operations, the graph, car upkeep, teleport slots and hotkeys wired
// together for the window.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "app/app_model.h"
#include "app/status_notes.h"
#include "editors/car_type_editor.h"
#include "editors/demo_engine_editor.h"
#include "editors/demo_wheel_editor.h"
#include "editors/engine_editor.h"
#include "editors/on_track_editor.h"
#include "editors/random_source.h"
#include "editors/tyre_colour_tools.h"
#include "fields/field_sets.h"
#include "files/value_files.h"
#include "graph/graph.h"
#include "hotkeys/hotkey_dispatch.h"
#include "hotkeys/in_game_messages.h"
#include "hotkeys/teleport_slots.h"
#include "platform/clock.h"
#include "platform/game_window.h"
#include "platform/process_list.h"
#include "platform/prompter.h"
#include "tweaks/car_maintenance.h"
#include "tweaks/freeze_car_code.h"
#include "tweaks/patch_toggles.h"
#include "tweaks/syncing_from_game.h"
#include "tweaks/vtec.h"
#include "ui/qt_scheduler.h"
#include "ui/window_model.h"

namespace gw {

class AppWindowModel : public WindowModel {
public:
    // `windows` finds the game's window for in-game messages; none means the system's own backend.
    // `freezeCarFile` keeps the game's own bytes of the freeze-car site between runs (empty: memory only).
    AppWindowModel(std::unique_ptr<ProcessList> processes, Prompter& prompter, QuickSaveFolders folders,
                   std::unique_ptr<GameWindows> windows = nullptr, std::filesystem::path freezeCarFile = {});
    ~AppWindowModel() override;

    AppModel& app() { return app_; }
    Graph& graph() { return graph_; }
    EngineEditor& engine() { return engine_; }
    HotkeyDispatcher& hotkeys() { return hotkeys_; }
    TeleportSlots& teleport() { return teleport_; }
    StatusNotes& notes() { return notes_; }

    FieldSets& fields() override { return fields_; }
    LampField& positionLamp(std::size_t index) override { return teleport_.lamp(static_cast<int>(index) + 1); }
    StatusTexts status() const override;
    void setNoteListener(std::function<void()> listener) override { notes_.setListener(std::move(listener)); }
    void supervisorTick() override;
    void vtecTick() override;
    void pageShown(PageId page) override;
    void pageActivated(PageId page) override;
    void run(UiAction action) override;
    ChartModel& chart() override { return graph_.chart(); }
    void saveChartImage(const ChartImageWriter& writeImage) override;
    RunHistory& runs() override { return graph_.runs(); }
    void saveRun(int number) override;
    void converterKeyUp(std::string_view fieldName) override;
    std::filesystem::path dialogFolder() override;
    void setDialogFolder(const std::filesystem::path& folder) override;
    CodePage codePage() const override { return app_.memory().codePage(); }
    void setCodePage(CodePage codePage) override { app_.gameLink().setCodePage(codePage); }

private:
    void perform(UiAction action);
    void loadSection(ValueFileType type, const SectionLayout& layout);
    void saveSection(ValueFileType type, const SectionLayout& layout);
    void post(const StatusNote& note) { notes_.post(note.text, note.kind); }
    // The patch behind `box` keeps its click action; a note tells what it did in the game.
    void noteSwitches(CheckField& box, NoteSubject subject);

    std::unique_ptr<ProcessList> processes_;
    WatchedPrompter prompter_;
    AppModel app_;
    FieldSets fields_;
    SyncingFromGame syncing_;
    SeededRandom random_;
    SteadyClock clock_;
    QtScheduler scheduler_;
    std::unique_ptr<GameWindows> windows_;
    InGameMessages messages_;
    StatusNotes notes_;
    // The writes since the last tick, action or message: a failure among them belongs to the next message.
    WriteWatch sinceWork_;
    NotingMessenger noting_;
    FreezeCarCode freezeCode_;
    CarTypeEditor carTypes_;
    EngineEditor engine_;
    OnTrackEditor onTrack_;
    TyreColourTools tyreColours_;
    DemoEngineEditor demoEngines_;
    DemoWheelEditor demoWheels_;
    PatchToggles toggles_;
    CarMaintenance maintenance_;
    Vtec vtec_;
    ValueFiles files_;
    Graph graph_;
    TeleportSlots teleport_;
    HotkeyDispatcher hotkeys_;
    PageId shownPage_ = PageId::CarType;
    // The patch-state mirror of a tick switches boxes to what the game has already: no note for that.
    bool ticking_ = false;
};

}  // namespace gw
