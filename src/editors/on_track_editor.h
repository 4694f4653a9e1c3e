// The on-track tweaker: the live values of the player's car (misc, gear box, views, the four wheels,
// tyre colours), the game's gravity and the skid-mark setting, between the game and the page.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "editors/field_codec.h"
#include "fields/on_track_fields.h"
#include "game/game_session.h"
#include "platform/prompter.h"

namespace gw {

// The skid-mark Single of each choice of `rgSkidmarks`.
inline constexpr float kSkidmarksDefault = 1.2F;
inline constexpr float kSkidmarksAlwaysVisible = -2.0F;
inline constexpr float kSkidmarksNeverVisible = 2.0F;

// The 27 wheel-record offsets in the order of kWheelFieldNames.
extern const std::array<std::int32_t, kWheelFieldCount> kWheelFieldOffsets;

class OnTrackEditor {
public:
    OnTrackEditor(GameSession& session, OnTrackFields& fields, Prompter& prompter);

    // `ReadOnTrackValues`: car fields, gravity (sign reversed), gear box, views, wheels 1 to 4, tyre
    // colours, skid marks, in that order. Asks nothing about the player's state. The page counts as read
    // (`lValuesRead`) when every value of the car could be read.
    void readOnTrackValues();
    // `WriteOnTrackValues`: the same values in the same order, one write each.
    void writeOnTrackValues();
    void readTyreColours();
    void writeTyreColours();
    float readSkidmarkFactor() const;
    // The value lies in a read-only page of the game: it is made writable for the write and its previous
    // protection put back afterwards. Nothing is written when the protection cannot be changed.
    void writeSkidmarkFactor(float value) const;

    // Reads while the game is attached and the player is on track; silent otherwise.
    void sbReadOTClick();
    // "LFS is not running." / "You must be on track." or the write.
    void sbWriteOTClick();
    void tabOnTrackShow() { sbReadOTClick(); }
    // `veGravity` is editable exactly while `cGravity` is checked and returns to 9.81 when it is cleared.
    // The field set runs this as the box's click action; nothing reaches the game from it.
    void cGravityClick();

    // Why Read or Write would do nothing now (for the command line), or nothing when they can act.
    std::optional<std::string_view> unavailableReason();

private:
    struct CarValue {
        Field* field;
        const MapEntry MemoryMap::* offset;
        FieldCodec codec;
    };
    struct WheelValue {
        FloatField* field;
        int wheel;
        std::int32_t offset;
    };
    void readCarValues(const std::vector<CarValue>& values);
    void writeCarValues(const std::vector<CarValue>& values);

    GameSession& session_;
    OnTrackFields& fields_;
    Prompter& prompter_;
    std::vector<CarValue> misc_;
    std::vector<CarValue> gearBox_;
    std::vector<CarValue> views_;
    std::vector<WheelValue> wheels_;
    // For each panel in kTyreColourReadOrder, its slot index in kTyreColourSlots.
    std::array<std::size_t, kTyreColourCount> readOrderSlots_{};
};

}  // namespace gw
