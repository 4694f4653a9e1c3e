/*
 * Edits the tyre colour panels in place: picking one, painting all, copying between the front and
 * rear halves, random colours and the defaults. The constructor hooks each panel's click to
 * `pick`, and the destructor unhooks it.
 */
#include "editors/tyre_colour_tools.h"

#include "fields/defaults.h"

namespace gw {
namespace {

// kTyreColourReadOrder holds the twelve front panels, then the twelve rear ones in the same rows and
// columns.
constexpr std::size_t kSetSize = kTyreColourCount / 2;

}  // namespace

TyreColourTools::TyreColourTools(OnTrackFields& fields, Prompter& prompter, RandomSource& random)
    : fields_(fields), prompter_(prompter), random_(random) {
    for (std::size_t i = 0; i < kTyreColourCount; ++i) {
        // The action captures `this`; the destructor clears every action so that no panel calls
        // into a destroyed tools object.
        fields_.tyreColour(i).setClickAction([this](ColourField& panel) { pick(panel); });
    }
}

TyreColourTools::~TyreColourTools() {
    for (std::size_t i = 0; i < kTyreColourCount; ++i) fields_.tyreColour(i).setClickAction(nullptr);
}

void TyreColourTools::pick(ColourField& panel) {
    if (const auto chosen = prompter_.pickColour(panel.colour())) panel.setColour(*chosen);
}

void TyreColourTools::allAsTopLeft() {
    const ColourValue topLeft = fields_.tyreColour(0).colour();
    for (std::size_t i = 1; i < kTyreColourCount; ++i) fields_.tyreColour(i).setColour(topLeft);
}

// Front panel i pairs with rear panel kSetSize + i, so both halves of the read order must list
// rows and columns alike.
void TyreColourTools::copyFrontToRear() {
    for (std::size_t i = 0; i < kSetSize; ++i)
        fields_.tyreColour(kSetSize + i).setColour(fields_.tyreColour(i).colour());
}

void TyreColourTools::copyRearToFront() {
    for (std::size_t i = 0; i < kSetSize; ++i)
        fields_.tyreColour(i).setColour(fields_.tyreColour(kSetSize + i).colour());
}

void TyreColourTools::randomize() {
    // 255 values per channel, so a channel never reaches 255.
    constexpr std::uint32_t kChannelValues = 255;
    for (std::size_t i = 0; i < kTyreColourCount; ++i) {
        // Three draws per panel, red, green and blue, panel by panel in index order; a scripted
        // RandomSource must follow this order.
        const auto red = static_cast<std::uint8_t>(random_.below(kChannelValues));
        const auto green = static_cast<std::uint8_t>(random_.below(kChannelValues));
        const auto blue = static_cast<std::uint8_t>(random_.below(kChannelValues));
        fields_.tyreColour(i).setColour(makeColour(red, green, blue));
    }
}

void TyreColourTools::loadDefaults() { applyTyreColourDefaults(fields_); }

}  // namespace gw
