/*
 * Derives drawing settings from the field, the picture and the sky. For the sky colour,
 * SunMoonCache::get supplies the altitudes and the Moon's phase, calling ComputeSunMoonAltitudes
 * again only when its key changes; SkyBrightnessColour takes such values, gets an index from
 * SkyBrightnessIndex and maps it to a colour. The star-size shift and the detail level depend on
 * their arguments alone.
 */
#include "chart/painter/skycolours.h"

#include "vur/vur.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace qor::chart {

namespace {
constexpr double Pi = 3.14159265359;
// A field limit of 180/d degrees, so piOver(90) is 2 degrees. It is rounded to float to compare at
// the same precision as fieldMax.
constexpr float piOver(double d) { return float(Pi / d); }
bool variableCatalogue(int code)
{
    return code == 19 || code == 20 || code == 23 || code == 31;
}
} // namespace

// Works in one of two ways. Some catalogues return a shift from the field, one of them also from
// the star count, without looking at the picture. The others, and a chart with stars off or a
// fallback catalogue, take a base that is then corrected for picture area, star count and field.
std::int16_t AutoStarSizeShift(const StarSizeShiftInput &in)
{
    const float F = in.fieldMax;
    int base = 0;
    if (in.displayStars != 0 && in.starCatalogueFallback == 0) {
        switch (in.starDatabase) {
        case 2:
        case 4:
            // Limits run from the narrowest field up and the first match wins, so their order
            // matters: 0.4 degrees gives 5 and 0.8 degrees gives 4.
            if (F < piOver(360)) return 5;
            if (F < piOver(180)) return 4;
            if (F < piOver(90)) return 3;
            if (F < piOver(60)) return 2;
            if (F < piOver(30)) return 1;
            return 0;
        case 3:
        case 16:
            if (F < piOver(720)) return 10;
            if (F < piOver(360)) return 9;
            if (F < piOver(180)) return 8;
            if (F < piOver(90)) return 7;
            return 0;
        case 12: case 15: case 18: case 22: case 27: case 28: case 33: case 36:
            if (F < piOver(720)) return 6;
            if (F < piOver(360)) return 5;
            if (F < piOver(180)) return 4;
            if (F < piOver(90)) return 3;
            return 2;
        case 32: {
            int h = 3;
            if (F < piOver(720)) h = 7;
            else if (F < piOver(360)) h = 6;
            else if (F < piOver(180)) h = 5;
            else if (F < piOver(90)) h = 4;
            // The larger count must be tested first. A field of 0.9 degrees with 12000 stars gives
            // 5 - 2 = 3.
            if (in.chartStarCount > 10000) return std::int16_t(h - 2);
            if (in.chartStarCount > 5000) return std::int16_t(h - 1);
            return std::int16_t(h);
        }
        case 19: case 23: case 31:
            base = 1;
            break;
        case 20:
            // Here the base grows with the field, from 1 under 1 degree to 6 at 60 degrees or
            // more, which offsets part of the reduction for wide fields below.
            if (F < piOver(180)) base = 1;
            else if (F < piOver(18)) base = 2;
            else if (F < piOver(9)) base = 3;
            else if (F < float(2.0 * Pi / 9.0)) base = 4;
            else if (F < piOver(3)) base = 5;
            else base = 6;
            break;
        default:
            base = 0;
            break;
        }
    }
    // Smaller pictures get smaller discs: 4000 by 4000 twips is 16,000,000 and takes one class
    // off.
    const float area = in.width * in.height;
    int s = base;
    if (area < 5000000.0f) s = base - 3;
    else if (area < 10000000.0f) s = base - 2;
    else if (area < 20000000.0f) s = base - 1;
    if (in.chartStarCount < 100) {
        ++s;
        if (variableCatalogue(in.starDatabase))
            ++s;
    }
    const int d = (in.picAspect <= 1.0f || in.fullFieldVisible == 1) ? 1 : 0;
    const bool v = variableCatalogue(in.starDatabase);
    int r;
    // Example: code 19 has base 1, less 1 for an area of 16,000,000, plus 2 for 50 stars, so s =
    // 2. At 15 degrees of field on a wide picture (d = 0) the result is 2 - 1 - 0 + 1 = 2.
    if (F > piOver(3)) r = s - 4 - d;
    else if (F > piOver(4)) r = s - 3 - d;
    else if (F > piOver(8)) r = s - 2 - d;
    else if (F > piOver(18)) r = s - 1 - d + (v ? 1 : 0);
    else if (F > piOver(24)) r = s - d + (v ? 2 : 0);
    else r = s - d + (v ? 3 : 0);
    return std::int16_t(r);
}

