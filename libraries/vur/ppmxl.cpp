#include "vur/ppmxl.h"

#include <cstdio>
#include <cstring>

namespace vur::catalog {

const TextZoneErrors PpmxlErrors{PpmxlError::CannotAccess, PpmxlError::CannotAccess, PpmxlError::Accelerator,
                                 PpmxlError::NotFound};

std::vector<TextBand> ppmxlBands()
{
    std::vector<TextBand> bands;
    bands.reserve(720);
    for (int hemisphere = 0; hemisphere < 2; ++hemisphere)
        for (int band = 0; band < 90; ++band)
            for (int part = 0; part < 4; ++part) {
                char name[16];
                std::snprintf(name, sizeof name, "%c%02d%c.dat", hemisphere == 0 ? 'n' : 's', band, 'a' + part);
                const double lo = band + 0.25 * part, hi = lo + 0.25;
                bands.push_back(hemisphere == 0 ? TextBand{name, lo, hi} : TextBand{name, -hi, -lo});
            }
    return bands;
}

int ppmxlBandIndex(int hemisphere, int band, int part)
{
    if (hemisphere < 0 || hemisphere > 1 || band < 0 || band > 89 || part < 0 || part > 3)
        return -1;
    return (hemisphere * 90 + band) * 4 + part;
}

bool ppmxlRa(std::string_view line, double &ra)
{
    // A line cut before the USNO-B magnitudes is damaged.
    if (line.size() < 145)
        return false;
    return columnNumber(line, 20, 11, ra) && ra >= 0.0 && ra < 360.0;
}

bool decodePpmxl(std::string_view line, PpmxlStar &s)
{
    s = PpmxlStar{};
    double v = 0.0;
    if (!ppmxlRa(line, s.ra) || !columnNumber(line, 31, 11, s.dec) || s.dec < -90.0 || s.dec > 90.0)
        return false;
    std::string_view id = line.substr(0, std::min<std::size_t>(19, line.size()));
    while (!id.empty() && id.front() == ' ')
        id.remove_prefix(1);
    while (!id.empty() && id.back() == ' ')
        id.remove_suffix(1);
    s.id.assign(id);
    auto real = [&](std::size_t first, std::size_t width, float &out) {
        if (columnNumber(line, first, width, v))
            out = float(v);
    };
    auto whole = [&](std::size_t first, std::size_t width, std::int16_t &out) {
        if (columnNumber(line, first, width, v) && v > -32768.0 && v < 32768.0)
            out = std::int16_t(v);
    };
    real(42, 8, s.pmRa);
    real(50, 8, s.pmDec);
    real(58, 7, s.epochRa);
    real(65, 7, s.epochDec);
    whole(72, 3, s.raError);
    whole(75, 3, s.decError);
    real(78, 5, s.pmRaError);
    real(83, 5, s.pmDecError);
    real(88, 6, s.j);
    real(94, 5, s.jError);
    real(99, 6, s.h);
    real(105, 5, s.hError);
    real(110, 6, s.k);
    real(116, 5, s.kError);
    real(121, 5, s.b1);
    real(126, 5, s.b2);
    real(131, 5, s.r1);
    real(136, 5, s.r2);
    real(141, 5, s.i);
    if (line.size() > 145) {
        std::string_view surveys = line.substr(145, 5);
        while (!surveys.empty() && (surveys.back() == ' ' || surveys.back() == '\r'))
            surveys.remove_suffix(1);
        std::memcpy(s.surveys, surveys.data(), surveys.size());
    }
    whole(151, 2, s.observations);
    whole(153, 2, s.flags);
    return true;
}

bool decodePpmxlChart(std::string_view line, double &ra, double &dec, float &pmRa, float &pmDec, float &magnitude,
                      std::string_view &id)
{
    double v = 0.0;
    if (!ppmxlRa(line, ra) || !columnNumber(line, 31, 11, dec) || dec < -90.0 || dec > 90.0)
        return false;
    pmRa = columnNumber(line, 42, 8, v) ? float(v) : 0.0f;
    pmDec = columnNumber(line, 50, 8, v) ? float(v) : 0.0f;
    // r1, r2, b1, b2, J: the first present.
    magnitude = 20.0f;
    const std::pair<std::size_t, std::size_t> columns[] = {{131, 5}, {136, 5}, {121, 5}, {126, 5}, {88, 6}};
    for (const auto &[first, width] : columns)
        if (columnNumber(line, first, width, v) && v > -1000.0 && v < 20.0) {
            magnitude = float(v);
            break;
        }
    id = line.substr(0, 19);
    while (!id.empty() && id.front() == ' ')
        id.remove_prefix(1);
    while (!id.empty() && id.back() == ' ')
        id.remove_suffix(1);
    return true;
}

float ppmxlChartMagnitude(const PpmxlStar &s)
{
    for (float m : {s.r1, s.r2, s.b1, s.b2, s.j})
        if (m > -1000.0f && m < 20.0f)
            return m;
    return 20.0f;
}

} // namespace vur::catalog
