/*
 * Builds the section layouts that value files are read and written by: for each page, the section
 * name, the containers whose fields fill it, and extra named entries such as the skidmarks group.
 * Each layout holds pointers into the page passed in, so that page must outlive the layout.
 */
#include "files/page_sections.h"

#include <string>

namespace gw {

SectionLayout carTypeSection(CarTypeFields& page) {
    return SectionLayout{std::string(kCarTypeSection), {&page.scrollBox}, {}};
}

SectionLayout onTrackSection(OnTrackFields& page) {
    return SectionLayout{std::string(kOnTrackSection),
                         {&page.gbMisc, &page.gbGearBox, &page.gbViews, &page.gbTyresSuspension, &page.gbTyreColors},
                         {{std::string(kSkidmarksKey), &page.rgSkidmarks}}};
}

SectionLayout engineSection(EngineFields& page) {
    return SectionLayout{std::string(kEngineSection), {&page.gbEngine}, {}, {&page.cEngineFreeze}};
}

SectionLayout demoEngineSection(DemoEngineFields& page, std::string_view section) {
    return SectionLayout{std::string(section), {&page.gbDemoCarsEngine}, {}};
}

SectionLayout demoWheelsSection(DemoWheelFields& page, std::string_view section) {
    return SectionLayout{std::string(section), {&page.gbDemoCarsWheels}, {}};
}

std::vector<SectionLayout> allSections(FieldSets& fields) {
    // The vector's order is the order in which a file that holds every page lists its sections.
    return {carTypeSection(fields.carTypes), onTrackSection(fields.onTrack), engineSection(fields.engine),
            demoEngineSection(fields.demoEngine), demoWheelsSection(fields.demoWheels)};
}

}  // namespace gw
