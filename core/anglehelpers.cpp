/*
 * Normalises, converts, parses and formats angles, times and dates, in free functions that keep no
 * state. Rounded splits go through vur::SplitSexagesimal and calendar carries through vur's
 * Julian-day functions, and the formatters build their text from the parts these return. The
 * parsers check every field before they write the normalised text, so a refused input leaves the
 * caller's string alone. A sign that whole degrees of zero cannot hold travels apart from the
 * number, as a flag or a return value.
 */
#include "core/anglehelpers.h"

#include "core/texthelpers.h"
#include "libraries/vur/sexagesimal.h"
#include "libraries/vur/vur.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qor::core {

namespace {

// ---- Text helpers ----

QString twoDigits(int value) { return QString::number(value).rightJustified(2, QLatin1Char('0')); }

// A plain integer padded with zeros to `width` digits, the minus sign in front.
QString padded(int value, int width)
{
    // The sign is not counted in the width: -5 with width 4 gives -0005.
    const QString digits = QString::number(std::abs(value)).rightJustified(width, QLatin1Char('0'));
    return value < 0 ? QStringLiteral("-") + digits : digits;
}

// A non-empty integer text (digits, optional sign) within lo..hi.
bool integerIn(const QString &text, int lo, int hi, int &value)
{
    if (text.isEmpty() || !IsSignedInteger(text))
        return false;
    // Read as 64 bits so that a number too large for an int meets the range test instead of being
    // cut; one too long even for that clears ok. On refusal the value is left untouched.
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v < lo || v > hi)
        return false;
    value = static_cast<int>(v);
    return true;
}

// Removes a first "-" (setting `negative`) or a first "+".
QString takeSign(const QString &text, bool &negative)
{
    // The sign is taken off before the number is read because an int has no -0: "-0" gives
    // negative and "0".
    negative = false;
    if (text.startsWith(QLatin1Char('-'))) {
        negative = true;
        return text.mid(1);
    }
    if (text.startsWith(QLatin1Char('+')))
        return text.mid(1);
    return text;
}

} // namespace

double NormalizeAngle2Pi(double angle)
{
    // An infinity would never leave the loops below, as adding or taking a turn does not change
    // it.
    if (!std::isfinite(angle))
        return std::numeric_limits<double>::quiet_NaN();
    // Far-away angles are reduced first so the loop stays short.
    if (std::abs(angle) > 1000.0 * TWOPI12)
        angle = std::fmod(angle, TWOPI12);
    // fmod keeps the sign of its argument, so a reduced angle can still be negative here.
    while (angle < 0)
        angle += TWOPI12;
    // Also catches a tiny negative angle: -1e-20 plus a turn rounds to the full turn, which must
    // become 0 to stay inside the half-open range.
    while (angle >= TWOPI12)
        angle -= TWOPI12;
    return angle;
}

// The result lies above -PI12 and up to PI12 inclusive: -PI12 itself is moved up a turn, PI12
// stays.
double NormalizeAnglePi(double angle)
{
    if (!std::isfinite(angle))
        return std::numeric_limits<double>::quiet_NaN();
    if (std::abs(angle) > 1000.0 * TWOPI12)
        angle = std::fmod(angle, TWOPI12);
    // The reduction above leaves at most about 1000 turns, so the limit of 4000 steps is not
    // reached.
    for (int i = 0; i < 4000; ++i) {
        if (angle <= -PI12)
            angle += TWOPI12;
        else if (angle > PI12)
            angle -= TWOPI12;
        else
            break;
    }
    return angle;
}

// The unsigned gap the short way round: 350 and 10 degrees are 340 apart, and |340 - 360| gives
// 20. Only one turn is taken off, so normalise both angles to the same range first.
double AngleDifference(double a, double b)
{
    const double d = std::abs(b - a);
    return d > PI12 ? std::abs(d - TWOPI12) : d;
}

double HoursToRadians(double hours) { return hours * PI12 / 12.0; }

double RadiansToHours(double radians) { return radians * 12.0 / PI12; }

