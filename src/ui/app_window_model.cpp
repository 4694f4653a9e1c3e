/*
 * Ties the program's pages, tweaks, file handling, chart and hotkeys to one game session. The
 * constructor builds each part against the shared fields and the single syncing flag. It then
 * registers tick steps for release recognition, map selection, status refresh, every tick and
 * on-track time. The window drives the model through supervisorTick, vtecTick, pageShown,
 * pageActivated and run. run sends each UiAction to the part that owns it. Several members are
 * built from others, such as app_ from processes_ and messages_ from windows_ and scheduler_, so
 * those must already be initialised when they are constructed.
 */
#include "ui/app_window_model.h"

#include <cctype>
#include <string>

#include "editors/size_converters.h"
#include "files/page_sections.h"
#include "game/release.h"
#include "graph/chart_csv.h"
#include "tweaks/upkeep_tick.h"

namespace gw {
namespace {

// Shown as is by the HowToDyno action; the line breaks are \r\n pairs.
constexpr std::string_view kHowToDynoText =
    "Choose Dyno preset, put car in high gear (say 4th) and disable auto gear shift (Shift+G).\r\n\r\n"
    "Enable graph reading and then floor it!\r\n\r\nHint: freeze car so you don't crash :)";

// "Save image": the picture filter first (the dialog's own type), then the other two ways to keep a chart.
constexpr std::string_view kChartImageFilter = "Bitmaps (*.bmp)|*.bmp|PNG images (*.png)|*.png|CSV (*.csv)|*.csv";

}  // namespace

// A null windows falls back to the system game windows. The lambdas that read app_.gameLink()
// capture this and run later, so they see the link as it is at call time, not at construction.
AppWindowModel::AppWindowModel(std::unique_ptr<ProcessList> processes, Prompter& prompter, QuickSaveFolders folders,
                               std::unique_ptr<GameWindows> windows, std::filesystem::path freezeCarFile)
    : processes_(std::move(processes)),
      prompter_(prompter),
      app_(*processes_),
      random_(SeededRandom::clockSeed()),
      windows_(windows ? std::move(windows) : makeSystemGameWindows()),
      messages_(app_, *windows_, scheduler_, [this] { return app_.gameLink().pid(); }),
      freezeCode_(std::move(freezeCarFile)),
      carTypes_(app_, fields_.carTypes),
      engine_(app_, fields_.engine, prompter, syncing_.active),
      onTrack_(app_, fields_.onTrack, prompter),
      tyreColours_(fields_.onTrack, prompter, random_),
      demoEngines_(app_, fields_.demoEngine, prompter),
      demoWheels_(app_, fields_.demoWheels, prompter),
      toggles_(app_, fields_.tweaks, syncing_),
      maintenance_(app_, fields_.tweaks, syncing_, messages_, prompter, freezeCode_,
                   [this] { return app_.gameLink().attachment(); }),
      vtec_(app_, fields_.tweaks, [this] { return app_.gameLink().attachment(); }),
      files_(prompter, std::move(folders)),
      graph_(app_, fields_.graph, fields_.engine.seRedline, fields_.tweaks.cFreezeCar, clock_, scheduler_,
             [this](const std::string& text) { messages_.showGameMessage(text); }),
      teleport_(app_, messages_),
      hotkeys_(app_, messages_, maintenance_, fields_.tweaks.cFreezeTyres, teleport_) {
    // An empty release sets the file types before any game is recognised; the ReleaseRecognised
    // step applies them again with the real release code.
    files_.applyReleaseFileTypes({});
    carTypes_.loadCarTypeDefaults();
    graph_.startUp();
    // Before the engine page reads, the freeze-car box is mirrored and the graph interval field is
    // set from the graph timer's current interval count.
    engine_.setBeforeReadEngine([this] {
        maintenance_.mirrorFreezeCar();
        fields_.graph.seGraphReadInterval.setValue(static_cast<int>(graph_.timer().interval().count()));
    });
    // Picking an engine type runs the engine part's select handler.
    fields_.engine.cbEngineType.setSelectAction([this](ChoiceField&) { engine_.cbEngineTypeSelect(); });

    app_.addTickStep(TickPhase::ReleaseRecognised, [this] { files_.applyReleaseFileTypes(app_.releaseCode()); });
    // On a new map the car-type layout is set first, then the release-dependent controls, then the
    // patch mirror reads the game, and only then are the car types read. An unknown release gets
    // the non-0.6 layout.
    app_.addTickStep(TickPhase::MapSelected, [this] {
        const std::optional<Release> release = app_.mapRelease();
        carTypes_.applyCarTypeLayout(release && isFamily06(*release));
        PatchToggles::showReleaseControls(fields_.tweaks, release);
        Vtec::showReleaseControls(fields_.tweaks, release);
        toggles_.mirrorPatchStates();
        carTypes_.readCarTypes();
    });
    app_.addTickStep(TickPhase::StatusRefreshed, [this] {
        // The chart title follows the status only while the Engine page is the one shown.
        if (shownPage_ == PageId::Engine) graph_.setTitle(app_.strings().Name, app_.strings().Car);
    });
    app_.addTickStep(TickPhase::EveryTick, [this] {
        // The assists run on every tick, on track or not, before the engine freeze step.
        toggles_.applyAssists();
        engine_.freezeTick();
    });
    app_.addTickStep(TickPhase::OnTrack, [this] {
        // Engine power is written only when the upkeep actually ran, that is while on track.
        if (runOnTrackUpkeep(app_, fields_.tweaks, toggles_, maintenance_)) engine_.powerTick();
    });
}

AppWindowModel::~AppWindowModel() = default;

StatusTexts AppWindowModel::status() const {
    StatusTexts status;
    status.running = app_.running();
    // Panel 0 keeps its default text; panels from index 1 up are filled from the session.
    for (std::size_t i = 1; i < status.panels.size(); ++i) {
        status.panels[i] = app_.panelText(static_cast<StatusPanel>(i));
    }
    status.hint = app_.statusHint();
    // Hotkey trouble is added after any status hint on its own line; with an empty hint it stands
    // alone.
    if (const std::string hotkeys = hotkeys_.unavailableText(); !hotkeys.empty()) {
        if (!status.hint.empty()) status.hint += '\n';
        status.hint += hotkeys;
    }
    return status;
}

void AppWindowModel::supervisorTick() { app_.supervisorTick(); }

void AppWindowModel::vtecTick() { vtec_.tick(); }

void AppWindowModel::pageShown(PageId page) {
    shownPage_ = page;
    // A handle of 0 means no game process has been opened yet.
    const bool opened = app_.gameLink().handle() != 0;
    switch (page) {
        case PageId::CarType:
            // `tabCarTypeShow`: only once a game process has been opened.
            if (opened) carTypes_.tabCarTypeShow();
            break;
        case PageId::Engine:
            engine_.tabEngineShow();
            break;
        case PageId::OnTrack:
            onTrack_.tabOnTrackShow();
            break;
        case PageId::DemoCars:
            demoEngines_.tabDemoCarsShow();
            break;
        case PageId::DemoWheels:
            demoWheels_.tabDemoWheelsShow();
            break;
    }
}

void AppWindowModel::pageActivated(PageId page) {
    // Unlike showing a page, activating it reads the game: the Engine page re-reads the engine and
    // the On-track page runs its read click. Other pages only update shownPage_.
    shownPage_ = page;
    if (page == PageId::Engine) engine_.readEngine();
    if (page == PageId::OnTrack) onTrack_.sbReadOTClick();
}

void AppWindowModel::loadSection(ValueFileType type, const SectionLayout& layout) {
    // The braces pass a pointer and a count, a one-element sequence over the caller's layout.
    files_.loadFromFile(type, {&layout, 1});
}

void AppWindowModel::saveSection(ValueFileType type, const SectionLayout& layout) {
    files_.saveToFile(type, {&layout, 1});
}

// Each action maps to one part's handler. File actions build their section layout from the fields
// as they are at the moment of the click.
void AppWindowModel::run(UiAction action) {
    switch (action) {
        case UiAction::ReadCarTypes:
            carTypes_.sbReadCTClick();
            break;
        case UiAction::WriteCarTypes:
            carTypes_.sbWriteCTClick();
            break;
        case UiAction::LoadCarTypeDefaults:
            carTypes_.sbLoadDefaultClick();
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
            // The local vector keeps all section layouts alive for the length of the load call.
            const std::vector<SectionLayout> sections = allSections(fields_);
            files_.loadFromFile(ValueFileType::All, sections);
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
            // Position files are keyed to the current track name from the game strings.
            teleport_.loadPositionsFile(files_, app_.strings().Track);
            break;
        case UiAction::SavePositionsFile:
            teleport_.savePositionsFile(files_, app_.strings().Track);
            break;
        case UiAction::ReadEngine:
            engine_.sbReadEngineClick();
            break;
        case UiAction::WriteEngine:
            engine_.sbWriteEngineClick();
            break;
        case UiAction::LoadEngineFromFile:
            loadSection(ValueFileType::Engine, engineSection(fields_.engine));
            break;
        case UiAction::SaveEngineToFile:
            saveSection(ValueFileType::Engine, engineSection(fields_.engine));
            break;
        case UiAction::PowerOverwriteInfo:
            engine_.sbPowerInfoClick();
            break;
        case UiAction::ResetGraph:
            graph_.sbResetClick();
            break;
        case UiAction::HowToDyno:
            prompter_.showMessage(MessageKind::Information, std::string(kHowToDynoText));
            break;
        case UiAction::ReadOnTrack:
            onTrack_.sbReadOTClick();
            break;
        case UiAction::WriteOnTrack:
            onTrack_.sbWriteOTClick();
            break;
        case UiAction::LoadOnTrackFromFile:
            loadSection(ValueFileType::OnTrack, onTrackSection(fields_.onTrack));
            break;
        case UiAction::SaveOnTrackToFile:
            saveSection(ValueFileType::OnTrack, onTrackSection(fields_.onTrack));
            break;
        case UiAction::TyreColoursAllAsTopLeft:
            tyreColours_.allAsTopLeft();
            break;
        case UiAction::TyreColoursCopyFront:
            tyreColours_.copyFrontToRear();
            break;
        case UiAction::TyreColoursCopyRear:
            tyreColours_.copyRearToFront();
            break;
        case UiAction::TyreColoursRandomize:
            tyreColours_.randomize();
            break;
        case UiAction::TyreColoursDefault:
            tyreColours_.loadDefaults();
            break;
        case UiAction::ReadDemoEngines:
            demoEngines_.sbDemoReadClick();
            break;
        case UiAction::WriteDemoEngines:
            demoEngines_.sbDemoWriteClick();
            break;
        case UiAction::DemoEngineDefaults:
            demoEngines_.sbDemoDefaultClick();
            break;
        case UiAction::LoadDemoEnginesFromFile:
            loadSection(ValueFileType::DemoEngine, demoEngineSection(fields_.demoEngine));
            break;
        case UiAction::SaveDemoEnginesToFile:
            saveSection(ValueFileType::DemoEngine, demoEngineSection(fields_.demoEngine));
            break;
        case UiAction::QuickLoadDemoEngines:
            // The quick slots for demo engines pass the "DemoCarEngine" section name, while the
            // file load and save actions pass none.
            files_.quickLoad(QuickSlot::DemoEngine, demoEngineSection(fields_.demoEngine, "DemoCarEngine"));
            break;
        case UiAction::QuickSaveDemoEngines:
            files_.quickSave(QuickSlot::DemoEngine, demoEngineSection(fields_.demoEngine, "DemoCarEngine"));
            break;
        case UiAction::ReadDemoWheels:
            demoWheels_.sbDemoWheelsReadClick();
            break;
        case UiAction::WriteDemoWheels:
            demoWheels_.sbDemoWheelsWriteClick();
            break;
        case UiAction::DemoWheelDefaults:
            demoWheels_.sbDemoWheelsDefaultClick();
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
    }
}

// Asks for a path with BMP preselected. CSV is written here; BMP and PNG are handed to writeImage.
// A cancelled dialog does nothing.
void AppWindowModel::saveChartImage(const ChartImageWriter& writeImage) {
    FileDialogRequest request;
    request.filter = std::string(kChartImageFilter);
    request.filterIndex = 1;
    request.defaultExtension = "bmp";
    request.initialFolder = files_.dialogs().folder();
    const std::optional<FileDialogChoice> choice = prompter_.chooseSaveFile(request);
    if (!choice) return;
    std::string extension = choice->path.extension().string();
    // Lower-casing makes ".PNG" match ".png"; the unsigned char cast keeps std::tolower defined
    // for bytes above 127.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The typed extension wins over the selected filter, so "run.png" is a PNG whichever filter showed.
    const bool csv = extension == ".csv" || (extension.empty() && choice->filterIndex == 3);
    // With no extension, filter 2 gives PNG. Anything else, such as ".jpg" or no extension with
    // filter 1, falls through to BMP.
    const bool png = extension == ".png" || (extension.empty() && choice->filterIndex == 2);
    if (csv) {
        // A CSV error names the failing path and its reason; the image branch is skipped either
        // way.
        if (const auto error = writeChartCsv(choice->path, graph_.chart(), chartCsvLayout(fields_.graph))) {
            prompter_.showMessage(MessageKind::Error,
                                  "Could not write " + error->path.string() + ": " + error->reason);
        }
        return;
    }
    const ChartImageFormat format = png ? ChartImageFormat::Png : ChartImageFormat::Bmp;
    // A false return from writeImage is reported with the chosen path.
    if (!writeImage(choice->path, format)) {
        prompter_.showMessage(MessageKind::Error, "Could not write " + choice->path.string() + ".");
    }
}

// Passes a key release in the named field to the demo wheels size converters.
void AppWindowModel::converterKeyUp(std::string_view fieldName) { gw::converterKeyUp(fields_.demoWheels, fieldName); }

// This is the same folder saveChartImage uses as its dialog's starting folder.
std::filesystem::path AppWindowModel::dialogFolder() { return files_.dialogs().folder(); }

void AppWindowModel::setDialogFolder(const std::filesystem::path& folder) { files_.dialogs().setFolder(folder); }

}  // namespace gw
