#include "planning/ephemeris/ephemerisjob.h"

#include "vur/acposition.h"
#include "vur/objectinfo.h"
#include "vur/vur.h"

#include <QLocale>
#include <cmath>

namespace qor::planning {

namespace {

constexpr int kMaxRowsPerBody = 1000;
// Processing order of the body codes: Sun, Moon, the planets, the asteroid, the comet.
constexpr int kOrder[12] = {0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11};

bool readNumber(const EphemerisRequest &r, const QString &text, double &value)
{
    if (r.readNumber)
        return r.readNumber(text, value);
    bool ok = false;
    value = QLocale().toDouble(text.trimmed(), &ok);
    return ok;
}

bool counts(const EphemerisRequest &r, int code)
{
    if (!r.ticked[std::size_t(code)])
        return false;
    if (code == EphemerisAsteroidCode)
        return r.asteroid.has_value();
    if (code == EphemerisCometCode)
        return r.comet.has_value();
    return true;
}

// The site's sidereal time and latitude in the frame of the places at the UT instant `jdUT`. In
// the J2000 frame the site's zenith is taken to J2000 first, so that precession does not tilt
// the parallax (20" for the Moon in 2024 otherwise).
struct SiteFrame {
    double lst = 0, latitude = 0;
};
SiteFrame siteFrame(const vur::ObserverSite &site, bool j2000, double jdUT, double lst)
{
    SiteFrame f{lst, site.Latitude};
    if (j2000) {
        double zra = 0, zde = 0;
        vur::Precession(jdUT, -1, lst, site.Latitude, zra, zde);
        f.lst = zra;
        f.latitude = zde;
    }
    return f;
}

// The topocentric place of a body at `distance` AU seen from the site in that frame.
void topocentric(const vur::ObserverSite &site, const SiteFrame &frame, double distance, double &ra, double &de)
{
    vur::ObserverSite s = site;
    s.Latitude = frame.latitude;
    vur::Parallax(s, distance, frame.lst, ra, de, ra, de);
}

// SideralTime of the instant's calendar reading (JulianDay2Date rounds to the millisecond). Its
// nutation is the precession-nutation matrix's, kept by the library for the Precession that
// follows at the same instant: one IAU 2000A series instead of two, the same value.
double siderealAt(double jdUT, const vur::ObserverSite &site)
{
    vur::DateRecord d;
    vur::JulianDay2Date(jdUT, 1, d);
    const double jd = vur::Date2JulianDay(d);
    double toDate[3][3];
    vur::PrecessionMatrix(jd, toDate);
    return vur::SideralTime2(jd, site.Longitude, toDate);
}

} // namespace

double EphemerisStepDays(double count, int unit)
{
    switch (unit) {
    case 0: return count / 86400.0;
    case 1: return count / 1440.0;
    case 2: return count / 24.0;
    case 3: return count;
    case 4: return count * 7.0;
    case 5: return count * 30.41;
    case 6: return count * 365.0;
    default: return 0.0;
    }
}

EphemerisCheck CheckEphemerisRequest(const EphemerisRequest &r)
{
    EphemerisCheck c;
    for (int code : kOrder)
        if (counts(r, code))
            c.order[std::size_t(c.bodies++)] = code;
    if (c.bodies == 0) {
        c.message = 823;
        c.second = 827;
        return c;
    }
    if (!readNumber(r, r.firstText, c.first) || !readNumber(r, r.lastText, c.last)) {
        c.message = 824;
        c.second = 827;
        return c;
    }
    if (!(c.last > c.first)) {
        c.message = 825;
        c.second = 827;
        return c;
    }
    vur::DateRecord a, b;
    if (vur::JulianDay2Date(c.first, 1, a) < 0 || vur::JulianDay2Date(c.last, 1, b) < 0 || a.Year < r.firstYear
        || a.Year > r.lastYear || b.Year < r.firstYear || b.Year > r.lastYear) {
        c.message = 826;
        c.second = 827;
        c.freeLine = QStringLiteral("%1 / %2").arg(r.firstYear).arg(r.lastYear);
        return c;
    }
    // A step that is empty, not a number, zero or negative, or without a unit, would divide
    // by zero or never end: refused before anything is computed.
    double count = 0;
    if (!readNumber(r, r.stepText, count) || !(count > 0) || r.stepUnit < 0 || r.stepUnit > 6) {
        c.message = 540;
        c.second = 827;
        return c;
    }
    c.step = EphemerisStepDays(count, r.stepUnit);
    const double steps = std::nearbyint((c.last - c.first) / c.step);
    if (!(steps + 1 <= kMaxRowsPerBody)) {
        c.tooManyRows = true;
        c.rowsPerBody = kMaxRowsPerBody;
    } else {
        c.rowsPerBody = int(steps) + 1;
    }
    c.totalRows = 1 + c.bodies * (c.rowsPerBody + 1);
    return c;
}

EphemerisJob::EphemerisJob(EphemerisRequest request) : m_req(std::move(request)), m_check(CheckEphemerisRequest(m_req))
{
    if (!m_check.ok()) {
        m_finished = true;
        return;
    }
    m_rows.reserve(std::size_t(m_check.totalRows));
    m_values.reserve(std::size_t(m_check.rowsPerBody * m_check.bodies));
}

bool EphemerisJob::startBody()
{
    ++m_bodyIndex;
    if (m_bodyIndex >= m_check.bodies) {
        m_finished = true;
        return false;
    }
    m_code = m_check.order[std::size_t(m_bodyIndex)];
    EphemerisRow heading;
    heading.blockHeading = true;
    if (m_code <= 9)
        heading.name = m_req.bodyNames[std::size_t(m_code)];
    else
        heading.name = m_code == EphemerisAsteroidCode ? m_req.asteroid->name : m_req.comet->name;
    m_rows.push_back(heading);
    m_jd = m_check.first;
    m_steps = 0;
    m_haveDate = false;
    // The element places belong to one body: the comet's block starts again from the first
    // date, over days the asteroid's block has left in the cache.
    m_elementDays.clear();
    m_bodyActive = true;
    return true;
}

bool EphemerisJob::planetPlaces(double jdUT)
{
    if (m_places.size() < std::size_t(m_check.rowsPerBody))
        m_places.resize(std::size_t(m_check.rowsPerBody));
    TenBodies &p = m_places[std::size_t(m_steps)];
    if (p.computed && p.jd == jdUT)
        return p.ok;
    std::int16_t error = 0;
    const QByteArray path = m_req.theoryPath.toLocal8Bit();
    p.ok = vur::EphemerisBdLEquatorial(m_req.theory, m_req.firstJd, m_req.lastJd, -1, jdUT, path.constData(),
                                       m_req.equinoxOfDate ? 0 : 1, p.ra.data(), p.de.data(), p.phase.data(),
                                       p.diam.data(), p.mag.data(), p.dist.data(), error)
           >= 0;
    p.computed = true;
    p.jd = jdUT;
    return p.ok;
}

const EphemerisJob::SiteFrameAt &EphemerisJob::rowSiteFrameAt(double jdUT)
{
    if (m_siteFrames.size() < std::size_t(m_check.rowsPerBody))
        m_siteFrames.resize(std::size_t(m_check.rowsPerBody));
    SiteFrameAt &f = m_siteFrames[std::size_t(m_steps)];
    if (!f.computed || f.jd != jdUT) {
        const SiteFrame s = siteFrame(m_req.site, !m_req.equinoxOfDate, jdUT, siderealAt(jdUT, m_req.site));
        f = {true, jdUT, s.lst, s.latitude};
    }
    return f;
}

const EphemerisJob::ElementPlace &EphemerisJob::elementJ2000(const EphemerisElementBody &body, double jd)
{
    auto it = m_elementDays.find(jd);
    if (it != m_elementDays.end())
        return it->second;
    // Days more than one before this one are not asked again (dates only grow).
    m_elementDays.erase(m_elementDays.begin(), m_elementDays.lower_bound(jd - 2.0));
    ElementPlace p;
    float ra = 0, de = 0, x = 0, y = 0, mag = 0, distance = 0;
    const QByteArray path = m_req.theoryPath.toLocal8Bit();
    p.ok = vur::ComputeACObjectPosition(m_req.theory, body.isAsteroid, 0, 0, body.elements, body.h, body.g,
                                        body.magnitudeLaw, jd, m_req.site, m_req.centreRA, m_req.centreDE,
                                        m_req.field, m_req.rotation, m_req.mirror, m_req.earthSunDistance,
                                        path.constData(), ra, de, x, y, mag, distance)
           >= 0;
    // RiseSet is given topocentric J2000 places.
    p.ra = ra;
    p.de = de;
    topocentric(m_req.site, siteFrame(m_req.site, true, jd, siderealAt(jd, m_req.site)), distance, p.ra, p.de);
    return m_elementDays.emplace(jd, p).first->second;
}

bool EphemerisJob::computeRow()
{
    const vur::ObserverSite &site = m_req.site;
    // The row's instant is the first plus its number of steps (a running sum drifts: 720
    // one-minute steps end 2.6 ms early), and everything of the row belongs to the date and
    // time it shows, rounded to the second: a row shown at 00:00:00 has that day's rise,
    // transit and set even when its instant falls a fraction of a second before midnight.
    m_jd = m_check.first + double(m_steps) * m_check.step;
    vur::DateRecord date;
    vur::JulianDay2Date(m_jd, 1, date);
    date = EphemerisShownDate(date);
    vur::DateRecord day = date;
    day.Hour = day.Minute = 0;
    day.Second = 0;
    const double d0 = vur::Date2JulianDay(day);
    const double jdUT = m_req.localTime ? m_jd - site.TimeZone / 24.0 : m_jd;
    auto rowSiteFrame = [this](double jd) {
        const SiteFrameAt &f = rowSiteFrameAt(jd);
        return SiteFrame{f.lst, f.latitude};
    };
    const bool sameDate = m_haveDate && date.Day == m_date.Day && date.Month == m_date.Month
                          && date.Year == m_date.Year;

    EphemerisRowValues v;
    v.code = m_code;
    v.jd = m_jd;
    v.jdUT = jdUT;
    const QByteArray path = m_req.theoryPath.toLocal8Bit();
    if (m_code <= 9) {
        if (!planetPlaces(jdUT)) {
            m_failure = 830;
            return false;
        }
        const std::size_t b = std::size_t(m_code);
        const TenBodies &p = m_places[std::size_t(m_steps)];
        v.ra = p.ra[b];
        v.de = p.de[b];
        v.magnitude = p.mag[b];
        v.phase = p.phase[b];
        v.diameter = p.diam[b];
        v.distance = p.dist[b];
        if (m_req.topocentric)
            topocentric(site, rowSiteFrame(jdUT), p.dist[b], v.ra, v.de);
        if (!sameDate) {
            // Equal to vur::SampleRiseTransitSet(code, d0, path, 1, site, ...), from samples
            // shared by the table's bodies and days.
            if (!m_events3) {
                m_events3 = std::make_unique<SharedRiseTransitSet>(path, site, 1);
                std::array<bool, 10> bodies{};
                for (int i = 0; i < m_check.bodies; ++i)
                    if (m_check.order[std::size_t(i)] <= 9)
                        bodies[std::size_t(m_check.order[std::size_t(i)])] = true;
                m_events3->setBodies(bodies);
            }
            const SampledEvents e = m_events3->events(m_code, d0);
            m_events = FormatSampledEvents(e.status, e.rise, e.transit, e.set, m_req.localTime, site.TimeZone);
            m_eventValues.status = e.status;
            m_eventValues.rise = e.rise;
            m_eventValues.transit = e.transit;
            m_eventValues.set = e.set;
        }
    } else {
        const EphemerisElementBody &body = m_code == EphemerisAsteroidCode ? *m_req.asteroid : *m_req.comet;
        EphemerisElementPlace &place = m_code == EphemerisAsteroidCode ? m_asteroidPlace : m_cometPlace;
        const int failure = m_code == EphemerisAsteroidCode ? 865 : 866;
        auto compute = [&](double jd, std::int16_t equinoxOfDate, float &ra, float &de, float &x, float &y,
                           float &mag, float &dist) {
            return vur::ComputeACObjectPosition(m_req.theory, body.isAsteroid, equinoxOfDate, 0, body.elements,
                                                body.h, body.g, body.magnitudeLaw, jd, site, m_req.centreRA,
                                                m_req.centreDE, m_req.field, m_req.rotation, m_req.mirror,
                                                m_req.earthSunDistance, path.constData(), ra, de, x, y, mag, dist,
                                                m_req.refraction)
                   >= 0;
        };
        float ra = 0, de = 0, x = 0, y = 0, mag = 0, dist = 0;
        if (!compute(jdUT, m_req.equinoxOfDate ? 1 : 0, ra, de, x, y, mag, dist)) {
            m_failure = failure;
            return false;
        }
        place = {true, mag, ra, de, x, y};
        v.ra = ra;
        v.de = de;
        v.magnitude = mag;
        v.distance = dist;
        if (m_req.topocentric) {
            topocentric(site, rowSiteFrame(jdUT), dist, v.ra, v.de);
            place.ra = float(v.ra);
            place.de = float(v.de);
        }
        // The stored single-precision values are what the table shows.
        v.ra = place.ra;
        v.de = place.de;
        if (!sameDate) {
            // RiseSet precesses J2000 places to the day itself: it is given J2000 places,
            // topocentric whatever the table shows.
            double ras[3] = {}, des[3] = {};
            for (int k = 0; k < 3; ++k) {
                const double jd = d0 + (k - 1);
                const ElementPlace &e = elementJ2000(body, jd);
                if (!e.ok) {
                    m_failure = failure;
                    return false;
                }
                ras[k] = e.ra;
                des[k] = e.de;
            }
            double rise = 0, transit = 0, set = 0;
            const std::int16_t status = vur::RiseSet(std::int16_t(m_code), site, day, ras, des, rise, transit, set);
            m_events = FormatAngleEvents(status, rise, transit, set, m_req.localTime, site.TimeZone);
            m_eventValues.status = status;
            m_eventValues.rise = rise;
            m_eventValues.transit = transit;
            m_eventValues.set = set;
        }
    }
    if (!sameDate) {
        m_haveDate = true;
        m_date = date;
    }
    v.status = m_eventValues.status;
    v.rise = m_eventValues.rise;
    v.transit = m_eventValues.transit;
    v.set = m_eventValues.set;

    const QChar sep = m_req.decimalSeparator;
    EphemerisRow row;
    row.cells[0] = FormatEphemerisDateTime(date);
    row.cells[1] = FormatEphemerisRA(v.ra, m_req.decimalsCode, sep);
    row.cells[2] = FormatEphemerisDE(v.de, m_req.decimalsCode, sep);
    row.cells[3] = FormatEphemerisMagnitude(m_code, v.magnitude, sep);
    row.cells[4] = FormatEphemerisPhase(m_code, v.phase, sep);
    row.cells[5] = FormatEphemerisDiameter(m_code, v.diameter, sep);
    row.cells[6] = m_events.rise;
    row.cells[7] = m_events.transit;
    row.cells[8] = m_events.set;
    m_rows.push_back(std::move(row));
    m_values.push_back(v);
    ++m_rowsDone;

    ++m_steps;
    if (m_check.first + double(m_steps) * m_check.step > m_check.last || m_steps >= m_check.rowsPerBody)
        m_bodyActive = false;
    return true;
}

bool EphemerisJob::runSlice(std::chrono::nanoseconds budget)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + budget;
    while (!m_finished) {
        if (m_cancelled) {
            m_finished = true;
            break;
        }
        if (!m_bodyActive && !startBody())
            break;
        if (!computeRow()) {
            m_finished = true;
            break;
        }
        if (Clock::now() >= end)
            break;
    }
    return m_finished;
}

void EphemerisJob::runAll()
{
    while (!runSlice(std::chrono::hours(1))) {
    }
}

EphemerisTable EphemerisJob::table() const
{
    EphemerisTable t;
    t.heading = m_req.heading;
    t.decimalsCode = m_req.decimalsCode;
    t.rows = m_rows;
    const std::size_t total = std::size_t(std::max(0, m_check.totalRows - 1));
    if (t.rows.size() < total)
        t.rows.resize(total);
    return t;
}

} // namespace qor::planning
