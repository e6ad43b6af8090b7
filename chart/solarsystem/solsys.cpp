/*
 * Keeps one shared set of places, phases, sizes and distances for the chart instant and answers
 * separate one-body questions that leave that set alone. InitSolarSystem has to run first, because
 * the theory's file name and day range it selects go into every ephemeris call.
 * ComputeSolarSystemPositions then refills the set, unless a key of instant, site and settings
 * shows that nothing has changed. When the theory fails, the error is reported, the solar system
 * is switched off and the key is dropped, so the next call tries again.
 */
#include "chart/solarsystem/solsys.h"

#include "core/fileio.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "vur/solarsystem.h"
#include "vur/vur.h"

#include <QDir>
#include <cmath>

namespace qor::chart {

using core::DblKey;
using core::IntKey;
using core::StrKey;

namespace {

constexpr double kPi = 3.14159265359;
// Step telling a waxing Moon from a waning one, days.
constexpr double kWaxingStep = 0.0007;
// Mean length of a lunation in days, added to an age that comes out negative because the month's
// new Moon is still ahead.
constexpr double kLunation = 29.530588;

// The library takes plain char pointers, so callers keep the returned array in a named variable
// for as long as they use its constData().
QByteArray localPath(const QString &path) { return QDir::toNativeSeparators(path).toLocal8Bit(); }

} // namespace

SolarBodyStyle defaultSolarBodyStyle()
{
    // Both arrays are indexed by body number, Sun first and Moon last. The limits are radians:
    // pi/9 lets the Sun and the Moon appear as discs from a 20 degree field down, while Pluto's
    // pi/10800 asks for a field of one arcminute.
    SolarBodyStyle s;
    s.DiscFieldLimit = {float(kPi / 9),
                        float(kPi / 900),
                        float(kPi / 90),
                        float(21.99114857513 / 10800),
                        float(kPi / 180),
                        float(34.55751918949 / 5400),
                        float(21.99114857513 / 10800),
                        float(kPi / 3600),
                        float(kPi / 10800),
                        float(kPi / 9)};
    s.BodyColour = {qRgb(255, 255, 100), qRgb(192, 192, 192), qRgb(0, 128, 0), qRgb(255, 0, 0),
                    qRgb(128, 0, 0),     qRgb(255, 0, 255),   qRgb(0, 255, 0), qRgb(0, 0, 128),
                    qRgb(128, 128, 0),   qRgb(0, 0, 255)};
    return s;
}

std::int16_t MoonPictureIndexFor(double k, bool latitudeSouth, bool waxing)
{
    const bool normal = MoonLitOnRight(latitudeSouth, waxing);
    // New and full Moon have one picture each and are settled before the side counts; mirroring 1
    // would give 17, outside the range.
    if (k < 0.0625)
        return 1;
    if (k > 0.9375)
        return 9;
    int n = 0; // 2..8 in the normal order
    // The limits lie halfway between eighths, and a value exactly on one goes to the picture
    // nearer half Moon: 0.1875 gives 3 and 0.8125 gives 7.
    if (k < 0.1875)
        n = 2;
    else if (k < 0.3125)
        n = 3;
    else if (k < 0.4375)
        n = 4;
    else if (k <= 0.5625)
        n = 5;
    else if (k <= 0.6875)
        n = 6;
    else if (k <= 0.8125)
        n = 7;
    else
        n = 8;
    // Mirrored pictures count backwards: k = 0.3 gives 3 when lit on the right and 15 when lit on
    // the left.
    return std::int16_t(normal ? n : 18 - n);
}

bool Solsys::Key::operator==(const Key &o) const
{
    // Doubles are compared exactly, so the smallest change of time or site recomputes. The
    // theory's day range is not compared, which is why SelectPlanetaryTheory has to clear
    // m_lastKeyValid itself.
    return jd == o.jd && lst == o.lst && site.Latitude == o.site.Latitude && site.Longitude == o.site.Longitude
           && site.Altitude == o.site.Altitude && path == o.path && theory == o.theory && frame == o.frame
           && topo == o.topo && south == o.south;
}

// The context holds references, so the settings, messages, instant, site and clock must outlive
// this object; their current values are read at each call.
Solsys::Solsys(SolsysContext context) : m_ctx(context) {}

QString Solsys::theoryPath() const
{
    return QDir(m_ctx.params.get(StrKey::Catalog_path)).filePath(m_range.TheoryFileName);
}

std::int16_t Solsys::frameFlag() const { return m_ctx.params.get(IntKey::Solsys_equinox_date) == 1 ? 0 : 1; }

void Solsys::reportError(std::int16_t error, std::int16_t quietWhenFolderReported, const QString &file)
{
    // Returning before the insert leaves the number unrecorded, so the box can still appear once
    // the folder flag is back at -1.
    if (error == quietWhenFolderReported && !folderWarningsOn())
        return;
    // A failing theory fails again at every computation (each second with the fast
    // timer): its box is shown once per run.
    if (!m_errorsShown.insert(error).second)
        return;
    if (file.isEmpty()) {
        m_ctx.messages.MsgRes(error, -1);
        return;
    }
    // What stands at the file's place when it is not a readable file: missing, a FIFO...
    QString text = QDir::toNativeSeparators(file);
    int openError = 0;
    if (const core::FileReadStatus found = core::RegularFileStatus(file, &openError); found != core::FileReadStatus::Read)
        text += core::kCrLf + core::FileReadStatusText(m_ctx.messages.texts(), found, openError);
    m_ctx.messages.MsgResText(error, text, -1);
}

void Solsys::SwitchOff()
{
    // The settings are changed before the hook runs, so the hook already sees them off. The
    // positions stay as they are; only the key is dropped, so that switching on again recomputes.
    core::ParamStore &p = m_ctx.params;
    p.set(IntKey::Solsys_display, 0);
    p.set(IntKey::Solsys_ac, 0);
    p.set(IntKey::Solsys_paths, 0);
    m_lastKeyValid = false;
    if (hooks.switchedOff)
        hooks.switchedOff();
}

void Solsys::SelectPlanetaryTheory()
{
    const core::ParamStore &p = m_ctx.params;
    const bool slp98 = p.get(IntKey::Solsys_planetary_pos) != 0;
    m_range.TheoryFileName = slp98 ? QStringLiteral("vur.b98") : QStringLiteral("vur.bdl");
    m_lastKeyValid = false;
    if (!slp98) {
        // This file's range is fixed here, not read. The years are the complete ones: the days run
        // from early December 1986 to 20 January 2010.
        m_range.FirstYear = 1987;
        m_range.LastYear = 2009;
        m_range.FirstJulianDay = 2446768.5;
        m_range.LastJulianDay = 2455216.5;
        return;
    }
    double first = 0, last = 0;
    std::int16_t error = 0;
    const QByteArray path = localPath(theoryPath());
    // Anything but 0 is a failure; the years and days of the previous range then stay in m_range.
    if (vur::GetSLP98Boundaries(path.constData(), first, last, error) != 0) {
        reportError(error, vur::ErrTheoryFileMissing, theoryPath());
        SwitchOff();
        m_positions.SunDistanceAU = 1.0;
        return;
    }
    m_range.FirstJulianDay = first;
    m_range.LastJulianDay = last;
    vur::DateRecord d;
    vur::JulianDay2Date(first, 1, d);
    // The years stop one short of the file's ends so that each is covered in full: a file starting
    // within 1900 and ending within 2100 gives 1901 to 2099.
    m_range.FirstYear = std::int16_t(d.Year + 1);
    vur::JulianDay2Date(last, 1, d);
    m_range.LastYear = std::int16_t(d.Year - 1);
}

void Solsys::InitSolarSystem()
{
    SelectPlanetaryTheory();
    MoonPhaseImageIndex = -1;
    ResetPlanetPositionCache();
    // The points are read into local vectors and moved in only on success, so a failed read keeps
    // the earlier ones. It turns off the ecliptic only, not the solar system.
    std::vector<float> ra(vur::EclipticPointCount), de(vur::EclipticPointCount);
    std::int16_t error = 0;
    const QByteArray sun = localPath(QDir(m_ctx.params.get(StrKey::Catalog_path)).filePath(QStringLiteral("vur.sun")));
    const bool ok = vur::GetEclipticData(sun.constData(), ra.data(), de.data(), error) >= 0;
    if (ok) {
        m_eclipticRA = std::move(ra);
        m_eclipticDE = std::move(de);
    } else {
        reportError(error, vur::ErrSunFileMissing, QString::fromLocal8Bit(sun));
        m_ctx.params.set(IntKey::Solsys_ecliptic, 0);
    }
    if (hooks.eclipticAvailable)
        hooks.eclipticAvailable(ok);
    m_style = defaultSolarBodyStyle();
}

void Solsys::equinoxReminder()
{
    core::ParamStore &p = m_ctx.params;
    // The PC clock is used, not the chart instant, so moving the chart through time does not bring
    // the reminder up.
    const double now = vur::Date2JulianDay(m_ctx.clock.read());
    if (now <= p.get(DblKey::Reminder_equinox))
        return;
    // The next date is stored before the message is shown, so a call arriving while it is open
    // returns at once.
    p.set(DblKey::Reminder_equinox, now + 90.0);
    m_ctx.messages.MsgInfoRes3(7081, 7082, 7083);
}

void Solsys::ComputeSolarSystemPositions()
{
    const core::ParamStore &p = m_ctx.params;
    const std::int16_t frame = frameFlag();
    if (frame == 0)
        equinoxReminder();

    Key key;
    key.jd = vur::Date2JulianDay(m_ctx.instant.Date);
    key.lst = m_ctx.instant.SiderealTime;
    key.site = m_ctx.site;
    key.path = theoryPath();
    key.theory = p.get(IntKey::Solsys_planetary_pos);
    key.frame = frame;
    key.topo = p.get(IntKey::Solsys_topo);
    key.south = p.get(IntKey::Latitude_south);
    if (m_lastKeyValid && key == m_lastKey)
        return;
    // The arrays are overwritten in place below, so the old key must not vouch for them if a step
    // fails and returns early.
    m_lastKeyValid = false;
    ++m_computations;

    const QByteArray path = localPath(key.path);
    SolarSystemPositions &s = m_positions;
    std::int16_t error = 0;
    // Body -1 asks for all ten at once; a negative result means failure.
    if (vur::EphemerisBdLEquatorial(key.theory, m_range.FirstJulianDay, m_range.LastJulianDay, -1, key.jd,
                                    path.constData(), frame, s.RightAscension.data(), s.Declination.data(),
                                    s.Phase.data(), s.ApparentDiameter.data(), s.Magnitude.data(),
                                    s.DistanceAU.data(), error)
        < 0) {
        reportError(error, vur::ErrTheoryFileMissing, key.path);
        SwitchOff();
        s.SunDistanceAU = 1.0;
        return;
    }
    s.SunDistanceAU = s.DistanceAU[0];

    double ra[10], de[10], phase[10], diameter[10], magnitude[10], distance[10];
    // The Moon is computed again about 60 seconds later (0.0007 day) to see which way its phase
    // moves. The results go to local arrays to keep the chart instant's values, and the frame does
    // not matter since only the phase is read.
    if (vur::EphemerisBdLEquatorial(key.theory, m_range.FirstJulianDay, m_range.LastJulianDay, vur::Moon,
                                    key.jd + kWaxingStep, path.constData(), 0, ra, de, phase, diameter, magnitude,
                                    distance, error)
        < 0) {
        reportError(error, 0);
        SwitchOff();
        return;
    }
    s.MoonWaxing = phase[vur::Moon] > s.Phase[vur::Moon] ? -1 : 0;

    if (key.topo == 1) {
        // The parallax is applied in the frame of the places: in J2000 the observer's
        // zenith (local sidereal time and latitude, of date) is taken to J2000 first, so
        // that the 0.3 degree a quarter century of precession turns the hour angle by does
        // not tilt the Moon's parallax (2.4" at Paris on 2024-01-15, growing with the years).
        vur::ObserverSite site = m_ctx.site;
        double lst = key.lst;
        if (frame == 1) {
            double zra = 0, zde = 0;
            vur::Precession(key.jd, -1, key.lst, m_ctx.site.Latitude, zra, zde);
            lst = zra;
            site.Latitude = zde;
        }
        // The places are corrected in place, so this must run exactly once per fresh ephemeris;
        // the early return on an unchanged key keeps it from being applied twice.
        for (int i = 0; i < SolarBodyCount; ++i)
            vur::Parallax(site, s.DistanceAU[i], lst, s.RightAscension[i], s.Declination[i], s.RightAscension[i],
                          s.Declination[i]);
    }

    s.MoonPictureIndex = MoonPictureIndexFor(s.Phase[vur::Moon], key.south == 1, s.MoonWaxing == -1);

    // The age from the new Moon of the instant's month, found once per month: the same
    // day-by-day search ComputeMoonAge makes, run for the month's last second.
    vur::DateRecord d;
    vur::JulianDay2Date(key.jd, 1, d);
    if (!m_moonAge.valid || m_moonAge.year != d.Year || m_moonAge.month != d.Month || m_moonAge.path != key.path) {
        vur::DateRecord end;
        end.Year = d.Year;
        end.Month = d.Month;
        end.Day = vur::DaysInMonth(d.Month, d.Year);
        end.Hour = 23;
        end.Minute = 59;
        end.Second = 59.0;
        const double probe = vur::Date2JulianDay(end);
        // Stepping back by the age at the month's end gives the date of the last new Moon in or
        // before that month.
        m_moonAge.newMoon = probe - vur::ComputeMoonAge(path.constData(), probe);
        m_moonAge.year = d.Year;
        m_moonAge.month = d.Month;
        m_moonAge.path = key.path;
        m_moonAge.valid = true;
    }
    // With the new Moon on day 20.0, day 25.0 gives an age of 5 days, while day 5.0 gives -15 and,
    // one lunation added, 14.53.
    double age = key.jd - m_moonAge.newMoon;
    if (m_moonAge.newMoon > key.jd)
        age += kLunation;
    s.MoonAgeDays = age;

    // The key is stored only now that every step has succeeded.
    m_lastKey = key;
    m_lastKeyValid = true;
}

std::int16_t Solsys::GetBodyEphemeris(std::int16_t body, double julianDay, double &ra, double &de, double &phase,
                                      double &diameter, double &magnitude, double &distance) const
{
    double a[10] = {}, b[10] = {}, c[10] = {}, d[10] = {}, e[10] = {}, f[10] = {};
    std::int16_t error = 0;
    const QByteArray path = localPath(theoryPath());
    // A number outside 0..9 is answered with the Sun. The arrays start at zero, so the caller must
    // look at the returned error before trusting a zero result.
    const int i = body < 0 || body > 9 ? 0 : body;
    vur::EphemerisBdLEquatorial(m_ctx.params.get(IntKey::Solsys_planetary_pos), m_range.FirstJulianDay,
                                m_range.LastJulianDay, std::int16_t(i), julianDay, path.constData(), frameFlag(), a, b,
                                c, d, e, f, error);
    ra = a[i];
    de = b[i];
    phase = c[i];
    diameter = d[i];
    magnitude = e[i];
    distance = f[i];
    return error;
}

std::int16_t Solsys::GetBodyEquatorialPosition(std::int16_t body, double julianDay, double &ra, double &de) const
{
    double phase, diameter, magnitude, distance;
    return GetBodyEphemeris(body, julianDay, ra, de, phase, diameter, magnitude, distance);
}

std::int16_t Solsys::SampleRiseTransitSet(std::int16_t body, double julianDay, double &rise, double &transit,
                                          double &set) const
{
    const QByteArray path = localPath(theoryPath());
    // The library keeps the refraction choice itself, so the current setting is handed over before
    // each search.
    vur::UpdateRefractionInDLL(m_ctx.params.get(IntKey::Refraction_used));
    std::int16_t status = -1;
    vur::SampleRiseTransitSet(body, julianDay, path.constData(), frameFlag(), m_ctx.site, status, rise, transit,
                              set);
    return status;
}

std::int16_t Solsys::GetMoonIllumination(double julianDay, float &percentage, std::int16_t &waxing) const
{
    const QByteArray path = localPath(theoryPath());
    return vur::GetMoonIllumination(path.constData(), julianDay, percentage, waxing);
}

double Solsys::ComputeMoonAge() const
{
    const QByteArray path = localPath(theoryPath());
    // Searches afresh at every call, without the per-month value kept by
    // ComputeSolarSystemPositions.
    return vur::ComputeMoonAge(path.constData(), vur::Date2JulianDay(m_ctx.instant.Date));
}

double Solsys::GreatRedSpotOffset(double julianDay) const
{
    return vur::GreatRedSpotOffset(julianDay, m_ctx.params.get(DblKey::Solsys_grs_longitude));
}

} // namespace qor::chart
