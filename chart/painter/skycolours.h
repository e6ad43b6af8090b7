#pragma once
// Values the start of a drawing computes: the automatic star-size shift, the sky
// colour that follows the Sun (and the Moon) and the chart's detail level.
#include <QRgb>
#include <cstdint>

namespace qor::chart {

struct StarSizeShiftInput {
    float width = 0, height = 0; // picture, twips
    std::int16_t displayStars = 1;
    std::int16_t starDatabase = 1;    // CatalogueCode of the chosen star catalogue
    std::int16_t fullFieldVisible = 0;
    float fieldMax = 0;               // larger field side, radians
    float picAspect = 1;
    std::int16_t starCatalogueFallback = 0; // -1 when SAO replaced the chosen catalogue
    std::int32_t chartStarCount = 1;
};

// Number of size classes the star discs move up (positive) or down, from the star
// catalogue, the field, the picture area and the number of stars in the field.
std::int16_t AutoStarSizeShift(const StarSizeShiftInput &in);

// Sky colour from the Sun's altitude (and the Moon's light when moonOn): index v runs
// from the night index (Sun 18 degrees or more below the horizon) to the day index (Sun
// up), and maps 0..255 to black..blue, 256..511 to blue..cyan. Altitudes in radians,
// moonPhase the Moon's illuminated fraction.
QRgb SkyBrightnessColour(double sunAltitude, double moonAltitude, double moonPhase, int dayIndex, int nightIndex,
                         bool moonOn);
// The colour index alone (before it is turned into a colour).
int SkyBrightnessIndex(double sunAltitude, double moonAltitude, double moonPhase, int dayIndex, int nightIndex,
                       bool moonOn);

// Coarse measure of how crowded the chart is, 0 to 3: 1 on a small picture (under
// 30,000,000 square twips), then 1, 2, 3 above 20, 50 and 90 degrees of field.
std::int16_t ChartDetailLevel(float width, float height, float fieldMax);

} // namespace qor::chart
