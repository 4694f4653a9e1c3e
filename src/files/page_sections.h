// Which containers of which page make up each value-file section, and the order of the sections in a
// file that holds every page.
#pragma once

#include <string_view>
#include <vector>

#include "fields/field_sets.h"
#include "files/field_group_io.h"

namespace gw {

inline constexpr std::string_view kCarTypeSection = "CarType";
inline constexpr std::string_view kOnTrackSection = "OnTrack";
inline constexpr std::string_view kEngineSection = "Engine";
inline constexpr std::string_view kDemoEngineSection = "DemoEngine";
inline constexpr std::string_view kDemoWheelsSection = "DemoWheels";
inline constexpr std::string_view kSkidmarksKey = "Skidmarks";

SectionLayout carTypeSection(CarTypeFields& page);
// gbMisc, gbGearBox, gbViews, gbTyresSuspension, gbTyreColors, then "Skidmarks".
SectionLayout onTrackSection(OnTrackFields& page);
// A file without the `cEngineFreeze` key leaves the freeze box as it is.
SectionLayout engineSection(EngineFields& page);
// The dialogs' section names by default; the quick-save slots use "DemoCarEngine" and "DemoCarWheels".
SectionLayout demoEngineSection(DemoEngineFields& page, std::string_view section = kDemoEngineSection);
SectionLayout demoWheelsSection(DemoWheelFields& page, std::string_view section = kDemoWheelsSection);

// Load ALL and Save ALL: car types, on-track, engine, demo engines, demo wheels.
std::vector<SectionLayout> allSections(FieldSets& fields);

}  // namespace gw
