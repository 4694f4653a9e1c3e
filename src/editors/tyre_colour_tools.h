// The tyre colour panels' tools: pick one colour, paint all like the top-left panel, copy the front
// set to the rear and back, random colours and the default colours. They change only the panels;
// the game gets the colours when the on-track page is written.
#pragma once

#include "editors/random_source.h"
#include "fields/on_track_fields.h"
#include "platform/prompter.h"

namespace gw {

class TyreColourTools {
public:
    // Attaches the click action of the 24 panels (opening the colour picker) and detaches it when
    // destroyed. `random` is the program's generator, seeded once at start-up.
    TyreColourTools(OnTrackFields& fields, Prompter& prompter, RandomSource& random);
    ~TyreColourTools();
    TyreColourTools(const TyreColourTools&) = delete;
    TyreColourTools& operator=(const TyreColourTools&) = delete;

    // The colour picker preset to the panel's colour; a confirmed choice goes into the panel, a cancel
    // changes nothing.
    void pick(ColourField& panel);
    // `sbColorAll`: every panel takes the colour of `pcFrontOuter1`.
    void allAsTopLeft();
    // `sbColorCopyFront` ("copy ->"): each rear panel takes the front panel of its row and column.
    void copyFrontToRear();
    // `sbColorCopyRear` ("<- copy"): each front panel takes the rear panel of its row and column.
    void copyRearToFront();
    // `sbColorRandomize`: each panel its own colour, red, green and blue drawn in turn from 0 to 254.
    void randomize();
    // `sbColorDefault`
    void loadDefaults();

private:
    OnTrackFields& fields_;
    Prompter& prompter_;
    RandomSource& random_;
};

}  // namespace gw
