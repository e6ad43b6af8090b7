#pragma once
// What the night graph and the planets' chart share: the night of the chart instant, the
// sky band of day, twilight and night, the hour grid and labels, and the fast altitude of a
// J2000 place over the night.
#include "chart/painter/drawsurface.h"
#include "planning/visibility/suntimes.h"

#include <QRgb>
#include <functional>

namespace qor::planning {

// The night that contains the chart instant: its evening and morning dates (local, at 0 h)
// and the UT Julian day of the local midnight between them.
struct NightOf {
    vur::DateRecord evening, morning;
    double midnightJd = 0;
};
NightOf NightOfInstant(const vur::DateRecord &instantUt, const vur::ObserverSite &site);

// The altitude (radians, geometric, no refraction) of J2000 places seen from the site over
// one night: the precession to the night's date is one matrix for the whole night (the
// pole moves 0.14" a night, far below a pixel) and the sidereal time is taken per instant.
class NightAltitudes {
public:
    NightAltitudes(double midnightJd, const vur::ObserverSite &site);
    double altitude(double ra, double dec, double jd) const;
    // The topocentric place of a body at a distance (AU), J2000 in and out.
    void topocentric(double ra, double dec, double distanceAU, double jd, double &raOut, double &decOut) const;

private:
    double siderealTime(double jd) const;

    double m_matrix[3][3];
    vur::ObserverSite m_site;
    double m_sinPhi, m_cosPhi;
    double m_jd0, m_lst0;
};

// The sky band over [0, W] twips, the day blue and the twilights graded from 239 down to 64
// and back (1,001 columns of W / 1000 twips). moonBlue, when set, gives the blue level of
// the Moon's light for a column at night fraction f (twilights take the larger of the two).
// Returns the x (twips, whole) at which the band reached sunset, end of evening twilight,
// start of morning twilight and sunrise.
struct BandMarks {
    int set = 0, dusk = 0, dawn = 0, rise = 0;
};
BandMarks DrawSkyBand(chart::DrawSurface &s, const NightSun &sun, float width, float bottom,
                      const std::function<int(float fraction)> &moonBlue = {});

// The first hour label and the offset x0 of the hour grid (twips): in local time 13 and 0;
// in UT the whole UT hours, shifted for a time zone with a fraction of an hour.
void HourGrid(bool localTime, double timeZone, float width, int &firstHour, float &x0);

// The twelve-digit constants of the time-zone shift: legal time = UT + zone.
double WrapTimeAngle(double angle);

// A colour kept with red in the lowest byte (as the settings store them) as a QRgb.
inline QRgb ColourFromSetting(std::int32_t c) { return qRgb(c & 255, (c >> 8) & 255, (c >> 16) & 255); }
inline std::int32_t ColourToSetting(QRgb c) { return qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16); }

} // namespace qor::planning
