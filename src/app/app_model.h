// The application model without a window: it owns the game link, the memory map of the attachment, the
// player context and the status texts, and runs the supervisor tick. The desktop program shows its state
// and calls the tick every 500 ms; the CLI runs the same tick. Pages and tweaks take part in the tick
// through the phases below, so each adds its steps without the tick knowing them.
#pragma once

#include "game/game_link.h"
#include "game/game_session.h"
#include "game/insim_client.h"
#include "game/memory_map.h"
#include "game/player_context.h"
#include "game/release.h"
#include "platform/clock.h"
#include "platform/process_list.h"
#include "platform/tcp_socket.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gw {

inline constexpr std::chrono::milliseconds kSupervisorInterval{500};

// Where a step joins the supervisor tick. Steps of one phase run in the order they were added.
enum class TickPhase : std::uint8_t {
    // Every tick with a recognised release, before the status texts (the value-file types).
    ReleaseRecognised,
    // Once per attachment, right after the memory map was selected (patch-state mirror, then car types).
    MapSelected,
    // After the status texts of the driver, car and track (the chart title).
    StatusRefreshed,
    // After the player's panel, every tick with a recognised release (traction control and ABS, engine
    // freeze).
    EveryTick,
    // Last, when the player is on track (maintenance, pit limiter, steering lock, power values).
    OnTrack,
};

// Status bar panels 1 to 5; panel 0 is the running lamp (`running()`).
enum class StatusPanel : std::size_t { GameState = 1, Driver = 2, Car = 3, Track = 4, Player = 5 };

// What the last supervisor tick found. Only `Attached` lets the program work with the game; the two in
// between have found it but can do nothing with it.
enum class GameState : std::uint8_t { NotRunning, MemoryClosed, UnknownRelease, Attached };

// Where a status text came from: the game's memory through its map, or the game's InSim connection.
enum class StatusSource : std::uint8_t { None, Memory, InSim };

struct StatusSources {
    StatusSource release = StatusSource::None;  // the game-state panel's release
    StatusSource player = StatusSource::None;   // name, plate, car, track and the player's place
};

class AppModel : public GameSession {
public:
    // Reads the user's map files of `userMaps` at once and again whenever a game shows no known probe; an
    // empty path reads none.
    // `connector` makes the InSim connection; none means the system's sockets. InSim stays off until
    // setInSimPort gives a port.
    explicit AppModel(ProcessList& processes, std::filesystem::path userMaps = defaultUserMapFolder(),
                      std::unique_ptr<TcpConnector> connector = nullptr);

    // The maps folder of the user's data folder.
    static std::filesystem::path defaultUserMapFolder();

    // One supervisor tick: discover, detect the release, select the map on the first tick of an
    // attachment, refresh the texts and the player's slot, then the steps of the later phases.
    void supervisorTick();

    void addTickStep(TickPhase phase, std::function<void()> step);

    // GameSession
    bool running() const override { return link_.running(); }
    const GameMemory& memory() const override { return link_.memory(); }
    const MemoryMap& map() const override { return map_; }
    const PlayerPlace& place() const override { return place_; }
    std::string_view releaseCode() const override { return releaseCode_; }
    bool family06() const override { return release_ && release_->family06; }
    std::optional<Release> mapRelease() const override { return mapRelease_; }
    bool isInGarage() override;
    bool isOnTrack() override;

    GameLink& gameLink() { return link_; }
    const GameLink& gameLink() const { return link_; }
    // The releases this model recognises.
    const ReleaseCatalog& catalog() const { return catalog_; }
    // The release the last detection found; empty when none (or before the first).
    std::optional<Release> release() const { return release_; }
    bool mapSelected() const { return mapSelected_; }
    GameState gameState() const { return state_; }
    const GameStrings& strings() const { return strings_; }
    const std::string& panelText(StatusPanel panel) const { return panels_[static_cast<std::size_t>(panel)]; }
    // The status bar's tool tip: process id and handle, and why the game's memory is closed if it is.
    // Below them, one line for each map file that was refused.
    std::string statusHint() const;
    // "Map file refused: FILE:LINE: KEY: why", one per refused file.
    std::vector<std::string> refusedMapTexts() const;
    const std::filesystem::path& userMapFolder() const { return userMaps_; }

    // The game's InSim connection: the release's version text and the player on any release, and local
    // messages. Each supervisor tick drives it; pumpInSim drives it between ticks (a command that waits
    // for the connection).
    InSimClient& inSim() { return inSim_; }
    const InSimClient& inSim() const { return inSim_; }
    // [insim] Port: 0 never connects.
    void setInSimPort(std::uint16_t port) { inSim_.setPort(port); }
    void pumpInSim();
    // The game's version text from InSim ("0.8C") while connected to a running game; nothing otherwise.
    std::optional<std::string> inSimRelease() const;
    // Where the status texts of the last tick came from.
    const StatusSources& sources() const { return sources_; }

private:
    void setPanel(StatusPanel panel, std::string text) { panels_[static_cast<std::size_t>(panel)] = std::move(text); }
    void clearGamePanels();
    void selectMemoryMap(const Release& release);
    void refreshPlayer();
    void loadUserMaps();
    void runSteps(TickPhase phase);
    // The release's framing as memory recognised it; nothing when memory knows no release.
    std::optional<insim::Framing> expectedFraming() const;
    // On a game memory cannot give the texts of: the texts InSim has.
    void applyInSimStatus();

    GameLink link_;
    ReleaseCatalog catalog_ = builtInReleases();
    std::filesystem::path userMaps_;
    MemoryMap map_;
    std::optional<Release> mapRelease_;
    std::optional<Release> release_;
    std::string releaseCode_;
    bool mapSelected_ = false;
    GameState state_ = GameState::NotRunning;
    std::uint64_t tickedAttachment_ = 0;
    GameStrings strings_;
    PlayerPlace place_;
    std::array<std::string, 6> panels_;
    std::array<std::vector<std::function<void()>>, 5> steps_;
    // True while a tick runs after its own discovery found the game: its steps ask where the player is
    // without probing the process again (a game that ends meanwhile is seen by the next tick).
    bool discoveredThisTick_ = false;
    std::unique_ptr<TcpConnector> connector_;
    SteadyClock clock_;
    InSimClient inSim_;
    StatusSources sources_;
};

}  // namespace gw
