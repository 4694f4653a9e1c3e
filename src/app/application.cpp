/*
 * Connects the editor pages, their fields, the game link, the journal of writes, the live OutSim
 * receiver, the graph, the hotkeys and the game starter, and turns window actions into page reads,
 * writes and file operations that each end with a status note. The constructor registers tick
 * steps that app_ runs at game phases, and wraps the click actions of switch boxes so they record
 * and report. run() refuses Read and Write buttons while memory is closed, performs the action
 * inside a RecordedAction, and compares WriteWatch and ReadWatch counts and the prompter's message
 * and save counters from before and after to choose the note. unwritten_ marks pages holding
 * values the game does not have yet: refreshes skip those pages, and an explicit read or a
 * complete write clears the mark. ticking_ is set while ticks mirror or undo sets boxes, so those
 * clicks add no journal entry and no note.
 */
#include "app/application.h"

#include <array>
#include <cctype>
#include <optional>
#include <string>

#include "app/setup_applier.h"
#include "app/status_texts.h"
#include "editors/editor_messages.h"
#include "editors/size_converters.h"
#include "files/page_sections.h"
#include "game/release.h"
#include "files/file_error.h"
#include "game/outsim_config.h"
#include "platform/safe_file.h"
#include "graph/chart_csv.h"
#include "graph/run_files.h"
#include "tweaks/upkeep_tick.h"

