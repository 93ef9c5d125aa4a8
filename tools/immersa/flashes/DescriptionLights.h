// The light colours a description gives over time, for `immersa analyze --flashes`: one light
// per location its light and flash effects name, each sampled at every moment it changes, with
// its level applied, as a room would send it. Description -> here -> the flash audit.
#ifndef IMMERSA_TOOLS_FLASHES_DESCRIPTIONLIGHTS_H
#define IMMERSA_TOOLS_FLASHES_DESCRIPTIONLIGHTS_H

#include "Colour.h"

#include <immersa/Inspection.h>

#include <set>
#include <string>
#include <vector>

namespace immersa::tool {

struct DescriptionLights {
    // The lights, by location term without its namespace ("left:top:front", "*").
    std::vector<std::string> names;
    // Frame f holds colours[f * names.size() + light], shown from times[f] on.
    std::vector<double> times;
    std::vector<room::Rgb8> colours;
    // What could not be read ("the colour \"blue\" is not #RRGGBB ..."), once each.
    std::set<std::string> problems;
};

// An effect applies to every light whose location its own matches part by part ("*" or a missing
// part matches any). A fade is sampled 50 times a second; a FlashType effect alternates between
// its colour and dark at its "frequency" (flashes a second) for its duration (1 s without one).
DescriptionLights lightsOfDescription(const InspectedDescription& description);

// A location term without its namespace: "left:top:front", "*" for none.
std::string locationName(const std::string& term);

}  // namespace immersa::tool

#endif
