#pragma once
// PyEphem's (python3-ephem) figures for stars of its own list, seen from a site at an instant:
// the independent reference the chart's places and altitudes are checked against.
#include "../vur/pyephem.h"

#include "vur/vur.h"

#include <sstream>
#include <string>
#include <vector>

namespace qor::test {

// PyEphem's astrometric J2000 place, azimuth (from the north) and altitudes, geometric and
// apparent, all in degrees.
struct PyEphemStar {
    double ra = 0, de = 0, azimuth = 0, geometric = 0, apparent = 0;
};

// The figures for the stars named (PyEphem's names), in order, from `site` at the UT Julian day
// `julianDay`; false when PyEphem failed. The apparent altitude is refracted through the standard
// atmosphere at the site's height (pressure falling with an e-folding height of 8,150 m, 10 °C).
inline bool pyephemStars(const vur::ObserverSite &site, double julianDay, const std::vector<std::string> &names,
                         std::vector<PyEphemStar> &out)
{
    std::ostringstream in;
    in.precision(17);
    // The site as the program holds it (radians): east longitude is minus its west longitude.
    in << -site.Longitude << ' ' << site.Latitude << ' ' << site.Altitude << ' ' << julianDay << '\n';
    for (const std::string &name : names)
        in << name << '\n';
    const std::string script =
        "import ephem, math, sys\n"
        "lon, lat, elev, jd = map(float, sys.stdin.readline().split())\n"
        "for line in sys.stdin:\n"
        "    s = ephem.star(line.strip())\n"
        "    o = ephem.Observer()\n"
        "    o.lon, o.lat, o.elevation = lon, lat, elev\n"
        "    o.date = jd - 2415020.0\n"
        "    o.epoch = ephem.J2000\n"
        "    o.pressure = 0\n"
        "    s.compute(o)\n"
        "    geometric = math.degrees(s.alt)\n"
        "    o.pressure, o.temp = 1013.25 * math.exp(-elev / 8150.0), 10.0\n"
        "    s.compute(o)\n"
        "    print('%.12f %.12f %.9f %.9f %.9f' % (math.degrees(s.a_ra), math.degrees(s.a_dec),\n"
        "          math.degrees(s.az), geometric, math.degrees(s.alt)))\n";
    bool ok = false;
    std::istringstream text(runPyEphem(script, in.str(), ok));
    out.clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
        PyEphemStar r;
        if (!(text >> r.ra >> r.de >> r.azimuth >> r.geometric >> r.apparent))
            return false;
        out.push_back(r);
    }
    return ok;
}

} // namespace qor::test