// The plus is dropped when no digit from 1 to 9 is shown: "00:00:00" gets no sign, "00:00:01" gets
// "+". A minus is kept even before zeros.
QString DmsSign(bool negative, const QString &shown)
{
    if (negative)
        return QStringLiteral("-");
    const bool zero = std::none_of(shown.begin(), shown.end(), [](QChar c) { return c > u'0' && c <= u'9'; });
    return zero ? QString() : QStringLiteral("+");
}

// The sign of d applies to the whole angle, and m and s are magnitudes: -10, 30, 0 gives -10.5. A
// d of -0.0 counts as positive, so angles between -1 and 0 degrees cannot be given this way.
double DmsToDegrees(double d, double m, double s)
{
    return d >= 0 ? d + m / 60.0 + s / 3600.0 : d - m / 60.0 - s / 3600.0;
}

// Cuts down instead of rounding, so s does not reach 60. Negative hours are floored with positive
// minutes: -0.5 becomes h -1, m 30, s 0.
void HoursToHms(double hours, std::int16_t &h, std::int16_t &m, std::int16_t &s)
{
    const double wholeHours = std::floor(hours);
    const double minutes = (hours - wholeHours) * 60.0;
    const double wholeMinutes = std::floor(minutes);
    h = static_cast<std::int16_t>(wholeHours);
    m = static_cast<std::int16_t>(wholeMinutes);
    s = static_cast<std::int16_t>(std::floor((minutes - wholeMinutes) * 60.0));
}

// The seconds are left unrounded: 59.97 printed with one decimal reads 60.0, so a caller that
// prints them has to handle the carry.
void HoursToHmsDecimal(double hours, std::int16_t &h, std::int16_t &m, double &seconds)
{
    const double wholeHours = std::floor(hours);
    const double minutes = (hours - wholeHours) * 60.0;
    const double wholeMinutes = std::floor(minutes);
    h = static_cast<std::int16_t>(wholeHours);
    m = static_cast<std::int16_t>(wholeMinutes);
    seconds = (minutes - wholeMinutes) * 60.0;
}

double HmsToHours(double h, double m, double s) { return h + m / 60.0 + s / 3600.0; }

void SecondsToHms(std::int32_t seconds, std::int16_t &h, std::int16_t &m, std::int16_t &s)
{
    const std::int64_t total = seconds;
    std::int64_t hours = total / 3600;
    if (total % 3600 != 0 && total < 0)
        --hours; // floor, not truncation
    // With the hours floored, the rest is 0 to 3599 for negative input too: -1 s gives hour -1 and
    // rest 3599, that is 59 min 59 s.
    const std::int64_t rest = total - 3600 * hours;
    h = static_cast<std::int16_t>(hours);
    m = static_cast<std::int16_t>(rest / 60);
    s = static_cast<std::int16_t>(rest - 60 * (rest / 60));
}

// Exactly 30 s rounds down. 23:59:31 becomes 0:00 and the day is not reported, so a caller that
// holds a date must carry it.
void RoundToMinutes(std::int16_t h, std::int16_t m, std::int16_t s, std::int16_t &hOut,
                    std::int16_t &mOut)
{
    hOut = h;
    mOut = m;
    if (s <= 30)
        return;
    ++mOut;
    if (mOut >= 60) {
        mOut = 0;
        ++hOut;
        if (hOut >= 24)
            hOut = 0;
    }
}

// Degrees divided by 15 are hours. The last argument is the full circle in the unit being split,
// 24 here and 360 in RadiansToDms360Rounded; both ignore the sign and return 0.
int RadiansToHmsRounded(double radians, std::int16_t &h, std::int16_t &m, std::int16_t &s)
{
    const vur::SexagesimalParts p =
        vur::SplitSexagesimal(vur::R2D(radians) / 15.0, vur::SexagesimalField::Second, 0, 24);
    h = static_cast<std::int16_t>(p.whole);
    m = static_cast<std::int16_t>(p.minutes);
    s = static_cast<std::int16_t>(p.seconds);
    return 0;
}

