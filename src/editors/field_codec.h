// How an editor field's value travels to and from its place in the game: the game's type, the scale
// between the game and the page, and byte codes. Page tables pair a field name with a codec and a
// memory-map entry; these functions do the moving.
#pragma once

#include <cstdint>
#include <string_view>

#include "editors/choice_code.h"
#include "fields/field.h"
#include "fields/field_page.h"
#include "game/game_memory.h"

namespace gw {

enum class CodecKind : std::uint8_t {
    Single,         // float field = Single x scale; written back as the Single value / scale
    RoundedSingle,  // integer field = Single x scale rounded half to even; written back as value / scale
    Byte,           // integer field = byte; written back as the low 8 bits
    Rpm,            // integer field = rad/s Single shown in revolutions per minute
    Choice,         // choice list = byte through a ChoiceCode; no selection writes nothing
    Flag,           // check box checked exactly when the byte is onByte; written as onByte or offByte
};

struct FieldCodec {
    CodecKind kind = CodecKind::Single;
    double scale = 1.0;
    const ChoiceCode* choice = nullptr;
    std::uint8_t onByte = 0;
    std::uint8_t offByte = 0;
};

namespace codec {
constexpr FieldCodec single(double scale = 1.0) { return {CodecKind::Single, scale}; }
constexpr FieldCodec roundedSingle(double scale = 1.0) { return {CodecKind::RoundedSingle, scale}; }
constexpr FieldCodec byte() { return {CodecKind::Byte}; }
constexpr FieldCodec rpm() { return {CodecKind::Rpm}; }
constexpr FieldCodec choice(const ChoiceCode& code) { return {CodecKind::Choice, 1.0, &code}; }
constexpr FieldCodec flag(std::uint8_t onByte, std::uint8_t offByte) {
    return {CodecKind::Flag, 1.0, nullptr, onByte, offByte};
}
}  // namespace codec

// The field kind a codec moves values into.
FieldKind fieldKindFor(CodecKind kind);

// Finds the page's field of that name and checks that the codec fits its kind; a mismatch is a
// programming error in a page table (std::logic_error), caught the first time the page is built.
Field& bindField(const FieldPage& page, std::string_view name, const FieldCodec& codec);

// A float of the game as a page shows it: a value that is no finite number (NaN, infinite) shows as
// the failure value 0, like a failed read, rather than as "nan" or "inf" in a field.
float readShownFloat(const GameMemory& memory, const GameLocation& location);

// One read or write at `location`. A failed read gives the field the game's failure value (0);
// a failed write is silent.
void readField(const GameMemory& memory, const GameLocation& location, Field& field, const FieldCodec& codec);
void writeField(const GameMemory& memory, const GameLocation& location, const Field& field,
                const FieldCodec& codec);

// The low 8 bits of a field's integer, as the game's byte fields take it.
std::uint8_t lowByte(int value);

}  // namespace gw
