/*
 * Turns fixed-column catalogue lines into stars and names the zone files with their declination
 * spans. The decoders are nested: cmc15Ra checks the line length and right ascension,
 * decodeCmc15Chart adds what the chart needs, and decodeCmc15 fills in the rest. Only a short line
 * or a bad place refuses a star; another unusable field keeps its default.
 */
#include "vur/cmc15.h"

#include <cstdio>

namespace vur::catalog {

const TextZoneErrors Cmc15Errors{Cmc15Error::CannotAccess, Cmc15Error::DataRead, Cmc15Error::Accelerator,
                                 Cmc15Error::NotFound};

std::vector<TextBand> cmc15Bands()
{
    std::vector<TextBand> bands;
    bands.reserve(Cmc15Zones);
    for (int z = 0; z < Cmc15Zones; ++z) {
        char name[16];
        std::snprintf(name, sizeof name, "cmc15_%02d.dat", z);
        // Zone 10 gives cmc15_10.dat, from -40 to -35 degrees.
        bands.push_back({name, -90.0 + 5.0 * z, -85.0 + 5.0 * z});
    }
    return bands;
}

namespace {

constexpr std::size_t MinLine = 107;

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

} // namespace

bool cmc15Ra(std::string_view line, double &ra)
{
    // A line cut before the photometric flag is damaged.
    if (line.size() < MinLine)
        return false;
    return columnNumber(line, 21, 11, ra) && ra >= 0.0 && ra < 360.0;
}

bool decodeCmc15Chart(std::string_view line, double &ra, double &dec, float &magnitude, std::string_view &id)
{
    double v = 0.0;
    if (!cmc15Ra(line, ra) || !columnNumber(line, 33, 11, dec) || dec < -90.0 || dec > 90.0)
        return false;
    magnitude = 20.0f;
    // The first value strictly between -1000 and 20 wins: r' 20.5 with J 14.2 gives 14.2.
    for (std::size_t first : {73u, 86u})
        if (columnNumber(line, first, 6, v) && v > -1000.0 && v < 20.0) {
            magnitude = float(v);
            break;
        }
    // This view points into line, so it must not outlive the caller's buffer.
    id = trimmed(line.substr(0, 19));
    return true;
}

bool decodeCmc15(std::string_view line, Cmc15Star &s)
{
    // Reset first, because the lambdas below leave refused fields untouched and a reused star
    // would keep old values.
    s = Cmc15Star{};
    float magnitude = 0.0f;
    std::string_view id;
    if (!decodeCmc15Chart(line, s.ra, s.dec, magnitude, id))
        return false;
    s.id.assign(id);
    double v = 0.0;
    auto real = [&](std::size_t first, std::size_t width, float &out) {
        if (columnNumber(line, first, width, v) && v > -1e6 && v < 1e6)
            out = float(v);
    };
    auto whole = [&](std::size_t first, std::size_t width, std::int16_t &out) {
        // Tested before the cast, since converting a double outside the int16_t range is
        // undefined.
        if (columnNumber(line, first, width, v) && v > -32768.0 && v < 32768.0)
            out = std::int16_t(v);
    };
    real(45, 4, s.raDeviation);
    real(50, 4, s.decDeviation);
    whole(55, 5, s.epochDays);
    whole(61, 3, s.observations);
    whole(65, 3, s.astrometric);
    whole(69, 3, s.photometric);
    real(73, 6, s.r);
    real(80, 5, s.magDeviation);
    real(86, 6, s.j);
    real(93, 6, s.h);
    real(100, 6, s.k);
    whole(107, 1, s.photometricFlag);
    return true;
}

} // namespace vur::catalog