int SkyBrightnessIndex(double sunAlt, double moonAlt, double moonPhase, int day, int night, bool moonOn)
{
    int v;
    const double deep = -18.0 * Pi / 180.0;
    if (sunAlt >= 0) {
        v = day;
    } else if (sunAlt <= deep) {
        v = night;
    } else {
        const double b = -sunAlt * 180.0 / Pi;
        // Linear through twilight: with day 400, night 100 and the Sun at -9 degrees, 100 + 0.5 *
        // 300 = 250.
        v = night + int(std::nearbyint((1.0 - b / 18.0) * double(day - night)));
    }
    if (moonOn && moonAlt > 0) {
        // A full Moon adds 0.4 of the day-night span, here 120, giving 370. The cap keeps
        // moonlight from outshining the day.
        v += int(std::nearbyint(moonPhase * 0.4 * double(day - night)));
        v = std::min(v, day);
    }
    return v;
}

QRgb SkyBrightnessColour(double sunAlt, double moonAlt, double moonPhase, int day, int night, bool moonOn)
{
    const int v = SkyBrightnessIndex(sunAlt, moonAlt, moonPhase, day, night, moonOn);
    // Indices below 0 stay black and those above 511 stay cyan, so the channel values never leave
    // 0..255. Index 300 gives green 44 with full blue.
    if (v <= 0) return qRgb(0, 0, 0);
    if (v <= 255) return qRgb(0, 0, v);
    if (v <= 511) return qRgb(0, v - 256, 255);
    return qRgb(0, 255, 255);
}

SunMoonAltitudes ComputeSunMoonAltitudes(const SkyBrightnessInputs &in)
{
    const QString file = in.planetaryTheory == 1 ? QStringLiteral("vur.b98") : QStringLiteral("vur.bdl");
    const QByteArray path = QDir(in.dataFolder).filePath(file).toLocal8Bit();
    const double jd = vur::Date2JulianDay(in.instant.Date);
    // Library frame 1: astrometric J2000; 0: apparent place of the date.
    const std::int16_t frame = in.equinoxOfDate == 1 ? 0 : 1;
    double first = 0, last = 0;
    std::int16_t error = 0;
    double ra[10] = {}, de[10] = {}, phase[10] = {}, diameter[10] = {}, magnitude[10] = {}, distance[10] = {};
    SunMoonAltitudes a;
    // The boundaries come first because the ephemeris call needs them. When they cannot be read
    // the arrays keep their zeros, and only a missing or damaged file is reported to the caller.
    if (vur::GetSLP98Boundaries(path.constData(), first, last, error) != 0) {
        if (error == vur::ErrTheoryFileMissing || error == vur::ErrTheoryFileDamaged) {
            a.theoryError = error;
            a.theoryFile = QString::fromLocal8Bit(path);
        }
    } else
        vur::EphemerisBdLEquatorial(in.planetaryTheory, first, last, -1, jd, path.constData(), frame, ra, de, phase,
                                    diameter, magnitude, distance, error);
    // Body 0 is the Sun and body 9 the Moon in the arrays.
    auto altitude = [&](int body) {
        double r = ra[body], d = de[body];
        if (frame == 1)
            vur::Precession(jd, 1, ra[body], de[body], r, d);
        double azimuth = 0, alt = 0;
        vur::Equa2Horiz(0, r, d, in.instant.SiderealTime, in.site, azimuth, alt);
        return alt;
    };
    a.sunAltitude = altitude(0);
    a.moonAltitude = altitude(9);
    a.moonPhase = phase[9];
    return a;
}

const SunMoonAltitudes &SunMoonCache::get(const SkyBrightnessInputs &in)
{
    // The refraction switch is library state rather than an input, so it has to be in the key for
    // a change of it to be noticed. The returned reference points at the kept value, which a later
    // call with other inputs overwrites.
    const Key key{vur::Date2JulianDay(in.instant.Date), in.instant.SiderealTime, in.site.Latitude,
                  in.site.Longitude, in.site.Altitude, in.planetaryTheory, in.equinoxOfDate,
                  vur::RefractionInDLL(), in.dataFolder};
    if (!m_key || !(*m_key == key)) {
        m_value = ComputeSunMoonAltitudes(in);
        m_key = key;
    }
    return m_value;
}

std::int16_t ChartDetailLevel(float width, float height, float fieldMax)
{
    std::int16_t level = 0;
    if (width * height < 30000000.0f)
        level = 1;
    // A wide field overrides the picture's size: 5000 by 5000 twips gives 1 at 10 degrees of field
    // but 2 at 60.
    if (fieldMax > float(Pi / 2.0)) return 3;
    if (fieldMax > float(5.0 * Pi / 18.0)) return 2;
    if (fieldMax > float(Pi / 9.0)) return 1;
    return level;
}

} // namespace qor::chart
