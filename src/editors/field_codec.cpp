/*
 * Implements the codecs that move a field's value to and from the game. readField decodes the raw
 * value by codec kind and stores its raw bits as the field's origin. writeField writes that origin
 * back unchanged while the field still shows what the origin decodes to; otherwise it encodes the
 * field's current value. A read followed by a write with no edit therefore leaves the game's bytes
 * as they were, even where scale or rounding would change them. bindField checks each page-table
 * row when the page is built.
 */
#include "editors/field_codec.h"

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>

#include <stdexcept>
#include <string>

#include "fields/check_field.h"
#include "fields/choice_field.h"
#include "fields/float_field.h"
#include "fields/int_field.h"
#include "fields/rpm.h"

namespace gw {

FieldKind fieldKindFor(CodecKind kind) {
    switch (kind) {
        case CodecKind::Single: return FieldKind::Float;
        case CodecKind::RoundedSingle:
        case CodecKind::Byte:
        case CodecKind::Rpm: return FieldKind::Integer;
        case CodecKind::Choice: return FieldKind::Choice;
        case CodecKind::Flag: return FieldKind::Check;
    }
    // Reached only for a value outside the enumeration.
    return FieldKind::Float;
}

Field& bindField(const FieldPage& page, std::string_view name, const FieldCodec& codec) {
    Field* field = page.find(name);
    if (field == nullptr) throw std::logic_error("no field " + std::string(name) + " on " + page.name());
    if (field->kind() != fieldKindFor(codec.kind)) {
        throw std::logic_error("field " + std::string(name) + " does not fit its codec");
    }
    if (codec.kind == CodecKind::Choice && codec.choice == nullptr) {
        throw std::logic_error("choice codec without codes for " + std::string(name));
    }
    return *field;
}

// Example: -1 gives 0xFF and 300 gives 44; higher bits are dropped.
std::uint8_t lowByte(int value) { return static_cast<std::uint8_t>(static_cast<unsigned>(value) & 0xFFU); }

// No origin is recorded here; only readField keeps one.
float readShownFloat(const GameMemory& memory, const GameLocation& location) {
    const float value = memory.readFloat(location);
    return std::isfinite(value) ? value : 0.0F;
}

namespace {

// A Single as the game holds it; nothing when it cannot be read.
std::optional<float> readSingle(const GameMemory& memory, const GameLocation& location) {
    std::array<std::uint8_t, 4> bytes{};
    // A failed read gives no value, so readField records no origin for it.
    if (!memory.readInto(location, bytes)) return std::nullopt;
    return floatOfBytes(bytes);
}

std::optional<std::uint8_t> readRawByte(const GameMemory& memory, const GameLocation& location) {
    std::array<std::uint8_t, 1> byte{};
    if (!memory.readInto(location, byte)) return std::nullopt;
    return byte[0];
}

float singleOfBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// The value a field of the codec shows for the game's raw form `bits`, as readField would set it, when
// the field only rounds it; NaN when the field's limits change it (a value beyond the field's range is
// the field's rule, and goes back as the field holds it).
double shownOf(const Field& field, const FieldCodec& codec, std::uint32_t bits) {
    constexpr double kLimited = std::numeric_limits<double>::quiet_NaN();
    // Example: a Single of 0.5 with scale 100 gives 50.
    const auto single = static_cast<double>(singleOfBits(bits)) * codec.scale;
    switch (codec.kind) {
        case CodecKind::Single: {
            const FloatField& number = *field.as<FloatField>();
            const double shown = number.shownValueOf(single);
            // A value changed by the field's limits gives NaN, and NaN equals nothing, so
            // unchangedOrigin then rejects the origin.
            return shown == roundToDecimals(single, number.decimals()) ? shown : kLimited;
        }
        case CodecKind::RoundedSingle:
        case CodecKind::Rpm: {
            const std::int64_t rounded =
                codec.kind == CodecKind::Rpm ? rpmFromRadPerSec(singleOfBits(bits)) : roundHalfEven(single);
            const std::int64_t shown = field.as<IntField>()->clamp(rounded);
            return shown == rounded ? static_cast<double>(shown) : kLimited;
        }
        case CodecKind::Byte: {
            const std::int64_t byte = bits & 0xFFU;
            return field.as<IntField>()->clamp(byte) == byte ? static_cast<double>(byte) : kLimited;
        }
        // A raw byte that is neither onByte nor offByte shows as unchecked (0), so an untouched
        // box writes that same byte back through its origin.
        case CodecKind::Flag: return (bits & 0xFFU) == codec.onByte ? 1.0 : 0.0;
        // readField records no origin for a choice, so this case is never used to keep one.
        case CodecKind::Choice: break;
    }
    return kLimited;
}

double shownNow(const Field& field) {
    if (const auto* number = field.as<FloatField>()) return number->value();
    if (const auto* integer = field.as<IntField>()) return integer->value();
    if (const auto* box = field.as<CheckField>()) return box->checked() ? 1.0 : 0.0;
    // A choice list has no number to compare, so this NaN never matches.
    return std::nan("");
}

// The origin of a field that still shows what it was read as: written back as it was read.
std::optional<std::uint32_t> unchangedOrigin(const Field& field, const FieldCodec& codec) {
    const std::optional<std::uint32_t> origin = field.origin();
    // Either side being NaN makes the values differ, so the field's current value is encoded
    // instead.
    if (!origin || shownOf(field, codec, *origin) != shownNow(field)) return std::nullopt;
    return origin;
}

}  // namespace

void readField(const GameMemory& memory, const GameLocation& location, Field& field, const FieldCodec& codec) {
    std::optional<std::uint32_t> origin;
    switch (codec.kind) {
        case CodecKind::Single:
        case CodecKind::RoundedSingle:
        case CodecKind::Rpm: {
            const std::optional<float> raw = readSingle(memory, location);
            // A value that is no finite number (NaN, infinite) shows as the failure value 0, and a write
            // of 0 then mends it.
            const float value = raw && std::isfinite(*raw) ? *raw : 0.0F;
            // Only a finite value that was actually read becomes the origin; the 0 shown for a
            // failure has none, so a write encodes 0.
            if (raw && std::isfinite(*raw)) origin = std::bit_cast<std::uint32_t>(*raw);
            if (codec.kind == CodecKind::Single) {
                field.as<FloatField>()->setValue(static_cast<double>(value) * codec.scale);
            } else if (codec.kind == CodecKind::RoundedSingle) {
                field.as<IntField>()->setRoundedValue(static_cast<double>(value) * codec.scale);
            } else {
                // The raw rad/s value is converted without the codec's scale.
                field.as<IntField>()->setValue(rpmFromRadPerSec(value));
            }
            break;
        }
        case CodecKind::Byte:
        case CodecKind::Flag: {
            const std::optional<std::uint8_t> raw = readRawByte(memory, location);
            // A failed byte read shows 0 with no origin.
            if (raw) origin = *raw;
            const std::uint8_t byte = raw.value_or(0);
            if (codec.kind == CodecKind::Byte) field.as<IntField>()->setValue(byte);
            else field.as<CheckField>()->setChecked(byte == codec.onByte);
            break;
        }
        case CodecKind::Choice:
            // The choice goes through readByte with no origin, so a write always encodes the
            // current selection.
            field.as<ChoiceField>()->setIndex(codec.choice->indexOf(memory.readByte(location)));
            break;
    }
    // Also clears any origin from an earlier read when this one yields none.
    field.setOrigin(origin);
}

void writeField(const GameMemory& memory, const GameLocation& location, const Field& field,
                const FieldCodec& codec) {
    if (const std::optional<std::uint32_t> origin = unchangedOrigin(field, codec)) {
        // Byte and Flag origins hold one byte; the other kinds write all four bytes of the Single.
        if (codec.kind == CodecKind::Byte || codec.kind == CodecKind::Flag) {
            memory.writeByte(location, static_cast<std::uint8_t>(*origin & 0xFFU));
        } else {
            memory.writeU32(location, *origin);
        }
        return;
    }
    switch (codec.kind) {
        case CodecKind::Single:
            // The inverse of the read: a field showing 2.5 with scale 1e6 writes 2.5e-6.
            memory.writeFloat(location, static_cast<float>(field.as<FloatField>()->value() / codec.scale));
            return;
        case CodecKind::RoundedSingle:
            // Example: 87 with scale 100 writes 0.87.
            memory.writeFloat(location, static_cast<float>(field.as<IntField>()->value() / codec.scale));
            return;
        case CodecKind::Byte: memory.writeByte(location, lowByte(field.as<IntField>()->value())); return;
        case CodecKind::Rpm: memory.writeFloat(location, radPerSecFromRpm(field.as<IntField>()->value())); return;
        case CodecKind::Choice:
            // A list with no selection (an unknown byte was read, or a value file held none) has no code:
            // the game keeps the byte it has.
            if (const auto byte = codec.choice->byteOf(field.as<ChoiceField>()->index())) {
                memory.writeByte(location, *byte);
            }
            return;
        case CodecKind::Flag:
            // An edited box writes onByte or offByte, never the odd byte it may have read.
            memory.writeByte(location, field.as<CheckField>()->checked() ? codec.onByte : codec.offByte);
            return;
    }
}

}  // namespace gw
