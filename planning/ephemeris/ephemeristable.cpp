/*
 * Formats the values of an ephemeris into fixed-width cell texts and joins the cells into a text
 * file. The Format functions each return the text of one cell, or of the three event cells, with a
 * dash padded by spaces where there is no value. EphemerisText then places the cells by adding
 * runs of spaces and does not measure them, so a change to a cell's width must be matched in its
 * run tables. Event times come in two forms, Julian days and angles, and each form has its own
 * rounding helpers.
 */
#include "planning/ephemeris/ephemeristable.h"

#include "core/anglehelpers.h"
#include "core/fileio.h"
#include "core/numbertext.h"
#include "core/textcodec.h"
#include "vur/objectinfo.h"
#include "vur/vur.h"

#include <algorithm>
#include <cmath>

namespace qor::planning {

namespace {

constexpr double kPi = 3.14159265359;
constexpr double kTwoPi = 6.28318530718;

QString two(int v) { return core::ZeroPadded(v, 2); }

QString withSeparator(QString text, QChar separator)
{
    text.replace(QLatin1Char('.'), separator);
    return text;
}

QString padLeft(const QString &text, int width) { return text.rightJustified(width, QLatin1Char(' ')); }

// Seconds in "00.00", "00.0" or "00".
QString secondsText(double seconds, int decimalsCode, QChar separator)
{
    const int decimals = decimalsCode == 0 ? 2 : decimalsCode == 1 ? 1 : 0;
    // The width counts two digits, the point and the decimals: 5.3 s with two decimals fills 5
    // places as "05.30", with none 2 places as "05".
    const int width = decimals == 0 ? 2 : 3 + decimals;
    return withSeparator(QStringLiteral("%1").arg(seconds, width, 'f', decimals, QLatin1Char('0')), separator);
}

int decimalsOf(int decimalsCode) { return decimalsCode == 0 ? 2 : decimalsCode == 1 ? 1 : 0; }

// Rounds half to even (the default floating-point rounding mode).
double roundHalfEven(double v) { return std::nearbyint(v); }

// Hours and minutes of whole seconds > 30 rounded up; an hour reaching 24 becomes 0 (the
// date is not changed).
void roundToMinutes(int &hours, int &minutes, int seconds)
{
    // Exactly 30 s stays in its minute. 23:59:45 becomes 24:00 and then reads 00:00.
    if (seconds > 30) {
        ++minutes;
        if (minutes >= 60) {
            minutes = 0;
            ++hours;
        }
        if (hours > 23)
            hours = 0;
    }
}

const QString kRiseSetNone = QStringLiteral("-     ");
const QString kTransitNone = QStringLiteral("-        ");

vur::DateRecord sampledTime(double jd, bool localTime, double zoneHours)
{
    vur::DateRecord ut;
    vur::JulianDay2Date(jd, 1, ut);
    if (!localTime)
        return ut;
    vur::DateRecord legal;
    // Here Legal2UT is used from UT to legal time: `ut` goes in filled and `legal` is the record
    // that comes out.
    vur::Legal2UT(legal, ut, zoneHours, 0, 1);
    return legal;
}

QString sampledRiseSet(double jd, bool localTime, double zoneHours)
{
    const vur::DateRecord d = sampledTime(jd, localTime, zoneHours);
    int h = d.Hour, m = d.Minute;
    // The seconds are made whole before the test for more than 30, so 30.5 becomes 30 and keeps
    // the minute, while 30.6 becomes 31 and raises it.
    roundToMinutes(h, m, int(roundHalfEven(d.Second)));
    return two(h) + QLatin1Char('h') + two(m) + QLatin1Char('m');
}

QString sampledTransit(double jd, bool localTime, double zoneHours)
{
    // Seconds rounded once to the whole second and carried into the minutes and hours
    // (23:59:59.7 reads 00h00m00s).
    const vur::DateRecord d = core::RoundDateTimeSeconds(sampledTime(jd, localTime, zoneHours), 0);
    return two(d.Hour) + QLatin1Char('h') + two(d.Minute) + QLatin1Char('m') + two(int(d.Second)) + QLatin1Char('s');
}

void angleParts(double angle, bool localTime, double zoneHours, int &h, int &m, double &s)
{
    // One hour is pi / 12. One turn is added or taken off at most, which is enough for an angle
    // within the day and a zone of less than 24 hours: 23 h UT in zone +2 gives 25 h, then 1 h.
    if (localTime) {
        angle += zoneHours * kPi / 12.0;
        if (angle >= kTwoPi)
            angle -= kTwoPi;
        else if (angle < 0)
            angle += kTwoPi;
    }
    std::int16_t hh = 0, mm = 0;
    vur::R2Hms(angle, hh, mm, s);
    h = hh;
    m = mm;
}

QString angleRiseSet(double angle, bool localTime, double zoneHours)
{
    int h = 0, m = 0;
    double s = 0;
    angleParts(angle, localTime, zoneHours, h, m, s);
    // The seconds are compared unrounded here, so 30.4 already raises the minute, unlike in
    // sampledRiseSet. Leaving out 23h59m means the hour cannot reach 24, so no wrap is needed.
    if (s > 30 && !(h == 23 && m == 59)) {
        ++m;
        if (m >= 60) {
            m = 0;
            ++h;
        }
    }
    return two(h) + QLatin1Char('h') + two(m) + QLatin1Char('m');
}

QString angleTransit(double angle, bool localTime, double zoneHours)
{
    int h = 0, m = 0;
    double s = 0;
    angleParts(angle, localTime, zoneHours, h, m, s);
    // Rounded once to the whole second and carried round the day (24 h reads 0 h).
    const int total = (h * 3600 + m * 60 + int(vur::NearestInt(s))) % 86400;
    return two(total / 3600) + QLatin1Char('h') + two(total / 60 % 60) + QLatin1Char('m') + two(total % 60) +
           QLatin1Char('s');
}

} // namespace

QString FormatEphemerisDateTime(const vur::DateRecord &date)
{
    // Seconds rounded once (halves to even) and carried into the minutes, hours and calendar.
    vur::DateRecord d = date;
    // Halves are settled here, 58.5 becoming 58, so the next call has just a possible 60 to carry.
    d.Second = roundHalfEven(date.Second);
    d = core::RoundDateTimeSeconds(d, 0);
    const int s = int(d.Second);
    return QString::number(d.Year) + QLatin1Char('-') + two(d.Month) + QLatin1Char('-') + two(d.Day)
           + QStringLiteral(" / ") + two(d.Hour) + QLatin1Char(':') + two(d.Minute) + QLatin1Char(':') + two(s);
}

QString FormatEphemerisRA(double ra, int decimalsCode, QChar separator)
{
    vur::RADetailsHp d;
    d.RA = ra;
    // The library is given the same number of decimals that secondsText prints. If the two
    // differed, the printing could round again and show 60 seconds.
    vur::ComputeRADetailsHp(d, std::int16_t(decimalsOf(decimalsCode)));
    return two(d.Hours) + QLatin1Char('h') + two(d.Minutes) + QLatin1Char('m')
           + secondsText(d.Seconds, decimalsCode, separator) + QLatin1Char('s');
}

QString FormatEphemerisDE(double de, int decimalsCode, QChar separator)
{
    vur::DEDetailsHp d;
    d.DE = de;
    vur::ComputeDEDetailsHp(d, std::int16_t(decimalsOf(decimalsCode)));
    // The sign comes from its own field because the degrees cannot hold it for an angle such as
    // -0°12'.
    const QChar sign = d.Sign == 1 ? QLatin1Char('-') : QLatin1Char('+');
    return sign + two(d.Degrees) + QChar(0x00B0) + two(d.Minutes) + QLatin1Char('\'')
           + secondsText(d.Seconds, decimalsCode, separator) + QLatin1Char('"');
}

QString FormatEphemerisMagnitude(int code, double magnitude, QChar separator)
{
    const QString none = QStringLiteral("-    ");
    if (code == 0)
        return none;
    // Written as a negated comparison so that a NaN magnitude also gives the dash.
    if (code >= EphemerisAsteroidCode && !(magnitude > -1000.0))
        return none;
    QString t = withSeparator(QString::number(magnitude, 'f', 1), separator);
    // The number brings its own minus sign, so a plus is added to the others: 4.56 becomes "+4.6"
    // and is padded to " +4.6".
    if (magnitude >= 0)
        t.prepend(QLatin1Char('+'));
    return padLeft(t, 5);
}

QString FormatEphemerisPhase(int code, double phase, QChar separator)
{
    if (code >= EphemerisAsteroidCode)
        return QStringLiteral("-    ");
    if (code == 0)
        return QStringLiteral("-   ");
    return padLeft(withSeparator(QString::number(phase, 'f', 2), separator), 4);
}

QString FormatEphemerisDiameter(int code, double diameter, QChar separator)
{
    if (code >= EphemerisAsteroidCode)
        return QStringLiteral("-    ");
    QString t;
    // A radian is 10800 / pi arcminutes or 648000 / pi arcseconds. A Moon of 0.0093 rad reads
    // 32.0', a planet of 0.0002 rad 41.3".
    if (code == 0 || code == 9)
        t = withSeparator(QString::number(diameter * 10800.0 / kPi, 'f', 1), separator) + QLatin1Char('\'');
    else
        t = withSeparator(QString::number(diameter * 648000.0 / kPi, 'f', 1), separator) + QLatin1Char('"');
    return padLeft(t, 5);
}

EventTexts FormatSampledEvents(std::int16_t status, double rise, double transit, double set, bool localTime,
                               double zoneHours)
{
    EventTexts t{kRiseSetNone, kTransitNone, kRiseSetNone};
    // With a status other than 0 the rise and set keep their dashes, and the transit is shown for
    // status 1 alone.
    if (status != 0) {
        if (status == 1 && transit > 0)
            t.transit = sampledTransit(transit, localTime, zoneHours);
        return t;
    }
    // An event that does not occur comes as -1, so a positive Julian day is the sign that there is
    // a time to show.
    if (rise > 0)
        t.rise = sampledRiseSet(rise, localTime, zoneHours);
    if (transit > 0)
        t.transit = sampledTransit(transit, localTime, zoneHours);
    if (set > 0)
        t.set = sampledRiseSet(set, localTime, zoneHours);
    return t;
}

EventTexts FormatAngleEvents(std::int16_t status, double rise, double transit, double set, bool localTime,
                             double zoneHours)
{
    EventTexts t{kRiseSetNone, kTransitNone, kRiseSetNone};
    // The order of the two status tests matters: a negative status leaves before the transit is
    // set, a positive one after it. The angles are not tested themselves, because 0 is a valid
    // time (0 h).
    if (status < 0)
        return t;
    t.transit = angleTransit(transit, localTime, zoneHours);
    if (status > 0)
        return t;
    t.rise = angleRiseSet(rise, localTime, zoneHours);
    t.set = angleRiseSet(set, localTime, zoneHours);
    return t;
}

QByteArray EphemerisText(const EphemerisTable &table)
{
    static constexpr int headingRuns[8] = {5, 3, 4, 3, 1, 2, 3, 3};
    // The runs after RA and DE grow as their texts shrink. RA takes 12 + 2, 11 + 3 or 9 + 5
    // characters for two, one or no decimals, 14 each time, so the later columns stay in place.
    const int wide = table.decimalsCode == 0 ? 2 : table.decimalsCode == 1 ? 3 : 5;
    const int dataRuns[8] = {2, wide, wide, 2, 2, 2, 2, 2};
    auto join = [](const std::array<QString, EphemerisColumnCount> &cells, const int *runs) {
        QString line = cells[0];
        // Run c - 1 stands before cell c, so nine cells need eight runs and nothing follows the
        // last cell.
        for (int c = 1; c < EphemerisColumnCount; ++c)
            line += QString(runs[c - 1], QLatin1Char(' ')) + cells[std::size_t(c)];
        return line;
    };
    const QString headingLine = join(table.heading, headingRuns);
    const QString dashes(98, QLatin1Char('-'));
    QString text;
    bool firstBlock = true;
    const QString eol = QStringLiteral("\r\n");
    for (const EphemerisRow &row : table.rows) {
        // The heading line and dashes are written again for every block; a data row adds just its
        // own line, and an unfilled one gives a line of spaces.
        if (row.blockHeading) {
            if (!firstBlock)
                text += eol;
            firstBlock = false;
            text += row.name + eol + headingLine + eol + dashes + eol;
        } else {
            text += join(row.cells, dataRuns) + eol;
        }
    }
    return core::encodeWindows1252(text);
}

bool WriteEphemerisText(const QString &path, const EphemerisTable &table, int *error)
{
    return core::WriteFileAtomically(path, EphemerisText(table), core::Durability::Kept, error);
}

} // namespace qor::planning
