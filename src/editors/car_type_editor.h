// The car-type editor: moves the game's table of twelve car types between the game and the page,
// loads the factory values and lays the page out for the attached release family.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "editors/field_codec.h"
#include "fields/car_type_fields.h"
#include "game/game_session.h"

namespace gw {

class CarTypeEditor {
public:
    CarTypeEditor(GameSession& session, CarTypeFields& fields);

    // `ReadCarTypes`: the game's table into the fields; nothing while the game is not attached. In family
    // 0.7 the 0.6-only fields show no drivetrain and zeros.
    void readCarTypes();
    // `WriteCarTypes`: the fields into the game's table, one write per field in the game's field order;
    // family 0.7 writes only the fields it has. Nothing while the game is not attached.
    void writeCarTypes();
    // `LoadCarTypeDefaults`: the factory table of the release family (0.7 while no release is known).
    void loadCarTypeDefaults();
    // `ApplyCarTypeLayout`: the 0.6-only fields enabled exactly for family 0.6, the panel `pan07`
    // ("Not used in LFS 0.7") shown exactly for family 0.7.
    void applyCarTypeLayout(bool is06);

    // Button and page handlers: the window and the command line call these.
    void sbReadCTClick() { readCarTypes(); }
    void sbWriteCTClick() { writeCarTypes(); }
    void sbLoadDefaultClick() { loadCarTypeDefaults(); }
    void tabCarTypeShow() { readCarTypes(); }

    bool pan07Visible() const { return pan07Visible_; }
    // Told whenever `pan07` changes its visibility.
    void setPan07Observer(std::function<void(bool visible)> observer) { pan07Observer_ = std::move(observer); }

    CarTypeFields& fields() { return fields_; }

private:
    struct Cell {
        Field* field;
        const MapEntry MemoryMap::* offset;
        FieldCodec codec;
        bool family06Only;
    };
    bool family06() const;

    GameSession& session_;
    CarTypeFields& fields_;
    // Per car type, its fields in the order the game's record is read and written.
    std::vector<std::vector<Cell>> cells_;
    bool pan07Visible_ = false;
    std::function<void(bool)> pan07Observer_;
};

}  // namespace gw