// The sign sits in d, except when the whole degrees are zero; then the return value 1 reports it.
// -10.5 degrees gives -10, 30, 0 and returns 0; -0.5 gives 0, 30, 0 and returns 1. A caller has to
// test both, as FormatDmsColon does.
int RadiansToDmsRounded(double radians, std::int16_t &d, std::int16_t &m, std::int16_t &s)
{
    const vur::SexagesimalParts p = vur::SplitSexagesimal(vur::R2D(radians), vur::SexagesimalField::Second);
    if (p.whole >= 90) {
        // The pole itself, and beyond it (a damaged value) held there.
        d = static_cast<std::int16_t>(p.negative ? -90 : 90);
        m = 0;
        s = 0;
        return 0;
    }
    d = static_cast<std::int16_t>(p.negative ? -p.whole : p.whole);
    m = static_cast<std::int16_t>(p.minutes);
    s = static_cast<std::int16_t>(p.seconds);
    return p.negative && p.whole == 0 ? 1 : 0;
}

int RadiansToDms360Rounded(double radians, std::int16_t &d, std::int16_t &m, std::int16_t &s)
{
    const vur::SexagesimalParts p = vur::SplitSexagesimal(vur::R2D(radians), vur::SexagesimalField::Second, 0, 360);
    d = static_cast<std::int16_t>(p.whole);
    m = static_cast<std::int16_t>(p.minutes);
    s = static_cast<std::int16_t>(p.seconds);
    return 0;
}

// An "h" anywhere selects the lettered form, otherwise three fields split at blanks are required.
// "5h7m9s" and "5 7 9" both normalise to 05h07m09s, and the result is in radians.
std::optional<double> ParseHmsText(const QString &text, QString &normalised)
{
    const QString t = TrimLeadingBlanks(TrimTrailingBlanks(text));
    QString hoursText, minutesText, secondsText;
    const qsizetype ih = t.indexOf(QLatin1Char('h'));
    if (ih >= 0) {
        const qsizetype im = t.indexOf(QLatin1Char('m'));
        const qsizetype is = t.indexOf(QLatin1Char('s'));
        if (im < 0 || is < 0 || !(ih < im && im < is))
            return std::nullopt;
        hoursText = t.left(ih);
        minutesText = t.mid(ih + 1, im - ih - 1);
        secondsText = t.mid(im + 1, is - im - 1);
    } else {
        const QStringList parts = Split(t, QStringLiteral(" "));
        if (parts.size() != 3)
            return std::nullopt;
        hoursText = parts[0];
        minutesText = parts[1];
        secondsText = parts[2];
    }
    int h = 0, m = 0, s = 0;
    if (!integerIn(hoursText, 0, 23, h) || !integerIn(minutesText, 0, 59, m)
        || !integerIn(secondsText, 0, 59, s))
        return std::nullopt;
    normalised = twoDigits(h) + QLatin1Char('h') + twoDigits(m) + QLatin1Char('m') + twoDigits(s)
                 + QLatin1Char('s');
    return vur::Hms2R(h, m, s);
}

