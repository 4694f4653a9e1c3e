// The common part of every editor field: a named control whose name is also its value-file key
// and Qt object name, with enabled/visible state, texts for the window and change observers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gw {

enum class FieldKind { Float, Integer, Check, Choice, Colour, Lamp };

// What an observer is told about; Value covers every kind's value (number, state, index, colour).
enum class FieldChange { Value, Enabled, Visible, ReadOnly, Range, Text };

class Field;
using FieldObserver = std::function<void(Field&, FieldChange)>;
using ObserverId = std::size_t;

class Field {
public:
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;
    virtual ~Field();

    const std::string& name() const { return name_; }
    FieldKind kind() const { return kind_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool visible() const { return visible_; }
    void setVisible(bool visible);
    // A read-only field still shows its value and takes values from code, never from the user.
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);

    // Caption: the check box text, or the row caption beside an edit field.
    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption);
    const std::string& hint() const { return hint_; }
    void setHint(std::string hint);
    // The unit label shown behind the field ("km/h", "%"), empty when there is none.
    const std::string& unit() const { return unit_; }
    void setUnit(std::string unit);
    // Most characters the user may type; 0 means no limit.
    int maxLength() const { return maxLength_; }
    void setMaxLength(int maxLength) { maxLength_ = maxLength; }

    // The raw form the value was last read in (the bits of a Single, a byte), for an editor that sends
    // back exactly what it read while the field still shows the value that form shows as: the shown text
    // rounds, and a read followed by a write must leave the source as it was. Nothing when the value
    // did not come from a read, or its read failed.
    std::optional<std::uint32_t> origin() const { return origin_; }
    void setOrigin(std::optional<std::uint32_t> origin) { origin_ = origin; }

    // Observers run after the change, in registration order; one may remove itself or others
    // while being notified.
    ObserverId observe(FieldObserver observer);
    void unobserve(ObserverId id);

    // Checked conversion to the concrete kind; nullptr when the field is of another kind.
    template <class T>
    T* as() {
        return kind_ == T::kKind ? static_cast<T*>(this) : nullptr;
    }
    template <class T>
    const T* as() const {
        return kind_ == T::kKind ? static_cast<const T*>(this) : nullptr;
    }

protected:
    Field(std::string name, FieldKind kind);
    void notify(FieldChange change);

private:
    std::string name_;
    FieldKind kind_;
    bool enabled_ = true;
    bool visible_ = true;
    bool readOnly_ = false;
    std::string caption_;
    std::string hint_;
    std::string unit_;
    int maxLength_ = 0;
    std::optional<std::uint32_t> origin_;
    ObserverId nextObserverId_ = 1;
    std::vector<std::pair<ObserverId, FieldObserver>> observers_;
};

// Removes its observer when it goes away; it must not outlive the field it observes.
class ScopedObserver {
public:
    ScopedObserver() = default;
    ScopedObserver(Field& field, FieldObserver observer);
    ScopedObserver(ScopedObserver&& other) noexcept;
    ScopedObserver& operator=(ScopedObserver&& other) noexcept;
    ScopedObserver(const ScopedObserver&) = delete;
    ScopedObserver& operator=(const ScopedObserver&) = delete;
    ~ScopedObserver();

    void reset();

private:
    Field* field_ = nullptr;
    ObserverId id_ = 0;
};

}  // namespace gw
