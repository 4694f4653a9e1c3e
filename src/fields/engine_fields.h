// The engine page's fields: the group `gbEngine` (value-file section "Engine") and, nested in it,
// the power group `gb1`, which value files leave out.
#pragma once

#include "fields/demo_engine_fields.h"
#include "fields/field_page.h"

namespace gw {

class EngineFields : public FieldPage {
public:
    EngineFields();

    FloatField veTurboLag{"veTurboLag", 3};
    FloatField veTurboPressure{"veTurboPressure", 3};
    FloatField veDisplacement{"veDisplacement", 3};  // at most 65535
    FloatField veResistance{"veResistance", 3};
    FloatField veInertia{"veInertia", 3};
    IntField seCylinders{"seCylinders", 0, 8};  // limit 8 or 16 by engine type
    IntField seRedline{"seRedline", 0, 99000, 100};
    IntField seIdle{"seIdle", 0, 99000, 100};
    IntField seEngineHealth{"seEngineHealth", 0, 1000};
    CheckField cTurbo{"cTurbo"};
    CheckField cEngineFreeze{"cEngineFreeze"};
    ChoiceField cbEngineType{"cbEngineType", itemList(kEngineTypeItems)};  // index = game byte

    // In `gb1` ("Power"):
    FloatField veOTPower1{"veOTPower1", 3};
    FloatField veOTPower2{"veOTPower2", 3};
    FloatField veOTPower3{"veOTPower3", 3};
    CheckField cOverwritePower{"cOverwritePower"};

    FieldGroup gbEngine{"gbEngine", "Engine"};
    FieldGroup gb1{"gb1", "Power"};

    // The cylinder limit of the selected engine type: 8 for "Inline" (index 0), 16 otherwise;
    // a count above the new limit is clamped at once. Runs when the user selects an engine type.
    void applyEngineTypeLimit();
};

}  // namespace gw
