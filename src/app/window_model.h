// What the main window needs of the application behind it: the fields it shows, the texts of the
// status bar, the ticks its timers drive and the one operation behind each button. The window
// holds no game logic; the app model (or a test double) supplies all of it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "graph/chart_model.h"
#include "graph/run_history.h"

#include "app/game_settings.h"
#include "fields/field_sets.h"
#include "fields/lamp_field.h"
#include "files/positions_file.h"
#include "game/ansi_text.h"

namespace gw {

// The pages of `JvPageControl`, in tab order.
enum class PageId { CarType, Engine, OnTrack, DemoCars, DemoWheels };

// One button, one operation. The names are the operations, not the buttons.
enum class UiAction {
    ReadCarTypes,          // sbReadCT
    WriteCarTypes,         // sbWriteCT
    LoadCarTypeDefaults,   // sbLoadDefault
    LoadCarTypesFromFile,  // sbLoadCT
    SaveCarTypesToFile,    // sbSaveCT
    QuickLoadCarTypes,     // sbQuickLoadCT
    QuickSaveCarTypes,     // sbQuickSaveCT
    LoadAll,               // sbLoadAll
    SaveAll,               // sbSaveAll
    SetMaxSteeringLock,    // sbSetMaxLock
    LoadPositionsFile,     // sbTeleportLoad
    SavePositionsFile,     // sbTeleportSave
    ReadEngine,            // sbReadEngine
    WriteEngine,           // sbWriteEngine
    LoadEngineFromFile,    // sbLoadEngine
    SaveEngineToFile,      // sbSaveEngine
    PowerOverwriteInfo,    // sbPowerInfo
    ResetGraph,            // sbReset
    HowToDyno,             // sbHowToDyno
    LoadRun,               // sbLoadRun
    ClearRuns,             // sbClearRuns
    ReadOnTrack,           // sbReadOT
    WriteOnTrack,          // sbWriteOT
    LoadOnTrackFromFile,   // sbLoadOnTrack
    SaveOnTrackToFile,     // sbSaveOnTrack
    TyreColoursAllAsTopLeft,  // sbColorAll
    TyreColoursCopyFront,     // sbColorCopyFront
    TyreColoursCopyRear,      // sbColorCopyRear
    TyreColoursRandomize,     // sbColorRandomize
    TyreColoursDefault,       // sbColorDefault
    ReadDemoEngines,          // sbDemoRead
    WriteDemoEngines,         // sbDemoWrite
    DemoEngineDefaults,       // sbDemoDefault
    LoadDemoEnginesFromFile,  // sbDemoLoad
    SaveDemoEnginesToFile,    // sbDemoSave
    QuickLoadDemoEngines,     // sbDemoQuickload
    QuickSaveDemoEngines,     // sbDemoQuicksave
    ReadDemoWheels,           // sbDemoWheelsRead
    WriteDemoWheels,          // sbDemoWheelsWrite
    DemoWheelDefaults,        // sbDemoWheelsDefault
    LoadDemoWheelsFromFile,   // sbDemoWheelsLoad
    SaveDemoWheelsToFile,     // sbDemoWheelsSave
    QuickLoadDemoWheels,      // sbDemoWheelsQuickload
    QuickSaveDemoWheels,      // sbDemoWheelsQuicksave
    UndoLastWrite,            // "Undo last write" (Ctrl+Z)
    WriteAll,                 // sbWriteAll
    WriteOutSimConfig,        // sbOutSimConfig: the OutSim lines of the game's cfg.txt
};

// The picture formats "Save image" offers besides the chart's CSV.
enum class ChartImageFormat { Bmp, Png, Jpeg };

// Draws the chart as shown into a picture file; false when the file could not be written.
using ChartImageWriter = std::function<bool(const std::filesystem::path&, ChartImageFormat)>;

// Panel 0 is the lamp; panels 1 to 5 carry text.
struct StatusTexts {
    // The lamp is lit while the game runs: yellow when the game was found but its memory cannot be
    // opened, green otherwise (an unknown release is still a running game).
    bool running = false;
    bool warning = false;
    std::array<std::string, 6> panels{};
    // The status bar's hint: "pID: ..., ProcHnd: ...", and on a line of its own the hotkeys not available.
    std::string hint;
    // Shown over panels 2 to 5 while not empty: what the last action did, or why the game cannot be used.
    std::string note;
    bool noteIsFailure = false;
};

class WindowModel {
public:
    virtual ~WindowModel() = default;

    virtual FieldSets& fields() = 0;
    // Lamp of position slot 1 to 9 (`JvLED1` ... `JvLED9`), index 0 to 8.
    virtual LampField& positionLamp(std::size_t index) = 0;

    virtual StatusTexts status() const = 0;
    // `listener` is told whenever a new note is there to show; nothing to tell by default.
    virtual void setNoteListener(std::function<void()> /*listener*/) {}

    // `tTimer`, every 500 ms.
    virtual void supervisorTick() = 0;
    // `tVTEC`, every 10 ms while `cVTEC` is checked.
    virtual void vtecTick() = 0;

    // The page's own show handler (`tabCarTypeShow` reads the car types when a game was opened).
    virtual void pageShown(PageId page) = 0;
    // `FormActivate` and `JvPageControlChange`: the engine and on-track pages refresh themselves.
    virtual void pageActivated(PageId page) = 0;

    virtual void run(UiAction action) = 0;

    // The page holds values loaded or typed and not yet written to the game (its tab is marked).
    virtual bool holdsUnwritten(PageId /*page*/) const { return false; }
    // `listener` is told whenever a page starts or stops holding such values.
    virtual void setUnwrittenListener(std::function<void()> /*listener*/) {}

    // The engine page's chart, which the window draws and follows point by point.
    virtual ChartModel& chart() = 0;
    // "Save image": the save dialog, then the CSV written by the model or the picture by `writeImage`.
    virtual void saveChartImage(const ChartImageWriter& writeImage) = 0;
    // The runs kept beside the chart.
    virtual RunHistory& runs() = 0;
    // "Save run...": the save dialog, then run `number` written as CSV.
    virtual void saveRun(int /*number*/) {}
    // A key was released in a field of the demo wheels page (the size converters follow).
    virtual void converterKeyUp(std::string_view fieldName) = 0;

    // The folder the value-file dialogs open in; kept in the settings file between runs.
    virtual std::filesystem::path dialogFolder() = 0;
    virtual void setDialogFolder(const std::filesystem::path& folder) = 0;

    // The code page of every text read from or written into the game; kept in the settings file.
    virtual CodePage codePage() const = 0;
    virtual void setCodePage(CodePage codePage) = 0;

    // "Start LFS": runs the game command; a note says it started, a message box why it could not.
    virtual void startGame(const GameCommand& command) = 0;
    // The game's InSim port ([insim] Port, 0 for never): the connection, and the /insim argument of
    // "Start LFS". None by default.
    virtual std::uint16_t inSimPort() const { return 0; }
    virtual void setInSimPort(std::uint16_t /*port*/) {}
    // The value files written into the game whenever the window attaches to it ("Apply on start...");
    // kept in the settings file. None by default.
    virtual std::vector<std::filesystem::path> applyOnStartFiles() const { return {}; }
    virtual void setApplyOnStartFiles(std::vector<std::filesystem::path> /*files*/) {}
    // The UDP port of the game's live data ([outsim] Port) and the game folder whose cfg.txt
    // "OutSim lines in cfg.txt..." changes; kept in the settings file.
    virtual void setUpLiveData(std::uint16_t /*port*/, const std::filesystem::path& /*gameFolder*/) {}
};

}  // namespace gw
