#pragma once
// Visibility targets that live outside the chart's own tables: an asteroid or comet record
// of the element table, placed at each instant from its osculating elements, and the titles
// of element records and image-atlas objects.
#include "vur/acrecord.h"
#include "vur/vurtypes.h"

#include <QString>
#include <cstdint>
#include <string>

namespace qor::planning {

struct ElementOrbit {
    std::uint8_t isAsteroid = 1;
    vur::OrbitalElements elements;
    float h = -1000.0f, g = -1000.0f;
    std::int16_t magnitudeLaw = 0;
};

// The geocentric astrometric J2000 place (radians, light time included) of the orbit at a UT
// Julian day, as the graphs want it: they precess from J2000 and compute geocentric altitudes
// themselves. The Earth comes from the theory file at theoryPath. False when the elements
// give no orbit (ra and dec untouched).
bool ElementPlaceAt(const ElementOrbit &orbit, double julianDay, const vur::ObserverSite &site,
                    const std::string &theoryPath, double &ra, double &dec);

// The graph title of an element record: "(number) " when the number is above 0, then the
// name when it is not empty.
QString ElementRecordTitle(std::int32_t number, const QString &name);

// The graph title of the image-atlas object at a place (radians): its name, else its other
// designation, else its comment; empty when the atlas holds nothing within one arcminute.
QString AtlasObjectTitle(float ra, float dec, std::int16_t ignoreWithoutMagnitude);

} // namespace qor::planning