std::optional<double> ParseDmsText(const QString &text, QString &normalised)
{
    const QString t = TrimLeadingBlanks(TrimTrailingBlanks(text));
    const QChar degreeSign(0x00B0);
    QString degreesText, minutesText, secondsText;
    const qsizetype id = t.indexOf(degreeSign);
    if (id >= 0) {
        const qsizetype iq = t.indexOf(QLatin1Char('\''));
        const qsizetype idq = t.indexOf(QLatin1Char('"'));
        if (iq < 0 || idq < 0 || !(id < iq && iq < idq))
            return std::nullopt;
        degreesText = t.left(id);
        minutesText = t.mid(id + 1, iq - id - 1);
        secondsText = t.mid(iq + 1, idq - iq - 1);
        if (degreesText.isEmpty())
            return std::nullopt;
    } else {
        const QStringList parts = Split(t, QStringLiteral(" "));
        if (parts.size() != 3)
            return std::nullopt;
        degreesText = parts[0];
        minutesText = parts[1];
        secondsText = parts[2];
    }
    bool negative = false;
    // Keeps the sign of zero degrees: "-0 30 0" is minus half a degree and normalises with "-00"
    // in front.
    degreesText = takeSign(degreesText, negative);
    int d = 0, m = 0, s = 0;
    if (!integerIn(degreesText, -90, 90, d) || !integerIn(minutesText, 0, 59, m)
        || !integerIn(secondsText, 0, 59, s))
        return std::nullopt;
    // The pole is the limit, so 90 passes only with zero minutes and seconds.
    if (std::abs(d) == 90 && (m != 0 || s != 0))
        return std::nullopt;
    negative = negative || d < 0;
    normalised = QString(negative ? QLatin1Char('-') : QLatin1Char('+')) + twoDigits(std::abs(d))
                 + degreeSign + twoDigits(m) + QLatin1Char('\'') + twoDigits(s) + QLatin1Char('"');
    // The sign goes in as a flag beside the magnitude, for the same reason as the return value of
    // RadiansToDmsRounded.
    return vur::Dms2R(negative ? 1 : 0, std::abs(d), m, s);
}

QString FormatDate(std::int16_t day, std::int16_t month, std::int16_t year, std::int16_t dateFormat)
{
    const QString dd = twoDigits(day);
    const QString mm = twoDigits(month);
    const QString yyyy = QString::number(year);
    switch (dateFormat) {
    case 0:
        return dd + QLatin1Char('/') + mm + QLatin1Char('/') + yyyy;
    case 1:
        return mm + QLatin1Char('/') + dd + QLatin1Char('/') + yyyy;
    default:
        return yyyy + QLatin1Char('/') + mm + QLatin1Char('/') + dd;
    }
}

// Monday is 1 and Sunday 7. Meant for the Julian day of 0 h, which ends in .5: 2451544.5 (1
// January 2000) gives 2451546, remainder 6, a Saturday. From noon on the rounding can reach the
// next day.
std::int16_t DayOfWeekFromJd(double julianDay)
{
    // Halves go to the even neighbour (the default rounding mode of nearbyint).
    const auto day = static_cast<long long>(std::nearbyint(julianDay + 1.5));
    // The second modulo lifts the negative remainders C++ gives for negative days: -1 becomes 6.
    const int remainder = static_cast<int>(((day % 7) + 7) % 7);
    return static_cast<std::int16_t>(remainder == 0 ? 7 : remainder);
}

vur::DateRecord RoundDateTimeSeconds(const vur::DateRecord &date, int decimals)
{
    decimals = std::clamp(decimals, 0, 3);
    const double perSecond = std::pow(10.0, decimals);
    // Counts in units of the last decimal kept, so that the carry is exact: 59.96 s with one
    // decimal is 600 units, which is one whole minute and 0.0 s.
    const double units = std::round(date.Second * perSecond);
    vur::DateRecord d = date;
    // Written as a negation so that NaN, which fails every comparison, is returned unchanged as
    // well.
    if (!(units >= 0.0 && units < 1e12))
        return d; // seconds no clock reads: left as they are
    const double perMinute = 60.0 * perSecond;
    const double minutes = std::floor(units / perMinute);
    d.Second = (units - minutes * perMinute) / perSecond;
    if (minutes > 0.0) {
        // The calendar's own arithmetic; JulianDay2Date gives whole minutes back (it rounds
        // to the millisecond).
        const double seconds = d.Second;
        // Only whole minutes pass through the Julian day; the rounded seconds are put back
        // afterwards, free of its limited resolution.
        d.Second = 0.0;
        vur::JulianDay2Date(vur::Date2JulianDay(d) + minutes / 1440.0, 1, d);
        d.Second = seconds;
    }
    return d;
}

