#include "app/app_model.h"

#include "app/status_texts.h"
#include "game/block_snapshot.h"
#include "game/car_check.h"
#include "game/lfs_text.h"
#include "game/release.h"
#include "platform/data_folder.h"

namespace gw {

AppModel::AppModel(ProcessList& processes, std::filesystem::path userMaps, std::unique_ptr<TcpConnector> connector)
    : link_(processes),
      userMaps_(std::move(userMaps)),
      connector_(connector ? std::move(connector) : makeSystemTcpConnector()),
      inSim_(*connector_, clock_) {
    loadUserMaps();
    // The game's own pointers choose the car; what they lead to is checked against this attachment's
    // map before anything goes in.
    link_.setCarCheck([this](ProcessMemory& memory, GameAddress car) { return implausibleCar(memory, map_, car); });
}

std::filesystem::path AppModel::defaultUserMapFolder() { return gw::userMapFolder(dataFolderPath(systemEnvironment())); }

void AppModel::loadUserMaps() {
    if (!userMaps_.empty()) catalog_.loadUserMaps(userMaps_);
}

std::vector<std::string> AppModel::refusedMapTexts() const {
    std::vector<std::string> texts;
    for (const auto& refusal : catalog_.refusals()) texts.push_back("Map file refused: " + refusal.message());
    return texts;
}

std::string AppModel::statusHint() const {
    std::string hint = link_.hint();
    if (const auto release = inSimRelease(); release && state_ == GameState::UnknownRelease)
        hint += (hint.empty() ? "" : "\n") + noMapText(*release);
    for (const auto& text : refusedMapTexts()) hint += (hint.empty() ? "" : "\n") + text;
    return hint;
}

void AppModel::addTickStep(TickPhase phase, std::function<void()> step) {
    steps_[static_cast<std::size_t>(phase)].push_back(std::move(step));
}

void AppModel::runSteps(TickPhase phase) {
    for (const auto& step : steps_[static_cast<std::size_t>(phase)]) step();
}

bool AppModel::isInGarage() { return gw::isInGarage(link_.memory(), map_); }

bool AppModel::isOnTrack() {
    if (discoveredThisTick_) return link_.running() && onTrackFlag(link_.memory(), map_);
    return gw::isOnTrack(link_, map_);
}

void AppModel::clearGamePanels() {
    for (const auto panel : {StatusPanel::Driver, StatusPanel::Car, StatusPanel::Track, StatusPanel::Player})
        setPanel(panel, {});
}

std::optional<insim::Framing> AppModel::expectedFraming() const {
    if (!release_) return std::nullopt;
    return release_->family06 ? insim::Framing::Bytes : insim::Framing::Quarters;
}

void AppModel::pumpInSim() { inSim_.tick(link_.running(), expectedFraming()); }

std::optional<std::string> AppModel::inSimRelease() const {
    if (!link_.running() || !inSim_.connected() || !inSim_.version() || inSim_.version()->version.empty())
        return std::nullopt;
    return inSim_.version()->version;
}

void AppModel::applyInSimStatus() {
    const auto release = inSimRelease();
    if (!release) return;
    if (state_ == GameState::UnknownRelease) {
        setPanel(StatusPanel::GameState, runningText(*release));
        sources_.release = StatusSource::InSim;
    }
    strings_ = GameStrings{};
    if (const auto& player = inSim_.localPlayer()) {
        strings_.Name = player->name;
        strings_.CarPlate = player->plate;
        strings_.CarCode = player->car;
        const std::string_view name = builtInCarName(player->car);
        strings_.Car = name.empty() ? player->car : std::string(name);
        setPanel(StatusPanel::Driver, driverText(strings_.Name, strings_.CarPlate));
        setPanel(StatusPanel::Car, carText(strings_.CarCode, strings_.Car));
    } else {
        // No player of this computer in the race: nobody to name.
        setPanel(StatusPanel::Driver, {});
        setPanel(StatusPanel::Car, {});
    }
    if (const auto& state = inSim_.state()) {
        strings_.Track = state->track;
        setPanel(StatusPanel::Track, strings_.Track);
    }
    setPanel(StatusPanel::Player, std::string(inSimPlaceText(inSim_.localPlayer(), inSim_.state())));
    sources_.player = StatusSource::InSim;
}

void AppModel::supervisorTick() {
    sources_ = StatusSources{};
    if (!link_.discover()) {
        inSim_.tick(false, std::nullopt);
        mapSelected_ = false;
        state_ = GameState::NotRunning;
        setPanel(StatusPanel::GameState, std::string(kNotRunningText));
        clearGamePanels();
        return;
    }
    // A game that was replaced between two ticks is a new attachment as much as one that follows a tick
    // without a game: its release may differ, so its map is selected afresh. The old map goes at once:
    // a button pressed before the new release is known must not write through the last game's addresses.
    if (link_.attachment() != tickedAttachment_) {
        tickedAttachment_ = link_.attachment();
        mapSelected_ = false;
        map_ = MemoryMap{};
        mapRelease_.reset();
        // Another game: its InSim is another's too.
        inSim_.end();
        release_.reset();
    }

    if (link_.memory().memory() == nullptr) {
        // Nothing of the game can be read, so the panels would only go on showing an earlier game.
        release_.reset();
        releaseCode_.clear();
        state_ = GameState::MemoryClosed;
        setPanel(StatusPanel::GameState, std::string(kMemoryClosedText));
        clearGamePanels();
        strings_ = GameStrings{};
        pumpInSim();
        applyInSimStatus();
        return;
    }

    // The steps below read many values of the car each; one snapshot serves them all. Their writes are
    // gathered and sent at the end of the tick, only where the game holds something else, so a tick
    // that finds the car as the tweaks keep it writes nothing.
    const WriteBatch batch(link_.memory());
    discoveredThisTick_ = true;
    const struct EndOfTick {
        bool& discovered;
        ~EndOfTick() { discovered = false; }
    } endOfTick{discoveredThisTick_};
    release_ = detectRelease(link_.memory(), catalog_);
    // A game no probe knows may be a release whose map the user has just added.
    if (!release_ && !userMaps_.empty()) {
        loadUserMaps();
        release_ = detectRelease(link_.memory(), catalog_);
    }
    releaseCode_ = release_ ? release_->code : std::string();
    if (!release_) {
        state_ = GameState::UnknownRelease;
        setPanel(StatusPanel::GameState, std::string(kUnknownReleaseText));
        pumpInSim();
        applyInSimStatus();
        return;
    }
    state_ = GameState::Attached;
    pumpInSim();
    sources_ = {StatusSource::Memory, StatusSource::Memory};
    runSteps(TickPhase::ReleaseRecognised);
    setPanel(StatusPanel::GameState, runningText(releaseCode_));

    if (!mapSelected_) {
        mapSelected_ = true;
        selectMemoryMap(*release_);
        runSteps(TickPhase::MapSelected);
    }

    refreshPlayer();
    runSteps(TickPhase::StatusRefreshed);

    if (isInGarage())
        setPanel(StatusPanel::Player, std::string(kInGarageText));
    else if (isOnTrack())
        setPanel(StatusPanel::Player, onTrackText(findPlayerSlot(link_.memory(), map_, strings_.CarPlate)));
    else
        setPanel(StatusPanel::Player, std::string(kIdleText));

    runSteps(TickPhase::EveryTick);
    if (!steps_[static_cast<std::size_t>(TickPhase::OnTrack)].empty() && isOnTrack()) runSteps(TickPhase::OnTrack);
}

void AppModel::selectMemoryMap(const Release& release) {
    map_ = memoryMapFor(release);
    mapRelease_ = release;
}

void AppModel::refreshPlayer() {
    strings_ = readGameStrings(link_.memory(), map_);
    place_.playerSlotOffset = playerSlotOffset(map_, findPlayerSlot(link_.memory(), map_, strings_.CarPlate));
    place_.wheelCarSlotOffset = static_cast<std::int32_t>(map_.WheelCarSlotOffset.value_or(0));

    // A text that reads empty (no track loaded, say) leaves what its panel showed.
    if (!strings_.Name.empty()) setPanel(StatusPanel::Driver, driverText(strings_.Name, strings_.CarPlate));
    if (!strings_.CarCode.empty()) setPanel(StatusPanel::Car, carText(strings_.CarCode, strings_.Car));
    if (!strings_.Track.empty()) setPanel(StatusPanel::Track, strings_.Track);
}

}  // namespace gw
