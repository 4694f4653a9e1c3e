/*
 * Builds every editor page as a member and offers search across all of them. Lookups try the pages
 * in one fixed order and return the first match.
 */
#include "fields/field_sets.h"

namespace gw {

FieldSets::FieldSets() {
    for (std::size_t c = 0; c < kDemoCarCount; ++c) {
        // One action is set for each demo car's engine-type list. Each one re-applies the cylinder
        // limit of `engine` itself, which is the reason for wiring this at this level.
        demoEngine.car(c).cbEngineType->setSelectAction([this](ChoiceField&) { engine.applyEngineTypeLimit(); });
    }
}

std::vector<FieldPage*> FieldSets::pages() {
    // The same page order as the searches below.
    return {&carTypes, &engine, &onTrack, &demoEngine, &demoWheels, &tweaks, &graph};
}

Field* FieldSets::find(std::string_view name) const {
    for (const FieldPage* page : std::initializer_list<const FieldPage*>{&carTypes, &engine, &onTrack, &demoEngine,
                                                                         &demoWheels, &tweaks, &graph}) {
        // Field names are taken as unique across pages, so the first page that has the name
        // decides.
        if (Field* field = page->find(name)) return field;
    }
    return nullptr;
}

FieldGroup* FieldSets::findGroup(std::string_view name) const {
    for (const FieldPage* page : std::initializer_list<const FieldPage*>{&carTypes, &engine, &onTrack, &demoEngine,
                                                                         &demoWheels, &tweaks, &graph}) {
        if (FieldGroup* group = page->findGroup(name)) return group;
    }
    return nullptr;
}

}  // namespace gw
