#pragma once
// Values the start of a drawing computes: the automatic star-size shift, the sky
// colour that follows the Sun (and the Moon) and the chart's detail level.
#include "vur/vurtypes.h"

#include <QRgb>
#include <QString>
#include <cstdint>
#include <optional>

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

// What the sky colour reads to place the Sun and the Moon.
struct SkyBrightnessInputs {
    vur::ChartInstant instant;        // UT date and local sidereal time
    vur::ObserverSite site;
    QString dataFolder;               // Catalog_path, holding the theory files
    std::int16_t planetaryTheory = 1; // Solsys_planetary_pos: 1 vur.b98, other vur.bdl
    std::int16_t equinoxOfDate = 0;   // Solsys_equinox_date: 1 positions of date, other J2000
};

struct SunMoonAltitudes {
    double sunAltitude = 0.0, moonAltitude = 0.0; // radians, geocentric, above the horizon
    double moonPhase = 0.0;                       // illuminated fraction 0..1
    // The theory file's missing or damaged error (0 when it was read) and its path.
    std::int16_t theoryError = 0;
    QString theoryFile;
};

// The Sun's and the Moon's altitudes at the chart instant from the chosen theory file:
// J2000 positions are carried to the true equator of the date (IAU 2006/2000A) before
// the horizontal conversion; positions asked of the date are used as they come. The
// library's refraction switch applies. A file that cannot be read leaves both bodies
// at right ascension 0 and declination 0 (of J2000 or of the date).
SunMoonAltitudes ComputeSunMoonAltitudes(const SkyBrightnessInputs &in);

// ComputeSunMoonAltitudes kept while nothing it reads changes: the instant, the site,
// the folder, both settings and the refraction switch.
class SunMoonCache {
public:
    const SunMoonAltitudes &get(const SkyBrightnessInputs &in);

private:
    struct Key {
        double julianDay, siderealTime, latitude, longitude;
        std::int16_t altitude, planetaryTheory, equinoxOfDate, refraction;
        QString dataFolder;
        bool operator==(const Key &) const = default;
    };
    std::optional<Key> m_key;
    SunMoonAltitudes m_value;
};

// Coarse measure of how crowded the chart is, 0 to 3: 1 on a small picture (under
// 30,000,000 square twips), then 1, 2, 3 above 20, 50 and 90 degrees of field.
std::int16_t ChartDetailLevel(float width, float height, float fieldMax);

} // namespace qor::chart
