// Which editor pages hold values the game has not been given: values loaded from a file, the factory
// values or typed since the page last read the game or wrote to it. A page that holds some keeps them
// when it is shown again, instead of reading over them.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "editors/editor_pages.h"
#include "fields/field.h"
#include "files/field_group_io.h"

namespace gw {

class UnwrittenValues {
public:
    // Follows the fields of each page's value-file section, the values its Write sends; the boxes
    // that act by themselves (the engine's freeze) are switches, not values, and are left out.
    void follow(EditorPage page, const SectionLayout& layout);

    bool holds(EditorPage page) const { return held_[index(page)]; }
    std::vector<EditorPage> pagesHolding() const;
    // The page now shows what the game has: it was read, or written whole.
    void clear(EditorPage page);
    void clearAll();

    // Told whenever a page starts or stops holding unwritten values.
    void setListener(std::function<void()> listener) { listener_ = std::move(listener); }

private:
    static std::size_t index(EditorPage page) { return static_cast<std::size_t>(page); }
    void set(EditorPage page, bool held);

    std::array<bool, kEditorPages.size()> held_{};
    std::vector<ScopedObserver> observers_;
    std::function<void()> listener_;
};

}  // namespace gw