namespace gw {
namespace {

// Shown unchanged in an information box by the HowToDyno action; the \r\n pairs are its line
// breaks.
constexpr std::string_view kHowToDynoText =
    "Choose Dyno preset, put car in high gear (say 4th) and disable auto gear shift (Shift+G).\r\n\r\n"
    "Enable graph reading and then floor it!\r\n\r\nHint: freeze car so you don't crash :)";

// "Save image": the picture filter first (the dialog's own type), then the other two ways to keep a chart.
constexpr std::string_view kChartImageFilter =
    "PNG images (*.png)|*.png|JPEG images (*.jpg;*.jpeg)|*.jpg;*.jpeg|Bitmaps (*.bmp)|*.bmp|CSV (*.csv)|*.csv";

// What each filter of kChartImageFilter saves, in its order; a name's own extension wins over it.
struct ChartSaveType {
    // Lowercase extensions with their leading dot; an empty entry stands for no second extension
    // and is skipped when matching.
    std::string_view extensions[2];
    std::optional<ChartImageFormat> image;  // none: the run as CSV
};
// The rows must keep the order of kChartImageFilter, because saveChartImage picks a row by the
// dialog's 1-based filter index: index 2 gives the JPEG row, index 4 the CSV row.
constexpr std::array<ChartSaveType, 4> kChartSaveTypes = {{
    {{".png", ""}, ChartImageFormat::Png},
    {{".jpg", ".jpeg"}, ChartImageFormat::Jpeg},
    {{".bmp", ""}, ChartImageFormat::Bmp},
    {{".csv", ""}, std::nullopt},
}};

// What the note after a button says, and where it learns whether the button did its work.
enum class NoteOn : std::uint8_t {
    Write,          // the game's write counts
    Read,           // the game's read counts: only a failure is told
    SaveFile,       // a value file named in the save dialog
    SavePositions,  // the positions file named in the save dialog
    QuickSave,      // the page's quick save slot
};

// One row per button that reports after it runs; actionNote finds it by action, and an action
// without a row is recorded as "Window action" and posts no note.
struct ActionNote {
    UiAction action;
    NoteOn on;
    // Holds a capitalised title for journal entries and notes, and a whole phrase used inside
    // sentences, as in kChart below.
    NoteSubject subject;
    // Why a write that found the game attached wrote nothing, for the buttons that stay silent then.
    std::string_view nothingWritten = {};
};

// Posted after LoadCarTypeDefaults whenever app_.family06() is false, since the other table leaves
// those fields as they were.
constexpr std::string_view kCarTypeDefaults07Note =
    "Factory values loaded. Gearwick has none for weight, resistance and inertia of LFS 0.7: they kept "
    "their values.";
// The nothingWritten reason of WriteEngine: posted when the engine write asked for no values while
// the game was running with a known release.
constexpr std::string_view kOnTrackOrGarage = "you must be on track or in the garage.";
// Shown in an error box when SaveOnTrackToFile runs before lValuesRead is lit by a read or a file
// load.
constexpr std::string_view kOnTrackNotReadSave =
    "The on-track values were not read, so there is nothing to save: the page holds only its defaults. "
    "Read them while on track, or load a file, then save.";
// Reason used when the game state is UnknownRelease and InSim has not reported a release either.
constexpr std::string_view kVersionUnknownReason = "the LFS version is unknown.";

// Short local names for the shared subjects, so the rows of kActionNotes stay readable.
constexpr NoteSubject kCarTypes = kCarTypesSubject;
constexpr NoteSubject kEngine = kEngineSubject;
constexpr NoteSubject kOnTrack = kOnTrackSubject;
constexpr NoteSubject kDemoEngines = kDemoEnginesSubject;
constexpr NoteSubject kDemoWheels = kDemoWheelsSubject;
// Subject of the notes posted after a chart picture or CSV is saved.
constexpr NoteSubject kChart{"Chart", "the chart"};

// actionNote returns the first row that matches, so an action listed twice takes only its first
// row; the fourth field is left empty on rows that stay silent when nothing was written.
constexpr std::array<ActionNote, 21> kActionNotes = {{
    {UiAction::ReadCarTypes, NoteOn::Read, kCarTypes},
    {UiAction::ReadEngine, NoteOn::Read, kEngine},
    {UiAction::ReadOnTrack, NoteOn::Read, kOnTrack},
    {UiAction::ReadDemoEngines, NoteOn::Read, kDemoEngines},
    {UiAction::ReadDemoWheels, NoteOn::Read, kDemoWheels},
    {UiAction::WriteCarTypes, NoteOn::Write, kCarTypes},
    {UiAction::WriteEngine, NoteOn::Write, kEngine, kOnTrackOrGarage},
    {UiAction::WriteOnTrack, NoteOn::Write, kOnTrack},
    {UiAction::WriteDemoEngines, NoteOn::Write, kDemoEngines},
    {UiAction::WriteDemoWheels, NoteOn::Write, kDemoWheels},
    {UiAction::SetMaxSteeringLock, NoteOn::Write, {"Maximum steering lock", "the maximum steering lock"},
     "you must be on track."},
    {UiAction::SaveCarTypesToFile, NoteOn::SaveFile, kCarTypes},
    {UiAction::SaveEngineToFile, NoteOn::SaveFile, kEngine},
    {UiAction::SaveOnTrackToFile, NoteOn::SaveFile, kOnTrack},
    {UiAction::SaveDemoEnginesToFile, NoteOn::SaveFile, kDemoEngines},
    {UiAction::SaveDemoWheelsToFile, NoteOn::SaveFile, kDemoWheels},
    {UiAction::SaveAll, NoteOn::SaveFile, {"All pages", "all pages"}},
    {UiAction::SavePositionsFile, NoteOn::SavePositions, {"Positions", "the positions"}},
    {UiAction::QuickSaveCarTypes, NoteOn::QuickSave, kCarTypes},
    {UiAction::QuickSaveDemoEngines, NoteOn::QuickSave, kDemoEngines},
    {UiAction::QuickSaveDemoWheels, NoteOn::QuickSave, kDemoWheels},
}};

// The boxes of the "Tweaks" group that write to the game when clicked.
struct PatchNote {
    // Pointer to a member of TweakFields, resolved against fields_.tweaks when the constructor
    // wraps each box.
    CheckField TweakFields::* box;
    NoteSubject subject;
};

// The constructor passes each of these boxes to noteSwitches, so a click on one records a journal
// entry and posts a switched note.
constexpr std::array<PatchNote, 8> kPatchNotes = {{
    {&TweakFields::cSlickmod, {"All tyres on all cars", "all tyres on all cars"}},
    {&TweakFields::cEnableABS, {"ABS on all cars", "ABS on all cars"}},
    {&TweakFields::cEnableTC, {"Traction control on all cars", "traction control on all cars"}},
    {&TweakFields::cLayoutEditorMaxObjects, {"Layout editor object limit 50.000", "the layout editor object limit"}},
    {&TweakFields::cIgnition, {"Never-off ignition", "the never-off ignition"}},
    {&TweakFields::cOverwritePit, {"Pit speed override", "the pit speed override"}},
    {&TweakFields::cDrivetrain, {"Drivetrain override", "the drivetrain override"}},
    {&TweakFields::cFreezeCar, {"Freeze car", "freeze car"}},
}};

// Linear search through the 21 rows; null means the action reports nothing after perform().
const ActionNote* actionNote(UiAction action) {
    for (const ActionNote& note : kActionNotes) {
        if (note.action == action) return &note;
    }
    return nullptr;
}

// The reason a game link gives starts in the middle of a sentence; the status bar starts one with it.
std::string asSentence(std::string text) {
    // Only an ASCII lowercase first letter is raised: "cannot open process" becomes "Cannot open
    // process"; empty text and text starting with a digit are returned unchanged.
    if (!text.empty() && text.front() >= 'a' && text.front() <= 'z') {
        text.front() = static_cast<char>(text.front() - 'a' + 'A');
    }
    return text;
}

// A page's refusal ("You must be on track.") inside a sentence: "you must be on track".
std::string asClause(std::string text) {
    // Lowers the first letter and drops one trailing period, so "You must be on track." becomes
    // "you must be on track", ready to sit inside parentheses in writeAll's list.
    if (!text.empty() && text.front() >= 'A' && text.front() <= 'Z') {
        text.front() = static_cast<char>(text.front() - 'A' + 'a');
    }
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

// Members are built in their declaration order, not the order of this list, so the direct uses
// here (app_ from *processes_, messages_ from *windows_, the pages from fields_) depend on that
// order; the lambdas only capture this and run later.
Application::Application(std::unique_ptr<ProcessList> processes, Prompter& prompter, Scheduler& scheduler,
                         QuickSaveFolders folders, std::unique_ptr<GameWindows> windows,
                         std::filesystem::path freezeCarFile, std::unique_ptr<ProcessLauncher> launcher)
    : processes_(std::move(processes)),
      prompter_(prompter),
      journal_({localTimeText,
                [this] {
                    // Gives the journal the current game run, or a default GameRun when gameRun()
                    // finds none, together with the release code of app_.
                    return std::pair<GameRun, std::string>(gameRun().value_or(GameRun{}),
                                                           std::string(app_.releaseCode()));
                }}),
      app_(*processes_),
      random_(SeededRandom::clockSeed()),
      scheduler_(scheduler),
      windows_(windows ? std::move(windows) : makeSystemGameWindows()),
      messages_(app_, *windows_, scheduler_, [this] { return app_.gameLink().pid(); }),
      notes_(clock_),
      sinceWork_(app_.memory()),
      noting_(messages_, notes_, sinceWork_),
      freezeCode_(std::move(freezeCarFile)),
      pages_(app_, fields_, prompter_, syncing_.active, random_),
      toggles_(app_, fields_.tweaks, syncing_),
      maintenance_(app_, fields_.tweaks, syncing_, noting_, prompter_, freezeCode_,
                   [this] { return app_.gameLink().attachment(); }),
      vtec_(app_, fields_.tweaks, [this] { return app_.gameLink().attachment(); }),
      files_(prompter_, folders),
      live_(LiveReceiver::open(0, clock_)),
      graph_(app_, fields_.graph, fields_.engine.seRedline, fields_.tweaks.cFreezeCar, clock_, scheduler_,
             [this](const std::string& text) { noting_.showGameMessage(text); }, live_.get()),
      teleport_(app_, noting_),
      hotkeys_(app_, noting_, maintenance_, fields_.tweaks.cFreezeTyres, teleport_),
      starter_(app_.gameLink(), folders.dataFolder.empty() ? std::filesystem::path() : folders.dataFolder / kGameLogFileName,
               std::move(launcher)) {
    // Every write the game link makes is handed to the journal, which undoLastWrite later replays
    // backwards.
    app_.gameLink().setWriteRecorder(&journal_);
    messages_.setInSim(&app_.inSim());
    // Starts with the file types of no release; the ReleaseRecognised step applies them again once
    // a release code is known.
    files_.applyReleaseFileTypes({});
    // The car type page begins with factory values; the last loop of the constructor makes these
    // the baseline, not an edit.
    pages_.carTypes.loadCarTypeDefaults();
    graph_.startUp();
    // Runs before each engine read: it mirrors the freeze-car state and copies the graph timer's
    // interval count into the read-interval field.
    pages_.engine.setBeforeReadEngine([this] {
        maintenance_.mirrorFreezeCar();
        fields_.graph.seGraphReadInterval.setValue(static_cast<int>(graph_.timer().interval().count()));
    });
    // Choosing an engine type in the list runs the engine page's own select handler.
    fields_.engine.cbEngineType.setSelectAction([this](ChoiceField&) { pages_.engine.cbEngineTypeSelect(); });

    // Each tick step runs when app_ reaches that phase of its tick.
    app_.addTickStep(TickPhase::ReleaseRecognised, [this] { files_.applyReleaseFileTypes(app_.releaseCode()); });
    // When a memory map is chosen, the controls that depend on the release are shown or hidden,
    // the patch boxes are set to what the game has, and the car types are re-read unless they hold
    // unwritten values.
    app_.addTickStep(TickPhase::MapSelected, [this] {
        const std::optional<Release> release = app_.mapRelease();
        pages_.carTypes.applyCarTypeLayout(release && release->family06);
        PatchToggles::showReleaseControls(fields_.tweaks, release);
        Vtec::showReleaseControls(fields_.tweaks, release);
        toggles_.mirrorPatchStates();
        // A preset may have checked the box before any game was there to freeze.
        maintenance_.mirrorFreezeCar();
        refreshPage(EditorPage::CarTypes, [this] { pages_.carTypes.readCarTypes(); });
    });
    app_.addTickStep(TickPhase::StatusRefreshed, [this] {
        // The graph title follows the driver and car names only while the engine page is shown.
        if (shownPage_ == PageId::Engine) graph_.setTitle(app_.strings().Name, app_.strings().Car);
    });
    app_.addTickStep(TickPhase::EveryTick, [this] {
        // What the assists change in a car (a car the player has just taken) can be undone like a click
        // of their box, which undo then sets the other way, so the next tick does not write it again.
        // Without boxes on a screen an unchecked box is no wish of the user's, and writes nothing.
        const auto keep = [this](CheckField& box, std::string_view title, void (PatchToggles::*set)(bool)) {
            // When the toggles do not keep boxes applied, only checked boxes are pushed to the
            // game.
            if (!toggles_.keepsBoxesApplied() && !box.checked()) return;
            const RecordedAction recorded(app_.memory(), std::string(title) + (box.checked() ? " kept on" : " kept off"),
                                          RecordedAction::Entry::OnlyIfChanged);
            // Records the state before the click, the opposite of checked(), so undo can set the
            // box back along with the values.
            journal_.noteBox(box.name(), !box.checked());
            (toggles_.*set)(box.checked());
        };
        // Traction control first, then ABS, as the supervisor always has.
        keep(fields_.tweaks.cEnableTC, "Traction control", &PatchToggles::setTractionControl);
        keep(fields_.tweaks.cEnableABS, "ABS", &PatchToggles::setAbs);
        // Watches the writes of freezeTick alone, to learn whether the frozen engine values
        // reached the game.
        const WriteWatch frozen(app_.memory());
        // Taken before freezeTick, so it reflects whether the freeze box was checked and the page
        // reachable when the tick began.
        const bool writes = fields_.engine.cEngineFreeze.checked() && pageReachable(EditorPage::Engine);
        pages_.engine.freezeTick();
        const WriteCounts counts = frozen.counts();
        // A freeze tick that wrote every value it asked for leaves the game holding the page's
        // values, so the engine page is no longer unwritten.
        if (writes && counts.asked > 0 && counts.failed == 0) unwritten_.clear(EditorPage::Engine);
    });
    app_.addTickStep(TickPhase::OnTrack, [this] {
        // The power tick runs only on ticks where the on-track upkeep reports true.
        if (runOnTrackUpkeep(app_, fields_.tweaks, toggles_, maintenance_)) pages_.engine.powerTick();
    });

    // Made after every member because it takes *this; each report is posted with an "Apply on
    // start:" prefix, as a failure when the report says so.
    startApplier_ = std::make_unique<SetupApplier>(*this, [this](const ApplierReport& report) {
        post({"Apply on start: " + report.text, report.failure ? NoteKind::Failed : NoteKind::Done});
    });

    // Each tweak box and the power overwrite box get the journalling and note wrapper of
    // noteSwitches.
    for (const PatchNote& patch : kPatchNotes) noteSwitches(fields_.tweaks.*patch.box, patch.subject);
    noteSwitches(fields_.engine.cOverwritePower, {"Power values overwrite", "the power values overwrite"});
    // The factory values the car types start with are no edit of the user's.
    for (const EditorPage page : kEditorPages) unwritten_.follow(page, section(page));
}

Application::~Application() = default;

// Wraps a box's existing click action; a box with no action is left alone. The wrapper records the
// change, runs the action under a WriteWatch, then posts a note only for a user click that wrote
// something and showed no message box.
void Application::noteSwitches(CheckField& box, NoteSubject subject) {
    CheckField::ClickAction action = box.clickAction();
    if (!action) return;
    box.setClickAction([this, action = std::move(action), subject](CheckField& clicked) {
        // The patch-state mirror of a tick writes what the game has already: no journal entry either.
        std::optional<RecordedAction> recorded;
        if (!ticking_) {
            recorded.emplace(app_.memory(), std::string(subject.title) + (clicked.checked() ? " switched on" : " switched off"));
            // By the time the wrapper runs the box already shows its new state, so !checked() is
            // the state to restore on undo.
            journal_.noteBox(clicked.name(), !clicked.checked());
        }
        const WriteWatch watch(app_.memory());
        // Any change of this counter after the action means a message box has already told the
        // user.
        const std::uint64_t messages = prompter_.messagesShown();
        action(clicked);
        sinceWork_.restart();
        // A box that wrote nothing (no car to write to, a refusal already told in a message box) has
        // nothing to report.
        const WriteCounts counts = watch.counts();
        // No note for ticks, for clicks that asked no write, or when a message box was shown.
        if (ticking_ || counts.asked == 0 || prompter_.messagesShown() != messages) return;
        post(switchedNote(subject, clicked.checked(), counts, watch.refusal()));
    });
}

// Builds the status bar texts: running and warning flags, the panels, the hint with hotkey
// problems added, and the current note.
StatusTexts Application::status() const {
    StatusTexts status;
    status.running = app_.running();
    const GameState state = app_.gameState();
    // Warns only when the game runs and its memory could not be opened.
    status.warning = status.running && state == GameState::MemoryClosed;
    // Fills panels from index 1; panel 0 keeps its default value here.
    for (std::size_t i = 1; i < status.panels.size(); ++i) {
        status.panels[i] = app_.panelText(static_cast<StatusPanel>(i));
    }
    status.hint = app_.statusHint();
    // The hotkey problem goes on its own line after any hint from app_.
    if (const std::string hotkeys = hotkeys_.unavailableText(); !hotkeys.empty()) {
        if (!status.hint.empty()) status.hint += '\n';
        status.hint += hotkeys;
    }
    StatusNote note = notes_.current();
    // Until the user allows it, why the game's memory stays closed is the one thing worth showing.
    if (note.text.empty() && status.running && state == GameState::MemoryClosed) {
        note = {asSentence(app_.gameLink().openFailure()), NoteKind::Failed};
    }
    status.note = std::move(note.text);
    status.noteIsFailure = note.kind == NoteKind::Failed;
    return status;
}

// Keeps the port and the game folder for writeOutSimConfig, rebinds the receiver only when its
// port differs, and reloads the OutSim options from the game folder's config.
void Application::setUpLiveData(std::uint16_t port, const std::filesystem::path& gameFolder) {
    livePort_ = port;
    gameFolder_ = gameFolder;
    if (live_->port() != port) live_->rebind(port);
    live_->setOutSimOpts(readOutSimOpts(gameFolder));
}

// Checks, in order: the folder is known, cfg.txt reads, a change is needed, the game is not
// running, the user agrees, and the user agrees again if OutSim now goes elsewhere. Only then does
// it write the file and update the receiver.
void Application::writeOutSimConfig() {
    if (gameFolder_.empty()) {
        prompter_.showMessage(MessageKind::Error,
                              "The game folder is not known. Set it in \"Game command...\" (the folder LFS.exe is "
                              "in), then try again.");
        return;
    }
    const std::filesystem::path cfgFile = gameFolder_ / kGameConfigFileName;
    // Reads cfg.txt following links and up to kGameConfigLimit bytes; a missing file gets its own
    // explanation, while other failures show read.error.
    const FileRead read = readRegularFile(cfgFile, kGameConfigLimit, Links::Follow);
    if (!read.exists || !read.error.empty()) {
        prompter_.showMessage(MessageKind::Error,
                              "Cannot read " + displayPath(cfgFile) + ": " +
                                  (read.exists ? read.error : std::string("there is no such file; the game writes it "
                                                                          "when it first quits")) + ".");
        return;
    }
    // Uses the port from setUpLiveData, or the receiver's current port when none was set (0).
    const std::uint16_t port = livePort_ != 0 ? livePort_ : live_->port();
    const OutSimConfigPlan plan = planOutSimConfig(read.bytes, port);
    // An empty plan means the file already points OutSim at this program's port, so nothing is
    // written.
    if (plan.changes.empty()) {
        prompter_.showMessage(MessageKind::Information, displayPath(cfgFile) +
                                                            " already sends OutSim with its drive data to Gearwick "
                                                            "(127.0.0.1:" + std::to_string(port) + ").");
        return;
    }
    // The game writes cfg.txt when it quits: a change made while it runs would be undone.
    if (app_.running()) {
        prompter_.showMessage(MessageKind::Warning,
                              "LFS is running. It writes cfg.txt when it quits, which would undo the change: quit "
                              "the game first, then try again.");
        return;
    }
    if (!prompter_.ask("Change these lines of " + displayPath(cfgFile) + "?\n\n" + describeChanges(plan) +
                       "\nNo other line changes; the file as it was is kept in " + std::string(kGameConfigBackupName) +
                       ". The game reads the lines when it next starts.")) {
        return;
    }
    // A second question only when the plan found OutSim going to another target.
    if (!plan.otherTarget.empty() &&
        !prompter_.ask("OutSim is sent to another program now, at " + plan.otherTarget +
                       " (a motion rig?). That program gets no more OutSim data after this change. Send OutSim "
                       "to Gearwick instead?")) {
        return;
    }
    const OutSimConfigWrite written = gw::writeOutSimConfig(cfgFile, read.bytes, plan);
    if (!written.error.empty()) {
        prompter_.showMessage(MessageKind::Error, "cfg.txt was not changed: " + written.error + ".");
        return;
    }
    // The receiver takes the new options at once, although the game applies the file on its next
    // start.
    live_->setOutSimOpts(plan.opts);
    post({"cfg.txt now sends OutSim to Gearwick; the game reads it when it next starts.", NoteKind::Done});
}

// One supervisor step: keep InSim on the receiver's UDP port, tick app_, follow connection
// changes, keep the streams, then report a game command that ended and tick the start applier.
void Application::supervisorTick() {
    // Box clicks caused during app_'s tick come from mirroring the game, so they are neither
    // journalled nor noted.
    ticking_ = true;
    // The game sends OutSim and OutGauge to the UDP port the connection's IS_ISI named: a connection
    // that named another one is made anew.
    InSimClient& inSim = app_.inSim();
    if (inSim.udpPort() != live_->port()) {
        inSim.setUdpPort(live_->port());
        // Ending the connection makes the next one send its IS_ISI with the new port.
        if (inSim.connected() || inSim.connecting()) inSim.end();
    }
    app_.supervisorTick();
    // A new connection is a game that knows nothing of what was asked on an earlier one.
    const std::uint64_t connection = inSim.connected() ? inSim.handshakes() : 0;
    if (connection != streamConnection_) {
        streamConnection_ = connection;
        // The receiver may switch streams only through a live connection; without one it gets
        // null.
        live_->setStreamSwitch(connection != 0 ? &inSim : nullptr);
    }
    // Between graph runs the streams may still come (cfg.txt sends OutSim by itself): what waits is
    // taken, so a new run starts from what is new. A request InSim could not send yet goes now.
    if (!fields_.graph.cGraphReading.checked()) live_->drain();
    live_->keepStreams();
    // Cleared before the starter and applier run, so their clicks are recorded and reported as
    // usual.
    ticking_ = false;
    sinceWork_.restart();
    const GameState state = app_.gameState();
    // A game whose memory stayed closed was still found, so its command did not end without a
    // game.
    const bool startedGameFound = state == GameState::Attached || state == GameState::MemoryClosed;
    // The ended command is kept in commandEnded_ and posted as a failure with the starter's log
    // file.
    if (const auto ended = starter_.commandEndedWithoutGame(startedGameFound)) {
        commandEnded_ = ended;
        post({commandEndedText(*ended, starter_.logFile()), NoteKind::Failed});
    }
    // The start applier ticks after app_, so it sees the game state of this tick.
    startApplier_->tick();
    sinceWork_.restart();
}

// A start without a pid shows the starter's error in a message box; a started game gets a done
// note.
void Application::startGame(const GameCommand& command) {
    const GameStart start = starter_.start(command);
    if (!start.pid) {
        prompter_.showMessage(MessageKind::Error, start.error);
        return;
    }
    post({startedText(start), NoteKind::Done});
}

// The link and the starter are given the same InSim port.
void Application::setInSimPort(std::uint16_t port) {
    app_.setInSimPort(port);
    starter_.setInSimPort(port);
}

std::vector<std::filesystem::path> Application::applyOnStartFiles() const { return startApplier_->files(); }

// The list is kept by the start applier, which the supervisor tick drives.
void Application::setApplyOnStartFiles(std::vector<std::filesystem::path> files) {
    startApplier_->setFiles(std::move(files));
}

// Ticks VTEC and then restarts sinceWork_, as the other work entry points do.
void Application::vtecTick() {
    vtec_.tick();
    sinceWork_.restart();
}

namespace {

// Maps a window page to its editor page; a value outside the switch falls back to CarTypes.
EditorPage editorPageOf(PageId page) {
    switch (page) {
        case PageId::CarType: return EditorPage::CarTypes;
        case PageId::Engine: return EditorPage::Engine;
        case PageId::OnTrack: return EditorPage::OnTrack;
        case PageId::DemoCars: return EditorPage::DemoEngines;
        case PageId::DemoWheels: return EditorPage::DemoWheels;
    }
    return EditorPage::CarTypes;
}

}  // namespace

// Posts only when readNote returns text, so a read without failures stays silent.
void Application::postFailedReads(PageId page, const ReadWatch& reads) {
    const StatusNote note = readNote(noteSubjectOf(editorPageOf(page)), reads.counts());
    if (!note.text.empty()) post(note);
}

// Lets the window ask whether a page holds values the game does not have.
bool Application::holdsUnwritten(PageId page) const {
    return unwritten_.holds(editorPageOf(page));
}

// A page is reachable when it gives no unavailable reason and the game's memory is not closed.
bool Application::pageReachable(EditorPage page) {
    return !pages_.unavailableReason(page) && app_.gameState() != GameState::MemoryClosed;
}

// A page holding unwritten values is not re-read, so automatic refreshes never overwrite the
// user's edits; the mark clears only when the page was reachable, since an unreachable read brings
// no game values.
void Application::refreshPage(EditorPage page, const std::function<void()>& read) {
    if (unwritten_.holds(page)) return;
    const bool reachable = pageReachable(page);
    read();
    if (reachable) unwritten_.clear(page);
}

// An explicit read always runs, even over unwritten values, and clears the mark when the page was
// reachable.
void Application::readPage(EditorPage page) {
    const bool reachable = pageReachable(page);
    pages_.read(page);
    if (reachable) unwritten_.clear(page);
}

// Clears the mark only for a reachable page whose write asked for at least one value and had no
// failure.
void Application::writePage(EditorPage page) {
    const bool reachable = pageReachable(page);
    const WriteWatch watch(app_.memory());
    pages_.write(page);
    // A value that did not reach the game is still the user's alone.
    const WriteCounts counts = watch.counts();
    if (reachable && counts.asked > 0 && counts.failed == 0) unwritten_.clear(page);
}

// Records the shown page, refreshes it from the game when allowed, and posts any failed reads of
// that refresh.
void Application::pageShown(PageId page) {
    shownPage_ = page;
    const ReadWatch reads(app_.memory());
    // A handle of 0 means no game process has been opened.
    const bool opened = app_.gameLink().handle() != 0;
    switch (page) {
        case PageId::CarType:
            // `tabCarTypeShow`: only once a game process has been opened.
            if (opened) refreshPage(EditorPage::CarTypes, [this] { pages_.carTypes.tabCarTypeShow(); });
            break;
        case PageId::Engine:
            // The power-overwrite box follows the game whether or not the engine values are kept.
            if (unwritten_.holds(EditorPage::Engine) && app_.running()) pages_.engine.syncPowerOverwriteBox();
            refreshPage(EditorPage::Engine, [this] { pages_.engine.tabEngineShow(); });
            break;
        case PageId::OnTrack:
            refreshPage(EditorPage::OnTrack, [this] { pages_.onTrack.tabOnTrackShow(); });
            break;
        case PageId::DemoCars:
            refreshPage(EditorPage::DemoEngines, [this] { pages_.demoEngines.tabDemoCarsShow(); });
            break;
        case PageId::DemoWheels:
            refreshPage(EditorPage::DemoWheels, [this] { pages_.demoWheels.tabDemoWheelsShow(); });
            break;
    }
    postFailedReads(page, reads);
}

// Activation does a full read of the engine or on-track page; other pages only record that they
// are shown.
void Application::pageActivated(PageId page) {
    shownPage_ = page;
    const ReadWatch reads(app_.memory());
    if (page == PageId::Engine) refreshPage(EditorPage::Engine, [this] { pages_.engine.readEngine(); });
    if (page == PageId::OnTrack) refreshPage(EditorPage::OnTrack, [this] { pages_.onTrack.sbReadOTClick(); });
    postFailedReads(page, reads);
}

// Writes every page that holds unwritten values under one RecordedAction and posts one note
// listing the pages written and the pages left with their reasons.
void Application::writeAll() {
    const std::vector<EditorPage> held = unwritten_.pagesHolding();
    constexpr NoteSubject kAllPages{"Pages", "the pages"};
    // With nothing held the note is a plain done, and the running and memory checks are skipped.
    if (held.empty()) {
        post({"No page holds values that are not written to LFS yet.", NoteKind::Done});
        return;
    }
    if (!app_.running()) {
        post(notWrittenNote(kAllPages, editor_text::kNotRunning));
        return;
    }
    if (app_.gameState() == GameState::MemoryClosed) {
        post(notWrittenNote(kAllPages, kMemoryClosedText));
        return;
    }
    std::vector<std::string> written;
    std::vector<std::string> left;
    {
        // Every page written here shares the "All pages written" title in the journal.
        const RecordedAction recorded(app_.memory(), "All pages written");
        for (const EditorPage page : held) {
            const std::string whole(noteSubjectOf(page).whole);
            // A page that gives a reason is skipped: "You must be on track." becomes "X (you must
            // be on track)" in the left list.
            if (const auto reason = pages_.unavailableReason(page)) {
                left.push_back(whole + " (" + asClause(std::string(*reason)) + ")");
                continue;
            }
            const WriteWatch watch(app_.memory());
            pages_.write(page);
            const WriteCounts counts = watch.counts();
            // Only a page that asked for values and had none fail counts as written and loses its
            // mark.
            if (counts.asked > 0 && counts.failed == 0) {
                unwritten_.clear(page);
                written.push_back(whole);
            } else if (counts.asked == 0) {
                left.push_back(whole + " (nothing could be written)");
            } else {
                // For example, 2 failures out of 10 asks gives "(2 of 10 values could not be
                // written)".
                left.push_back(whole + " (" + std::to_string(counts.failed) + " of " + std::to_string(counts.asked) +
                               " values could not be written)");
            }
        }
    }
    sinceWork_.restart();
    // Joins with commas and a final "and": {"A","B","C"} gives "A, B and C", a single item stands
    // alone, and an empty list gives "".
    const auto list = [](const std::vector<std::string>& items) {
        std::string text;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
            text += items[i];
        }
        return text;
    };
    std::string text = written.empty() ? std::string("Write ALL wrote nothing to LFS")
                                       : "Write ALL wrote " + list(written) + " to LFS";
    if (!left.empty()) text += "; not written: " + list(left);
    text += '.';
    // Any page left over makes the whole note a failure.
    post({text, left.empty() ? NoteKind::Done : NoteKind::Failed});
}

// Loads or saves a single section, passed as a one-element span.
void Application::loadSection(ValueFileType type, const SectionLayout& layout) {
    files_.loadFromFile(type, {&layout, 1});
}

void Application::saveSection(ValueFileType type, const SectionLayout& layout) {
    files_.saveToFile(type, {&layout, 1});
}

// Buttons routed through kActionNotes: memory closed stops Read and Write early; WriteAll,
// WriteOutSimConfig and undo run their own code; everything else goes through perform() and is
// reported from its watch counts.
void Application::run(UiAction action) {
    const ActionNote* note = actionNote(action);
    // Only Read and Write rows stop here, and only while the game runs with its memory closed.
    if (note != nullptr && (note->on == NoteOn::Write || note->on == NoteOn::Read) && app_.running() &&
        app_.gameState() == GameState::MemoryClosed) {
        // Every access would fail, and a page's own check would blame the player's place instead; a Read
        // would only put zeros in the page.
        post(note->on == NoteOn::Write ? notWrittenNote(note->subject, kMemoryClosedText)
                                       : notReadNote(note->subject, kMemoryClosedText));
        return;
    }
    if (action == UiAction::WriteAll) {
        writeAll();
        return;
    }
    if (action == UiAction::WriteOutSimConfig) {
        writeOutSimConfig();
        return;
    }
    if (action == UiAction::UndoLastWrite) {
        // undoLastWrite is called without a save callback, so the journal is given an empty
        // function.
        const UndoResult result = undoLastWrite();
        // An entry the game has changed since, or one that was never whole, refuses for good and
        // blocks every entry before it: the user may let it go.
        if ((result.outcome == UndoOutcome::ValueChanged || result.outcome == UndoOutcome::Incomplete) &&
            prompter_.ask(result.text + "\r\n\r\nForget this entry, so that the writes before it can be undone? "
                                        "The game keeps its present values.")) {
            // forgetNewest may return nothing, in which case no note is posted.
            if (const std::optional<std::string> forgotten = journal_.forgetNewest()) {
                post({"Forgot: " + *forgotten + ". Undo now goes on with the write before it.", NoteKind::Done});
            }
            sinceWork_.restart();
            return;
        }
        post({result.text, result.undone() ? NoteKind::Done : NoteKind::Failed});
        sinceWork_.restart();
        return;
    }
    // The watches and counters are taken right before perform(), so what follows compares only
    // this action's effects.
    const WriteWatch watch(app_.memory());
    const ReadWatch reads(app_.memory());
    const std::uint64_t messages = prompter_.messagesShown();
    const std::uint64_t saves = prompter_.savesChosen();
    {
        // A row's title names the journal entry ("Engine written"); actions without a row are
        // recorded as "Window action".
        const RecordedAction recorded(app_.memory(), note != nullptr ? std::string(note->subject.title) + " written"
                                                                     : std::string("Window action"));
        perform(action);
    }
    sinceWork_.restart();
    // A message box has told the user already; a cancelled dialog needs no answer.
    if (note == nullptr || prompter_.messagesShown() != messages) return;
    switch (note->on) {
        case NoteOn::Write: {
            const WriteCounts counts = watch.counts();
            // A write that asked for values reports its counts; one that asked none is explained
            // by the first matching cause: not running, unknown release, or the row's own reason.
            if (counts.asked > 0) {
                post(writtenNote(note->subject, counts, watch.refusal()));
            } else if (!app_.running()) {
                post(notWrittenNote(note->subject, editor_text::kNotRunning));
            } else if (app_.gameState() == GameState::UnknownRelease) {
                const std::optional<std::string> release = app_.inSimRelease();
                // When InSim reported a release, the note names it; otherwise the unknown-version
                // reason is used.
                post(notWrittenNote(note->subject, release ? "LFS " + *release + " has no memory map, which editing needs."
                                                           : std::string(kVersionUnknownReason)));
            } else if (!note->nothingWritten.empty()) {
                post(notWrittenNote(note->subject, note->nothingWritten));
            }
            break;
        }
        case NoteOn::Read: {
            // Reads report only failures; a clean read posts nothing.
            const StatusNote failed = readNote(note->subject, reads.counts());
            if (!failed.text.empty()) post(failed);
            break;
        }
        case NoteOn::SaveFile:
            // A higher savesChosen count means the user confirmed the save dialog; a cancelled
            // dialog posts nothing.
            if (prompter_.savesChosen() != saves) post(savedNote(note->subject, files_.store().path()));
            break;
        case NoteOn::SavePositions:
            if (prompter_.savesChosen() != saves) post(savedNote(note->subject, prompter_.lastSaveChoice()));
            break;
        case NoteOn::QuickSave:
            // A quick save has no dialog, so it always posts.
            post(quickSavedNote(note->subject));
            break;
    }
}

// Plain dispatch of each action to the page, file store, graph or maintenance code that does it;
// the three actions run() handles itself do nothing here.
void Application::perform(UiAction action) {
    switch (action) {
        case UiAction::ReadCarTypes:
            readPage(EditorPage::CarTypes);
            break;
        case UiAction::WriteCarTypes:
            writePage(EditorPage::CarTypes);
            break;
        case UiAction::LoadCarTypeDefaults:
            pages_.carTypes.sbLoadDefaultClick();
            // The 0.7 table has no weight, resistance or inertia: those fields keep what they hold.
            if (!app_.family06()) post({std::string(kCarTypeDefaults07Note), NoteKind::Done});
            break;
        case UiAction::LoadCarTypesFromFile:
            loadSection(ValueFileType::CarType, carTypeSection(fields_.carTypes));
            break;
        case UiAction::SaveCarTypesToFile:
            saveSection(ValueFileType::CarType, carTypeSection(fields_.carTypes));
            break;
        case UiAction::QuickLoadCarTypes:
            files_.quickLoad(QuickSlot::CarType, carTypeSection(fields_.carTypes));
            break;
        case UiAction::QuickSaveCarTypes:
            files_.quickSave(QuickSlot::CarType, carTypeSection(fields_.carTypes));
            break;
        case UiAction::LoadAll: {
            const std::vector<SectionLayout> sections = allSections(fields_);
            const LoadResult loaded = files_.loadFromFile(ValueFileType::All, sections);
            // The on-track page is marked as holding real values only when the file loaded and
            // held the on-track section.
            if (loaded && !loaded.missing(kOnTrackSection)) fields_.onTrack.lValuesRead.setLit(true);
            break;
        }
        case UiAction::SaveAll: {
            const std::vector<SectionLayout> sections = allSections(fields_);
            files_.saveToFile(ValueFileType::All, sections);
            break;
        }
        case UiAction::SetMaxSteeringLock:
            maintenance_.setMaxLockClick();
            break;
        case UiAction::LoadPositionsFile:
            teleport_.loadPositionsFile(files_, app_.strings().Track);
            break;
        case UiAction::SavePositionsFile:
            teleport_.savePositionsFile(files_, app_.strings().Track);
            break;
        case UiAction::ReadEngine:
            readPage(EditorPage::Engine);
            break;
        case UiAction::WriteEngine:
            writePage(EditorPage::Engine);
            break;
        case UiAction::LoadEngineFromFile:
            loadSection(ValueFileType::Engine, engineSection(fields_.engine));
            break;
        case UiAction::SaveEngineToFile:
            saveSection(ValueFileType::Engine, engineSection(fields_.engine));
            break;
        case UiAction::PowerOverwriteInfo:
            pages_.engine.sbPowerInfoClick();
            break;
        case UiAction::ResetGraph:
            graph_.sbResetClick();
            break;
        case UiAction::HowToDyno:
            prompter_.showMessage(MessageKind::Information, std::string(kHowToDynoText));
            break;
        case UiAction::LoadRun:
            loadRunFromFile(prompter_, files_.dialogs().folder(), graph_.runs());
            break;
        case UiAction::ClearRuns: {
            // Runs kept only in memory are gone for good once cleared.
            const std::size_t unsaved = graph_.runs().unsavedCount();
            const std::string question =
                (unsaved == 1 ? std::string("1 run is") : std::to_string(unsaved) + " runs are") +
                " not saved in a file and will be lost. Clear all runs?";
            if (unsaved > 0 && !prompter_.ask(question)) break;
            graph_.clearRuns();
            break;
        }
        case UiAction::ReadOnTrack:
            readPage(EditorPage::OnTrack);
            break;
        case UiAction::WriteOnTrack:
            writePage(EditorPage::OnTrack);
            break;
        case UiAction::LoadOnTrackFromFile: {
            const SectionLayout layout = onTrackSection(fields_.onTrack);
            // A successful load counts like a read, so the on-track values may then be saved.
            if (files_.loadFromFile(ValueFileType::OnTrack, {&layout, 1})) fields_.onTrack.lValuesRead.setLit(true);
            break;
        }
        case UiAction::SaveOnTrackToFile:
            // Until a read or a load, the page holds its defaults, not the car's values.
            if (!fields_.onTrack.lValuesRead.lit()) {
                prompter_.showMessage(MessageKind::Error, std::string(kOnTrackNotReadSave));
                break;
            }
            saveSection(ValueFileType::OnTrack, onTrackSection(fields_.onTrack));
            break;
        case UiAction::TyreColoursAllAsTopLeft:
            pages_.tyreColours.allAsTopLeft();
            break;
        case UiAction::TyreColoursCopyFront:
            pages_.tyreColours.copyFrontToRear();
            break;
        case UiAction::TyreColoursCopyRear:
            pages_.tyreColours.copyRearToFront();
            break;
        case UiAction::TyreColoursRandomize:
            pages_.tyreColours.randomize();
            break;
        case UiAction::TyreColoursDefault:
            pages_.tyreColours.loadDefaults();
            break;
        case UiAction::ReadDemoEngines:
            readPage(EditorPage::DemoEngines);
            break;
        case UiAction::WriteDemoEngines:
            writePage(EditorPage::DemoEngines);
            break;
        case UiAction::DemoEngineDefaults:
            pages_.demoEngines.sbDemoDefaultClick();
            break;
        case UiAction::LoadDemoEnginesFromFile:
            loadSection(ValueFileType::DemoEngine, demoEngineSection(fields_.demoEngine));
            break;
        case UiAction::SaveDemoEnginesToFile:
            saveSection(ValueFileType::DemoEngine, demoEngineSection(fields_.demoEngine));
            break;
        case UiAction::QuickLoadDemoEngines:
            // The quick slots pass an explicit section name to the layout, unlike the file load
            // and save above.
            files_.quickLoad(QuickSlot::DemoEngine, demoEngineSection(fields_.demoEngine, "DemoCarEngine"));
            break;
        case UiAction::QuickSaveDemoEngines:
            files_.quickSave(QuickSlot::DemoEngine, demoEngineSection(fields_.demoEngine, "DemoCarEngine"));
            break;
        case UiAction::ReadDemoWheels:
            readPage(EditorPage::DemoWheels);
            break;
        case UiAction::WriteDemoWheels:
            writePage(EditorPage::DemoWheels);
            break;
        case UiAction::DemoWheelDefaults:
            pages_.demoWheels.sbDemoWheelsDefaultClick();
            break;
        case UiAction::LoadDemoWheelsFromFile:
            loadSection(ValueFileType::DemoWheels, demoWheelsSection(fields_.demoWheels));
            break;
        case UiAction::SaveDemoWheelsToFile:
            saveSection(ValueFileType::DemoWheels, demoWheelsSection(fields_.demoWheels));
            break;
        case UiAction::QuickLoadDemoWheels:
            files_.quickLoad(QuickSlot::DemoWheels, demoWheelsSection(fields_.demoWheels, "DemoCarWheels"));
            break;
        case UiAction::QuickSaveDemoWheels:
            files_.quickSave(QuickSlot::DemoWheels, demoWheelsSection(fields_.demoWheels, "DemoCarWheels"));
            break;
        // These three are handled in run() before perform() is reached.
        case UiAction::UndoLastWrite:
        case UiAction::WriteAll:
        case UiAction::WriteOutSimConfig:
            break;
    }
}

// Asks for a file name, picks the format from its extension or else the chosen filter, then writes
// a CSV of the chart or a picture through writeImage.
void Application::saveChartImage(const ChartImageWriter& writeImage) {
    FileDialogRequest request;
    request.filter = std::string(kChartImageFilter);
    // The filter index is 1-based; 1 selects PNG, matching defaultExtension.
    request.filterIndex = 1;
    request.defaultExtension = "png";
    request.initialFolder = files_.dialogs().folder();
    const std::optional<FileDialogChoice> choice = prompter_.chooseSaveFile(request);
    if (!choice) return;
    std::string extension = choice->path.extension().string();
    // Lowercased so ".PNG" matches ".png".
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The name's extension decides the format, so "run.jpg" holds JPEG data whichever filter showed;
    // a name without one takes the filter's.
    const ChartSaveType* type = nullptr;
    for (const ChartSaveType& candidate : kChartSaveTypes) {
        for (std::string_view known : candidate.extensions) {
            // Every extension in kChartSaveTypes is distinct, so at most one row matches.
            if (!known.empty() && extension == known) type = &candidate;
        }
    }
    // The filter counts only when the name has no extension: "run" with filter 3 saves a BMP,
    // while "run.gif" matches no row and gets the error below.
    if (type == nullptr && extension.empty() && choice->filterIndex >= 1 &&
        choice->filterIndex <= static_cast<int>(kChartSaveTypes.size())) {
        type = &kChartSaveTypes[static_cast<std::size_t>(choice->filterIndex - 1)];
    }
    if (type == nullptr) {
        prompter_.showMessage(MessageKind::Error, "Could not write " + choice->path.string() + ": Gearwick saves the "
                                                  "chart as .png, .jpg or .bmp pictures, or as .csv.");
        return;
    }
    const bool csv = !type->image.has_value();
    if (csv) {
        if (const auto error = writeChartCsv(choice->path, graph_.chart(), chartCsvLayout(fields_.graph))) {
            prompter_.showMessage(MessageKind::Error,
                                  "Could not write " + error->path.string() + ": " + error->reason);
            return;
        }
        // The CSV holds the run the chart shows, which can be loaded back.
        if (const auto shown = graph_.runs().onChart()) graph_.runs().markSaved(*shown);
        post(savedNote(kChart, choice->path));
        return;
    }
    // writeImage returning false gives a generic error naming the path.
    if (!writeImage(choice->path, *type->image)) {
        prompter_.showMessage(MessageKind::Error, "Could not write " + choice->path.string() + ".");
        return;
    }
    post(savedNote(kChart, choice->path));
}

// A list as long as kEditorPages is taken as all pages and gets allSections, whatever its order;
// any other list is built page by page in the order given.
std::vector<SectionLayout> Application::sections(const std::vector<EditorPage>& pages) {
    if (pages.size() == kEditorPages.size()) return allSections(fields_);
    std::vector<SectionLayout> out;
    for (const EditorPage page : pages) out.push_back(section(page));
    return out;
}

// The run is marked saved and noted only when saveRunToFile returns a path; a cancel leaves it
// unsaved.
void Application::saveRun(int number) {
    if (const auto path = saveRunToFile(prompter_, files_.dialogs().folder(), graph_.runs(), number,
                                        fields_.graph.cSi.checked())) {
        graph_.runs().markSaved(number);
        post(savedNote({"Run", "the run"}, *path));
    }
}

// Builds the current layout of a page's fields; a value outside the switch gives an empty layout.
SectionLayout Application::section(EditorPage page) {
    switch (page) {
        case EditorPage::CarTypes: return carTypeSection(fields_.carTypes);
        case EditorPage::Engine: return engineSection(fields_.engine);
        case EditorPage::OnTrack: return onTrackSection(fields_.onTrack);
        case EditorPage::DemoEngines: return demoEngineSection(fields_.demoEngine);
        case EditorPage::DemoWheels: return demoWheelsSection(fields_.demoWheels);
    }
    return {};
}

// No run without a running game and an opened memory block.
std::optional<GameRun> Application::gameRun() const {
    const GameLink& link = app_.gameLink();
    if (!link.running() || link.memory().memory() == nullptr) return std::nullopt;
    return GameRun{link.pid(), link.startTime()};
}

// A start time of 0 on either side means it is unknown, so a process with that pid counts as the
// run; otherwise both start times must match.
bool Application::runAlive(const GameRun& run) const {
    const std::optional<ProcessEntry> process = processes_->find(run.pid);
    // A system that keeps no start times cannot tell a reused id: the process counts as that run.
    return process && (process->startTime == 0 || run.startTime == 0 || process->startTime == run.startTime);
}

// Undoes the newest journal entry against the game as it is now, and on success sets the journal's
// box back without reporting or recording that click.
UndoResult Application::undoLastWrite(std::function<std::optional<std::string>(const std::deque<JournalEntry>&)> save) {
    // A game restarted since the last tick must be seen as the new run it is.
    app_.gameLink().discover();
    const std::optional<GameRun> run = gameRun();
    // The memory pointer is null when there is no run.
    UndoTarget target{run, run ? app_.gameLink().memory().memory() : nullptr};
    target.alive = [this](const GameRun& other) { return runAlive(other); };
    target.places = patchPlacesOf(app_.map());
    target.save = std::move(save);
    UndoResult result = journal_.undo(target);
    // The box shows what the game has again. Its click writes what undo has just put back, as the
    // patch-state mirror does: no note and no journal entry for that, as for a tick.
    if (result.undone() && !result.box.empty()) {
        if (Field* field = fields_.find(result.box); field != nullptr) {
            if (auto* box = field->as<CheckField>()) {
                // The syncing scope and ticking_ make the box's click write what undo restored,
                // with no note and no new journal entry.
                const SyncingFromGameScope syncing(syncing_);
                ticking_ = true;
                box->setChecked(result.boxWasChecked);
                ticking_ = false;
            }
        }
    }
    return result;
}

// Forwards a key release in a demo wheels field to the converter code.
void Application::converterKeyUp(std::string_view fieldName) { gw::converterKeyUp(fields_.demoWheels, fieldName); }

// The folder the file dialogs start in; saveChartImage and the run dialogs use it as well.
std::filesystem::path Application::dialogFolder() { return files_.dialogs().folder(); }

void Application::setDialogFolder(const std::filesystem::path& folder) { files_.dialogs().setFolder(folder); }

}  // namespace gw
