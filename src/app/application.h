// The one application object of both programs: the app model's supervisor and status texts, the page
// fields and page models, the tweaks, the graph, car upkeep, teleport slots and hotkeys, wired together
// once. The window adds widgets, dialogs and Qt timers around it; each gearwick-cli command is a short
// function over it.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "app/app_model.h"
#include "app/game_starter.h"
#include "app/status_notes.h"
#include "app/unwritten_values.h"
#include "app/write_journal.h"
#include "app/window_model.h"
#include "editors/editor_pages.h"
#include "editors/random_source.h"
#include "fields/field_sets.h"
#include "files/value_files.h"
#include "game/live_receiver.h"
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
#include "app/window_model.h"

namespace gw {

class SetupApplier;

class Application : public WindowModel {
public:
    // `scheduler` runs the one-shot delays (Qt timers in the window, a run loop on the command line) and
    // must outlive the application. `windows` finds the game's window for in-game messages; none means
    // the system's own backend. `freezeCarFile` keeps the game's own bytes of the freeze-car site between
    // runs (empty: memory only). `launcher` starts the game command; none means the system's own.
    Application(std::unique_ptr<ProcessList> processes, Prompter& prompter, Scheduler& scheduler,
                QuickSaveFolders folders, std::unique_ptr<GameWindows> windows = nullptr,
                std::filesystem::path freezeCarFile = {}, std::unique_ptr<ProcessLauncher> launcher = nullptr);
    ~Application() override;

    AppModel& app() { return app_; }
    const AppModel& app() const { return app_; }
    Graph& graph() { return graph_; }
    // The receiver of the game's OutGauge and OutSim; its port is the UDPPort of InSim's IS_ISI.
    LiveReceiver& liveData() { return *live_; }
    // Receives the live data on `port` (the settings' [outsim] Port; another when it is taken) and
    // reads the layout of OutSim's packets from the cfg.txt in `gameFolder` (none: the usual layouts).
    void setUpLiveData(std::uint16_t port, const std::filesystem::path& gameFolder) override;
    EditorPages& pages() { return pages_; }
    EngineEditor& engine() { return pages_.engine; }
    PatchToggles& toggles() { return toggles_; }
    CarMaintenance& maintenance() { return maintenance_; }
    ValueFiles& files() { return files_; }
    InGameMessages& messages() { return messages_; }
    GameWindows& gameWindows() { return *windows_; }
    HotkeyDispatcher& hotkeys() { return hotkeys_; }
    TeleportSlots& teleport() { return teleport_; }
    StatusNotes& notes() { return notes_; }
    GameStarter& starter() { return starter_; }
    // How the game command last started ended, when it ended before its game was found (the supervisor
    // tick notices it); taking it clears it.
    std::optional<EndedProcess> takeCommandEnded() { return std::exchange(commandEnded_, std::nullopt); }
    // The bytes each user action replaced in the game, for undo.
    WriteJournal& journal() { return journal_; }
    // Puts back what the newest journal entry replaced, when the game is the same run and still holds
    // what was written; the result's text says what was undone or why not.
    // `save` keeps the journal before the bytes go back (UndoTarget::save); none keeps it in memory.
    UndoResult undoLastWrite(std::function<std::optional<std::string>(const std::deque<JournalEntry>&)> save = {});
    // The run of the attached game; nothing while none is attached.
    std::optional<GameRun> gameRun() const;
    // Whether that run of the game still runs (its process, started at that time).
    bool runAlive(const GameRun& run) const;
    // The value-file sections of the pages, in the order of a file that holds every page when all are
    // given.
    std::vector<SectionLayout> sections(const std::vector<EditorPage>& pages);
    SectionLayout section(EditorPage page);
    // The window keeps its boxes applied by every tick (the default). The command line clears it: its
    // ticks only look, and write only what a command switched on (PatchToggles::setKeepBoxesApplied).
    void setKeepBoxesApplied(bool keep) { toggles_.setKeepBoxesApplied(keep); }
    // The prompter that counts what the user was shown, so a caller can tell a refusal from silence.
    WatchedPrompter& prompter() { return prompter_; }
    // The pages holding values not yet written to the game.
    UnwrittenValues& unwritten() { return unwritten_; }

