#include "editors/field_codec.h"

#include <cmath>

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

std::uint8_t lowByte(int value) { return static_cast<std::uint8_t>(static_cast<unsigned>(value) & 0xFFU); }

float readShownFloat(const GameMemory& memory, const GameLocation& location) {
    const float value = memory.readFloat(location);
    return std::isfinite(value) ? value : 0.0F;
}

void readField(const GameMemory& memory, const GameLocation& location, Field& field, const FieldCodec& codec) {
    switch (codec.kind) {
        case CodecKind::Single:
            field.as<FloatField>()->setValue(static_cast<double>(readShownFloat(memory, location)) * codec.scale);
            return;
        case CodecKind::RoundedSingle:
            field.as<IntField>()->setRoundedValue(static_cast<double>(readShownFloat(memory, location)) * codec.scale);
            return;
        case CodecKind::Byte: field.as<IntField>()->setValue(memory.readByte(location)); return;
        case CodecKind::Rpm: field.as<IntField>()->setValue(rpmFromRadPerSec(readShownFloat(memory, location))); return;
        case CodecKind::Choice:
            field.as<ChoiceField>()->setIndex(codec.choice->indexOf(memory.readByte(location)));
            return;
        case CodecKind::Flag: field.as<CheckField>()->setChecked(memory.readByte(location) == codec.onByte); return;
    }
}

void writeField(const GameMemory& memory, const GameLocation& location, const Field& field,
                const FieldCodec& codec) {
    switch (codec.kind) {
        case CodecKind::Single:
            memory.writeFloat(location, static_cast<float>(field.as<FloatField>()->value() / codec.scale));
            return;
        case CodecKind::RoundedSingle:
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
            memory.writeByte(location, field.as<CheckField>()->checked() ? codec.onByte : codec.offByte);
            return;
    }
}

}  // namespace gw
