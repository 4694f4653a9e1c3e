/*
 * Repairs, tyre snapshots and the freeze-car code patch act on the player's car through the
 * session's memory map and memory. Tyre freezing is a cycle. snapshotTyres reads every wheel's
 * temperatures and wear into snapshot_ and tags it with the game instance. restoreTyres writes
 * them back only while that same instance is attached. Freezing learns, and where it can keeps
 * through FreezeCarCode, the bytes at the three sites before replacing them with no-ops;
 * unfreezing writes back only bytes learned from this process or kept for the same release and
 * build. The constructor's click actions route the two boxes to these methods and keep cFreezeCar
 * in step with the game.
 */
#include "tweaks/car_maintenance.h"

#include "game/block_snapshot.h"
#include "game/image_fingerprint.h"
#include "game/release.h"

#include <string>
#include <vector>

namespace gw {
namespace {

// repairStrutBars zeroes both of these offsets on each wheel.
constexpr std::array<std::int32_t, 2> kStrutDamageFields = {wheel::UpperStrutDamageOffset,
                                                            wheel::LowerStrutDamageOffset};

// The freeze-car sites in the order they are written.
std::array<GameLocation, 3> freezeSites(const MemoryMap& map) {
    // The same order is used for the no-op patch, for reading the game's code and for writing it
    // back, so index i of a FreezeSiteBytes always belongs to site i.
    return {absoluteEntry(map.FreezeCarSite1), absoluteEntry(map.FreezeCarSite2), absoluteEntry(map.FreezeCarSite3)};
}

// The 32-bit value the freeze zeroes: at the base itself, or behind the pointer stored there.
GameLocation freezeZeroTarget(const MemoryMap& map) {
    // With no base the location is invalid and setCarFrozen zeroes nothing. With no offset the
    // base itself is the target. Otherwise base and offset are handed on together as one location.
    if (!map.FreezeCarZeroBase) return GameLocation::invalid();
    if (!map.FreezeCarZeroOffset) return GameLocation::absolute(*map.FreezeCarZeroBase);
    return {*map.FreezeCarZeroBase, static_cast<std::int32_t>(*map.FreezeCarZeroOffset)};
}

// Used only when unfreezing finds no trusted code while site 1 still shows the patch. The refusal,
// when present, tells why a kept line for this release and build was not taken.
std::string unknownCodeText(std::optional<Release> release, const std::optional<std::string>& refusal) {
    const std::string game = release ? "this LFS " + release->probeText : "this game";
    return "The car stays frozen: the game's own code at the \"Freeze car!\" sites of " + game +
           " is not known yet, and Gearwick writes nothing else there. Restart LFS to unfreeze the car." +
           (refusal ? " The kept code was not taken: " + *refusal : std::string());
}

// Shown as a warning when freezing goes ahead without the code kept. refusedFreezeText is the
// error used instead when setFreezeNeedsKeptCode made keeping it a condition.
std::string notKeptText(const std::string& reason) {
    return "Gearwick could not keep the game's own code for \"Freeze car!\" (" + reason +
           "), so a later start of Gearwick cannot unfreeze the car: only a restart of LFS will.";
}

std::string refusedFreezeText(const std::string& reason) {
    return "The car was not frozen: Gearwick could not keep the game's own code for \"Freeze car!\" (" + reason +
           "), so no later call could unfreeze the car.";
}

}  // namespace

CarMaintenance::CarMaintenance(GameSession& session, TweakFields& fields, SyncingFromGame& syncing,
                               GameMessenger& messages, Prompter& prompter, FreezeCarCode& freezeCode,
                               AttachmentIdSource attachmentId)
    : session_(session),
      fields_(fields),
      syncing_(syncing),
      messages_(messages),
      prompter_(prompter),
      freezeCode_(freezeCode),
      attachmentId_(std::move(attachmentId)) {
    // Checking the box takes the snapshot that restoreTyres writes back. Unchecking writes nothing
    // to the game; it only shows the message.
    fields_.cFreezeTyres.setClickAction([this](CheckField& box) {
        if (box.checked()) {
            snapshotTyres();
            messages_.showGameMessage("Tyre temp frozen!");
        } else {
            messages_.showGameMessage("Tyre temp normal.");
        }
    });
    fields_.cFreezeCar.setClickAction([this](CheckField& box) {
        // While mirrorFreezeCar sets the box, syncing_ is active, so a box that follows the game
        // never patches it back.
        if (syncing_.active) return;
        // Out of the car nothing is written, and the check below returns the box to what the game
        // holds.
        if (session_.isOnTrack() || session_.isInGarage()) setCarFrozen(box.checked());
        // A refused unfreeze leaves the car frozen, a failed patch or a player out of the car leaves the
        // game as it was: the box must say what the game does.
        if (session_.running() && isCarFrozen() != box.checked()) mirrorFreezeCar();
    });
}

// The click actions capture this, so they are removed before the fields can call into a destroyed
// object.
CarMaintenance::~CarMaintenance() {
    fields_.cFreezeTyres.setClickAction(nullptr);
    fields_.cFreezeCar.setClickAction(nullptr);
}

void CarMaintenance::repairClutch() {
    const MemoryMap& map = session_.map();
    session_.memory().writeFloat(playerCarField(map, session_.place(), map.ClutchWearOffset), 0.0F);
}

void CarMaintenance::repairStrutBars() {
    // The batch lives to the end of the method, so every wheel's writes fall within it.
    const WriteBatch batch(session_.memory());
    // wheelField numbers wheels from 1, while snapshot_ elsewhere is indexed from 0.
    for (int w = 1; w <= static_cast<int>(kWheelCount); ++w) {
        for (std::int32_t field : kStrutDamageFields) {
            session_.memory().writeFloat(wheelField(session_.map(), session_.place(), w, field), 0.0F);
        }
    }
}

void CarMaintenance::repairDampers() {
    const WriteBatch batch(session_.memory());
    for (int w = 1; w <= static_cast<int>(kWheelCount); ++w) {
        session_.memory().writeFloat(wheelField(session_.map(), session_.place(), w, wheel::DamperDamageOffset), 0.0F);
    }
}

void CarMaintenance::cleanTyres() {
    const WriteBatch batch(session_.memory());
    for (int w = 1; w <= static_cast<int>(kWheelCount); ++w) {
        // Dirt is zeroed on every node of every wheel, not on a single contact patch.
        for (int node = 0; node < tyre_node::kNodeCount; ++node) {
            session_.memory().writeFloat(
                tyreNodeField(session_.map(), session_.place(), w, node, tyre_node::TyreDirtOffset), 0.0F);
        }
    }
}

void CarMaintenance::snapshotTyres() {
    const GameMemory& memory = session_.memory();
    // The tyre nodes of a wheel lie side by side: a few page reads instead of one read per value.
    const SnapshotScope snapshot(memory);
    // Values sit flat per wheel. With two temperature fields, node 3's second temperature lands at
    // index 3 * 2 + 1 = 7, and wear uses the same pattern with its own field count.
    for (std::size_t w = 0; w < kWheelCount; ++w) {
        WheelTyres& tyres = snapshot_[w];
        const int wheel = static_cast<int>(w) + 1;
        for (std::size_t node = 0; node < kTyreNodes; ++node) {
            const int n = static_cast<int>(node);
            for (std::size_t t = 0; t < kTyreTemperatureFields.size(); ++t) {
                tyres.temperatures[node * kTyreTemperatureFields.size() + t] = memory.readFloat(
                    tyreNodeField(session_.map(), session_.place(), wheel, n, kTyreTemperatureFields[t]));
            }
            for (std::size_t v = 0; v < kTyreWearFields.size(); ++v) {
                tyres.wear[node * kTyreWearFields.size() + v] =
                    memory.readFloat(tyreNodeField(session_.map(), session_.place(), wheel, n, kTyreWearFields[v]));
            }
        }
    }
    // The tag lets restoreTyres tell a snapshot of this process from one taken in an earlier game.
    snapshotSource_ = currentGameInstance(session_, attachmentId_);
}

void CarMaintenance::restoreTyres() {
    // Before a map is selected there is no instance and nothing is written.
    const std::optional<GameInstance> now = currentGameInstance(session_, attachmentId_);
    if (!now) return;
    // A snapshot of another release or process, or none yet, is replaced by the current tyres.
    // Those then become the values held from now on.
    if (snapshotSource_ != now) {
        snapshotTyres();
        return;
    }
    const GameMemory& memory = session_.memory();
    const WriteBatch batch(memory);
    for (std::size_t w = 0; w < kWheelCount; ++w) {
        const WheelTyres& tyres = snapshot_[w];
        const int wheel = static_cast<int>(w) + 1;
        for (std::size_t node = 0; node < kTyreNodes; ++node) {
            const int n = static_cast<int>(node);
            for (std::size_t t = 0; t < kTyreTemperatureFields.size(); ++t) {
                memory.writeFloat(tyreNodeField(session_.map(), session_.place(), wheel, n, kTyreTemperatureFields[t]),
                                  tyres.temperatures[node * kTyreTemperatureFields.size() + t]);
            }
            for (std::size_t v = 0; v < kTyreWearFields.size(); ++v) {
                memory.writeFloat(tyreNodeField(session_.map(), session_.place(), wheel, n, kTyreWearFields[v]),
                                  tyres.wear[node * kTyreWearFields.size() + v]);
            }
        }
    }
}

// snapshotTyres tags the snapshot with the current instance, so the restoreTyres below writes.
// snapshot_ keeps the shifted values, so a checked freeze box goes on holding the new
// temperatures.
void CarMaintenance::changeTyreTemperature(float delta) {
    if (!session_.isOnTrack()) return;
    snapshotTyres();
    for (WheelTyres& tyres : snapshot_) {
        for (float& temperature : tyres.temperatures) temperature += delta;
    }
    restoreTyres();
}

void CarMaintenance::setMaxSteeringLock(int lock) {
    if (!session_.isOnTrack()) return;
    // Only the low byte is written: a lock of 300 (0x12C) becomes 0x2C, which is 44.
    session_.memory().writeByte(steeringLock(session_.map()),
                                static_cast<std::uint8_t>(static_cast<std::uint32_t>(lock) & 0xFFU));
}

std::optional<GameInstance> CarMaintenance::identifiedInstance() const {
    const std::optional<GameInstance> instance = currentGameInstance(session_, attachmentId_);
    // An attachment id of 0 means processes cannot be told apart. No instance is then given, so
    // learnedHere_ is neither set nor matched.
    if (!instance || instance->attachment == 0) return std::nullopt;
    return instance;
}

std::optional<FreezeSiteBytes> CarMaintenance::readOwnCode() const {
    FreezeSiteBytes seen{};
    const auto sites = freezeSites(session_.map());
    for (std::size_t i = 0; i < sites.size(); ++i) {
        // One unreadable site gives nothing rather than partly filled bytes.
        if (!session_.memory().readInto(sites[i], seen[i])) return std::nullopt;
    }
    // A car frozen by an earlier run shows the patch, not the game's code.
    if (!FreezeCarCode::ofTheSitesShape(seen)) return std::nullopt;
    return seen;
}

std::optional<std::string> CarMaintenance::keptCodeRefusal() const {
    const std::optional<Release> release = session_.mapRelease();
    const std::optional<ImageFingerprint> build = readImageFingerprint(session_.memory());
    // Without a release or a readable build there is no key into the kept file, so there is no
    // refusal to report.
    if (!release || !build) return std::nullopt;
    return freezeCode_.refusal(release->code, *build);
}

std::optional<FreezeSiteBytes> CarMaintenance::trustedOwnCode() const {
    const std::optional<GameInstance> instance = identifiedInstance();
    // Code learned from this very process comes first. Otherwise the kept file is looked up by
    // release code and image fingerprint, so another build never gets these bytes.
    if (learnedHere_ && instance && learnedHere_->source == *instance) return learnedHere_->bytes;
    const std::optional<Release> release = session_.mapRelease();
    const std::optional<ImageFingerprint> build = readImageFingerprint(session_.memory());
    if (!release || !build) return std::nullopt;
    return freezeCode_.ownBytes(release->code, *build);
}

void CarMaintenance::setCarFrozen(bool on) {
    const MemoryMap& map = session_.map();
    const GameMemory& memory = session_.memory();
    const auto sites = freezeSites(map);
    if (on) {
        // Why a later run could not unfreeze the car, when it could not.
        std::optional<std::string> notKept;
        const std::optional<Release> release = session_.mapRelease();
        const std::optional<ImageFingerprint> build = readImageFingerprint(memory);
        // Something is learned only while the sites still hold the game's code. If they already
        // hold the patch, notKept stays empty and the patch is written again without a warning.
        if (const std::optional<FreezeSiteBytes> own = readOwnCode()) {
            // Set even when the file cannot be kept, so this run can still unfreeze.
            if (const std::optional<GameInstance> instance = identifiedInstance()) learnedHere_ = {*instance, *own};
            if (!release || !build) {
                notKept = "the game's image header cannot be read, so its build is not known";
            } else if (const auto error = freezeCode_.remember(release->code, *build, *own)) {
                notKept = *error;
            } else if (!freezeCode_.keepsFile()) {
                notKept = "there is no data folder to keep it in";
            }
        }
        // With freezeNeedsKeptCode_ set the freeze is refused before any byte is written.
        if (notKept && freezeNeedsKeptCode_) {
            prompter_.showMessage(MessageKind::Error, refusedFreezeText(*notKept));
            return;
        }
        if (notKept) prompter_.showMessage(MessageKind::Warning, notKeptText(*notKept));
        const std::vector<std::uint8_t> nops(kFreezeSiteLength, kFreezeNop);
        const std::array<CodeSiteBytes, 3> patch = {{{sites[0], nops}, {sites[1], nops}, {sites[2], nops}}};
        // The value is zeroed only once all three sites are patched; a failed patch leaves it as
        // it was.
        if (memory.writeCodePatch(patch)) memory.writeU32(freezeZeroTarget(map), 0);
        return;
    }
    // Bytes are never read back from the sites here, since a frozen car's sites hold the no-ops.
    const std::optional<FreezeSiteBytes> own = trustedOwnCode();
    if (!own) {
        // Warns only when the car really is frozen; unfreezing a car that is not frozen is silent.
        if (isCarFrozen()) prompter_.showMessage(MessageKind::Warning, unknownCodeText(session_.mapRelease(), keptCodeRefusal()));
        return;
    }
    // Each site gets back its own six bytes.
    const std::array<CodeSiteBytes, 3> patch = {{{sites[0], (*own)[0]}, {sites[1], (*own)[1]}, {sites[2], (*own)[2]}}};
    memory.writeCodePatch(patch);
}

bool CarMaintenance::isCarFrozen() const {
    // Only the first byte of site 1 is checked, the same rule FreezeCarCode::isPatched applies to
    // a site.
    return session_.memory().readByte(absoluteEntry(session_.map().FreezeCarSite1)) == kFreezeNop;
}

void CarMaintenance::mirrorFreezeCar() {
    const bool frozen = isCarFrozen();
    // The scope is held while setChecked runs, so the click action sees syncing_.active and writes
    // nothing.
    SyncingFromGameScope scope(syncing_);
    fields_.cFreezeCar.setChecked(frozen);
}

}  // namespace gw