    FieldSets& fields() override { return fields_; }
    LampField& positionLamp(std::size_t index) override { return teleport_.lamp(static_cast<int>(index) + 1); }
    StatusTexts status() const override;
    void setNoteListener(std::function<void()> listener) override { notes_.setListener(std::move(listener)); }
    void supervisorTick() override;
    void vtecTick() override;
    void pageShown(PageId page) override;
    void pageActivated(PageId page) override;
    void run(UiAction action) override;
    bool holdsUnwritten(PageId page) const override;
    void setUnwrittenListener(std::function<void()> listener) override {
        unwritten_.setListener(std::move(listener));
    }
    ChartModel& chart() override { return graph_.chart(); }
    void saveChartImage(const ChartImageWriter& writeImage) override;
    RunHistory& runs() override { return graph_.runs(); }
    void saveRun(int number) override;
    void converterKeyUp(std::string_view fieldName) override;
    std::filesystem::path dialogFolder() override;
    void setDialogFolder(const std::filesystem::path& folder) override;
    CodePage codePage() const override { return app_.memory().codePage(); }
    void setCodePage(CodePage codePage) override { app_.gameLink().setCodePage(codePage); }
    void startGame(const GameCommand& command) override;
    std::uint16_t inSimPort() const override { return app_.inSim().port(); }
    void setInSimPort(std::uint16_t port) override;
    std::vector<std::filesystem::path> applyOnStartFiles() const override;
    void setApplyOnStartFiles(std::vector<std::filesystem::path> files) override;

private:
    void perform(UiAction action);
    // The page reads the game, unless it holds values not yet written: those it keeps.
    void refreshPage(EditorPage page, const std::function<void()>& read);
    // The page's Read or Write; afterwards the page shows what the game has, when it could reach it.
    void readPage(EditorPage page);
    void writePage(EditorPage page);
    // True when the page's Read and Write can reach the game now.
    bool pageReachable(EditorPage page);
    // "Write ALL": every page holding values not yet written, in one undo entry.
    void writeAll();
    // "OutSim lines in cfg.txt...": shows the change, asks, and writes it while the game does not run.
    void writeOutSimConfig();
    void loadSection(ValueFileType type, const SectionLayout& layout);
    void saveSection(ValueFileType type, const SectionLayout& layout);
    void post(const StatusNote& note) { notes_.post(note.text, note.kind); }
    // A page that was read on being shown tells of reads that gave the failure value.
    void postFailedReads(PageId page, const ReadWatch& reads);
    // The patch behind `box` keeps its click action; a note tells what it did in the game.
    void noteSwitches(CheckField& box, NoteSubject subject);

    std::unique_ptr<ProcessList> processes_;
    WatchedPrompter prompter_;
    WriteJournal journal_;
    AppModel app_;
    FieldSets fields_;
    UnwrittenValues unwritten_;
    SyncingFromGame syncing_;
    SeededRandom random_;
    SteadyClock clock_;
    Scheduler& scheduler_;
    std::unique_ptr<GameWindows> windows_;
    InGameMessages messages_;
    StatusNotes notes_;
    // The writes since the last tick, action or message: a failure among them belongs to the next message.
    WriteWatch sinceWork_;
    NotingMessenger noting_;
    FreezeCarCode freezeCode_;
    EditorPages pages_;
    PatchToggles toggles_;
    CarMaintenance maintenance_;
    Vtec vtec_;
    ValueFiles files_;
    // Before the graph, which uses it.
    std::unique_ptr<LiveReceiver> live_;
    std::uint16_t livePort_ = 0;
    // The InSim connection (by its handshake count) that switches the live streams; 0 for none.
    std::uint64_t streamConnection_ = 0;
    std::filesystem::path gameFolder_;
    Graph graph_;
    TeleportSlots teleport_;
    HotkeyDispatcher hotkeys_;
    GameStarter starter_;
    std::optional<EndedProcess> commandEnded_;
    // "Apply on start...": its reports are notes.
    std::unique_ptr<SetupApplier> startApplier_;
    PageId shownPage_ = PageId::CarType;
    // The patch-state mirror of a tick switches boxes to what the game has already: no note for that.
    bool ticking_ = false;
};

}  // namespace gw
