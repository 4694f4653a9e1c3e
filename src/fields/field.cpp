/*
 * Holds the state shared by every field kind. Each setter stores a new value and notifies
 * observers only when the value really differs, tagged with the kind of change. Observers sit in a
 * vector keyed by ids that count up from 1, and ScopedObserver ties one registration to its own
 * lifetime.
 */
#include "fields/field.h"

#include <algorithm>

namespace gw {

Field::Field(std::string name, FieldKind kind) : name_(std::move(name)), kind_(kind) {}

Field::~Field() = default;

void Field::setEnabled(bool enabled) {
    // Setting the same state again is a no-op, so observers hear only real changes.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    notify(FieldChange::Enabled);
}

void Field::setVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    notify(FieldChange::Visible);
}

void Field::setReadOnly(bool readOnly) {
    if (readOnly_ == readOnly) return;
    readOnly_ = readOnly;
    notify(FieldChange::ReadOnly);
}

void Field::setCaption(std::string caption) {
    if (caption_ == caption) return;
    caption_ = std::move(caption);
    notify(FieldChange::Text);
}

void Field::setHint(std::string hint) {
    if (hint_ == hint) return;
    hint_ = std::move(hint);
    notify(FieldChange::Text);
}

void Field::setUnit(std::string unit) {
    if (unit_ == unit) return;
    unit_ = std::move(unit);
    notify(FieldChange::Text);
}

ObserverId Field::observe(FieldObserver observer) {
    // Ids start at 1 and are never handed out twice. ScopedObserver relies on this and uses 0 to
    // mean it holds nothing.
    const ObserverId id = nextObserverId_++;
    observers_.emplace_back(id, std::move(observer));
    return id;
}

void Field::unobserve(ObserverId id) {
    // An unknown or already removed id removes nothing.
    std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void Field::notify(FieldChange change) {
    // A snapshot, so that observers may add or remove observers; one removed during this round
    // is not called any more.
    const auto snapshot = observers_;
    for (const auto& [id, observer] : snapshot) {
        // Every snapshot entry is checked against the live list, so an observer removed earlier in
        // this round is skipped.
        const bool stillThere = std::any_of(observers_.begin(), observers_.end(),
                                            [id = id](const auto& entry) { return entry.first == id; });
        if (stillThere) observer(*this, change);
    }
}

ScopedObserver::ScopedObserver(Field& field, FieldObserver observer)
    : field_(&field), id_(field.observe(std::move(observer))) {}

// The moved-from object gives up the registration, so its destructor does not unobserve the id
// that now belongs to this one.
ScopedObserver::ScopedObserver(ScopedObserver&& other) noexcept : field_(other.field_), id_(other.id_) {
    other.field_ = nullptr;
    other.id_ = 0;
}

ScopedObserver& ScopedObserver::operator=(ScopedObserver&& other) noexcept {
    if (this != &other) {
        // The current registration is dropped first. Without this, the observer it holds would
        // stay on its field after being overwritten.
        reset();
        field_ = other.field_;
        id_ = other.id_;
        other.field_ = nullptr;
        other.id_ = 0;
    }
    return *this;
}

ScopedObserver::~ScopedObserver() { reset(); }

void ScopedObserver::reset() {
    if (field_ != nullptr) field_->unobserve(id_);
    field_ = nullptr;
    id_ = 0;
}

}  // namespace gw
