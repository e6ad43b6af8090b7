#include "observatory/console/gotocalibr.h"

#include "core/anglehelpers.h"

#include <cmath>

namespace qor::observatory {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Nearest integer, halves to the even one.
long long roundEven(double v)
{
    return std::llrint(v); // the default rounding mode rounds halves to even
}

QString trimOneLeadingBlank(const QString &t)
{
    return t.startsWith(u' ') ? t.mid(1) : t;
}

bool isMinusZero(const QString &degreesText)
{
    const QString t = trimOneLeadingBlank(degreesText).trimmed();
    if (!t.startsWith(u'-'))
        return false;
    return LeadingNumber(t) == 0;
}

double hms(double h, double m, double s)
{
    return (h + m / 60.0 + s / 3600.0) * kPi / 12.0;
}

double dms(bool negative, double d, double m, double s)
{
    const double v = (d + m / 60.0 + s / 3600.0) * kPi / 180.0;
    return negative ? -v : v;
}

// Right ascension split and rounded to whole seconds, with the carries; back to radians.
double roundedRightAscension(double ra)
{
    std::int16_t h = 0, m = 0, s = 0;
    core::RadiansToHmsRounded(ra, h, m, s);
    return hms(double(h), double(m), double(s));
}

} // namespace

double LeadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    bool digits = false, point = false;
    int end = i;
    for (; end < t.size(); ++end) {
        if (t[end].isDigit() && t[end].unicode() < 128)
            digits = true;
        else if (t[end] == u'.' && !point)
            point = true;
        else
            break;
    }
    if (!digits)
        return 0;
    return t.left(end).toDouble();
}

int ValidateGotoFields(int mode, bool hourAngle12, const GotoFields &f)
{
    const bool azimuth = mode == 2;
    const long long h = roundEven(LeadingNumber(f.h));
    const long long m = roundEven(LeadingNumber(f.m));
    const long long s = roundEven(LeadingNumber(f.s));
    if (azimuth) {
        if (h < 0 || h > 359)
            return 5874;
    } else if (mode == 0 && hourAngle12) {
        if (h < -12 || h > 12)
            return 5326;
        if ((h == -12 || h == 12) && (LeadingNumber(f.m) != 0 || LeadingNumber(f.s) != 0))
            return 5326;
    } else if (h < 0 || h > 23) {
        return 5326;
    }
    if (m < 0 || m > 59)
        return azimuth ? 5875 : 5327;
    if (s < 0 || s > 59)
        return azimuth ? 5876 : 5328;
    const long long d = roundEven(LeadingNumber(trimOneLeadingBlank(f.d)));
    if (d < -90 || d > 90)
        return azimuth ? 5877 : 5329;
    const long long dm = roundEven(LeadingNumber(f.dm));
    if (dm < 0 || dm > 59)
        return azimuth ? 5878 : 5330;
    const long long ds = roundEven(LeadingNumber(f.ds));
    if (ds < 0 || ds > 59)
        return azimuth ? 5879 : 5331;
    if ((d == -90 || d == 90) && (dm != 0 || ds != 0))
        return azimuth ? 5880 : 5332;
    return 0;
}

std::pair<double, double> GotoTarget(int mode, bool hourAngle12, const GotoFields &f, double lst, bool southOrigin,
                                     const std::function<std::pair<double, double>(double, double)> &horizontalToJ2000)
{
    const double hv = LeadingNumber(f.h);
    const long long h = roundEven(hv), m = roundEven(LeadingNumber(f.m));
    const double s = LeadingNumber(f.s);
    const QString degreesText = trimOneLeadingBlank(f.d);
    const long long d = roundEven(LeadingNumber(degreesText)), dm = roundEven(LeadingNumber(f.dm));
    const double ds = LeadingNumber(f.ds);
    if (mode == 2) {
        double az = dms(false, double(h), double(m), s);
        if (southOrigin) {
            az += kPi;
            if (az >= 2 * kPi)
                az -= 2 * kPi;
        }
        const double alt = isMinusZero(degreesText) ? dms(true, 0, double(dm), ds)
                           : d >= 0                ? dms(false, double(d), double(dm), ds)
                                                   : dms(true, double(-d), double(dm), ds);
        const auto [ra, dec] = horizontalToJ2000 ? horizontalToJ2000(az, alt) : std::pair<double, double>(0, 0);
        // The declination split to whole seconds as the window shows it.
        const double arcsec = std::llround(std::fabs(dec) * 180.0 / kPi * 3600.0);
        return {roundedRightAscension(ra), (dec < 0 ? -1 : 1) * arcsec / 3600.0 * kPi / 180.0};
    }
    double ra = 0;
    if (mode == 1) {
        ra = hms(double(h), double(m), double(roundEven(s)));
    } else {
        const bool negative = hourAngle12 && (hv < 0 || trimOneLeadingBlank(f.h).trimmed().startsWith(QStringLiteral("-0")));
        const double ha = negative ? 2 * kPi - hms(double(-h), double(m), s) : hms(double(h), double(m), s);
        ra = roundedRightAscension(lst - ha);
    }
    const long long dsr = roundEven(ds);
    double dec = 0;
    if (d < 0)
        dec = dms(true, double(-d), double(dm), double(dsr));
    else if (isMinusZero(degreesText))
        dec = dms(true, 0, double(dm), double(dsr));
    else
        dec = dms(false, double(d), double(dm), double(dsr));
    return {ra, dec};
}

} // namespace qor::observatory