QString FormatDateTimeText(const vur::DateRecord &date)
{
    // Tenths of a second, rounded once; 60.0 s carries into the minute, and on through the
    // hours and the calendar (23:59:59.96 on 31 December is 00:00:00.0 on 1 January).
    const vur::DateRecord d = RoundDateTimeSeconds(date, 1);
    QString seconds = QString::number(d.Second, 'f', 1);
    const qsizetype point = seconds.indexOf(QLatin1Char('.'));
    // Pads the whole part to two digits: "5.0" has its point at 1 and becomes "05.0".
    if (point >= 0 && point < 2 && !seconds.startsWith(QLatin1Char('-')))
        seconds.prepend(QString(2 - point, QLatin1Char('0')));
    return padded(d.Year, 4) + QLatin1Char('/') + padded(d.Month, 2) + QLatin1Char('/') + padded(d.Day, 2)
           + QLatin1Char(' ') + padded(d.Hour, 2) + QLatin1Char(':') + padded(d.Minute, 2) + QLatin1Char(':')
           + seconds;
}

QString FormatDmsColon(double radians)
{
    std::int16_t d = 0, m = 0, s = 0;
    const int flag = RadiansToDmsRounded(radians, d, m, s);
    // Both tests are needed: -0.5 degrees comes back as d 0 with flag 1 and must read -00:30:00.
    const bool negative = flag == 1 || d < 0;
    return (negative ? QStringLiteral("-") : QString()) + twoDigits(std::abs(d)) + QLatin1Char(':')
           + twoDigits(m) + QLatin1Char(':') + twoDigits(s);
}

QString FormatNegatedDmsColon(double radians) { return FormatDmsColon(-radians); }

// A NaN on either side fails the comparison: the float and double maxima then return b, the minima
// a.
float MaxSingle(float a, float b) { return a >= b ? a : b; }
double MaxDouble(double a, double b) { return a >= b ? a : b; }
float MinSingle(float a, float b) { return a >= b ? b : a; }
double MinDouble(double a, double b) { return a >= b ? b : a; }
std::int16_t MaxInt(std::int16_t a, std::int16_t b) { return a < b ? b : a; }
std::int16_t MinInt(std::int16_t a, std::int16_t b) { return b < a ? b : a; }

// Expects n of 1 or more: the result starts as x and is multiplied n - 1 times, so 2 with n 3
// gives 8.
double IntegerPower(double x, std::int16_t n)
{
    double result = x;
    for (int i = 1; i < n; ++i)
        result *= x;
    return result;
}

double ArcSin(double x)
{
    // The ends are answered apart because the root below is zero there. Beyond them it is the root
    // of a negative number and the result is NaN.
    if (x == 1.0)
        return HALFPI12;
    if (x == -1.0)
        return -HALFPI12;
    return std::atan(x / std::sqrt(1.0 - x * x));
}

void RotateSpherical(double hourAngle, double declination, double &azimuth, double &altitude)
{
    // sin and cos of the fixed latitude of about 42.937 deg.
    constexpr double s0 = 0.681193783;
    // Has to stay the cosine of the angle whose sine is s0; change them together.
    constexpr double c0 = 0.732103156;
    const double sinH = std::sin(hourAngle);
    const double cosH = std::cos(hourAngle);
    double az = 0;
    if (std::abs(declination) >= HALFPI12) {
        // The tangent is unusable at the poles. The half turn added below makes this azimuth 0.
        az = -PI12;
    } else {
        const double g = cosH * s0 - std::tan(declination) * c0;
        if (g == 0)
            az = sinH > 0 ? HALFPI12 : (sinH < 0 ? -HALFPI12 : 0.0);
        else
            az = std::atan(sinH / g);
        // atan covers only half the circle; a negative divisor means the other half.
        if (g < 0)
            az += PI12;
    }
    // Moves the zero from south to north. Hour angle 0 and declination 0 give atan 0, hence
    // azimuth PI12, due south, at an altitude of about 47.063 degrees (90 - 42.937).
    az += PI12;
    if (az < 0)
        az += TWOPI12;
    else if (az >= TWOPI12)
        az -= TWOPI12;
    azimuth = az;
    altitude = ArcSin(cosH * std::cos(declination) * c0 + std::sin(declination) * s0);
}

} // namespace qor::core
